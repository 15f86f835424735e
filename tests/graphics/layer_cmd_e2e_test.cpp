// The real program on a generated game: the script loads a PNG, a JPEG, a BMP and a GIF into four
// layers side by side, then in each later frame reads a pixel of each layer and the same points of the
// composed root canvas ":W0/", and ends at once when every value is the expected one; when no frame
// gives them all it waits a long time on the virtual clock before ending. The headless run report's
// clock tells the two apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_pictures.h"
#include "tests/support/image_writers.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

namespace {

constexpr int64_t MISMATCH_WAIT_MS = 20000;
constexpr uint16_t FIRST_VAR = 1000;
constexpr int64_t READ_FRAMES = 60;

struct Picture {
    const char* layer;
    const char* file;
    Bytes bytes;
    int32_t x;  // place in W0; every picture's (1, 2) is read
};

std::vector<Picture> Pictures()
{
    PngImage png;
    png.width = 4;
    png.height = 4;
    for (int i = 0; i < 16; i++) png.data.insert(png.data.end(), {uint8_t(10 * i), uint8_t(200 - i), 77});
    Bytes grey(8 * 8);
    for (size_t i = 0; i < grey.size(); i++) grey[i] = uint8_t(60 + i % 8 * 10);
    BmpImage bmp;
    bmp.width = 4;
    bmp.height = 4;
    for (uint32_t i = 0; i < 16; i++) bmp.pixels.push_back(0x203040u + i * 0x010203u);
    GifFile gif;
    gif.width = 4;
    gif.height = 4;
    gif.globalPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    GifImageSpec frame;
    frame.width = 4;
    frame.height = 4;
    frame.minCodeSize = 2;
    for (int i = 0; i < 16; i++) frame.indices.push_back(uint8_t(i % 4));
    gif.images.push_back(frame);
    return {{"p", "p.png", BuildPng(png), 0},
            {"j", "j.jpg", BuildJpeg(8, 8, 1, grey), 8},
            {"b", "b.bmp", BuildBmp(bmp), 20},
            {"g", "g.gif", BuildGif(gif), 28}};
}

// The colour the layer command reports for pixel (1, 2) of the picture, decoded here by the same
// loader: B + G * 256 + R * 65536.
int64_t ExpectedColour(GameFolder& folder, const Picture& picture)
{
    LayerRecord layer;
    EXPECT_EQ(LoadGamePicture(folder, picture.file, &layer), 0) << picture.file;
    int64_t colour = -1;
    if (layer.pixels && layer.width > 1 && layer.height > 2) {
        const uint8_t* p = PictureBytes(layer, 1, 2);
        colour = p[0] + p[1] * 256 + p[2] * 65536;
        EXPECT_EQ(p[3], 0xFF) << picture.file << " is opaque, so the root canvas shows the same colour";
    }
    FreeGifFrames(&layer);
    return colour;
}

// A query of selector 17 at (x, y) into the variable.
void QueryPixel(ScriptAssembler& s, const std::string& path, int64_t x, int64_t y, uint16_t var)
{
    s.Emit(4, {TextArg(0, path), ExprArg(19, ExprCode().Out(var)), IntArg(17, 1), IntArg(20, x), IntArg(21, y)});
}

ProgramResult RunLayerGame()
{
    GameFolder folder(false);
    std::vector<Picture> pictures = Pictures();
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    std::vector<int64_t> expected;
    for (const Picture& p : pictures) {
        folder.Write(p.file, p.bytes);
        expected.push_back(ExpectedColour(folder, p));
        s.Emit(1, {TextArg(0, p.layer), TextArg(29, p.file), IntArg(7, 1), IntArg(3, p.x), IntArg(4, 0)});
    }
    // The root canvas is composed by the frame loop, and a slow frame may be skipped: the values are
    // read again each frame, from the next frame on, for at most READ_FRAMES frames.
    s.Loop(READ_FRAMES).Wait(1);
    uint16_t var = FIRST_VAR;
    for (const Picture& p : pictures) {
        QueryPixel(s, p.layer, 1, 2, var++);
        QueryPixel(s, ":W0/", p.x + 1, 2, var++);
    }
    // Every value matches: nested conditions, the end at the innermost.
    for (uint16_t v = FIRST_VAR; v < var; v++)
        s.If(ExprCode().Var(v).Num(expected[size_t(v - FIRST_VAR) / 2]).Op('='));
    s.Exit();
    for (uint16_t v = FIRST_VAR; v < var; v++) s.EndIf();
    s.EndLoop();
    s.WaitMs(MISMATCH_WAIT_MS);
    s.Exit();
    CompiledProject project = OneScriptProject(s);
    for (uint16_t v = FIRST_VAR; v < var; v++) project.initialValues.push_back(IntegerVariable(v, -2));
    WriteProject(folder, project);
    WriteProjectConfig(folder, ProjectConfigFile{});
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = "layers";
    run.limitMs = 60000;
    return RunProgram(folder, run);
}

TEST(LayerEndToEndTest, FourImageTypesReadBackFromLayersAndTheRootCanvas)
{
    const ProgramResult run = RunLayerGame();
    EXPECT_EQ(run.status, 0);
    ASSERT_GE(run.report.clock, 0) << "the run wrote its report";
    // A match ends the run within a few frames; a mismatch only after the long wait.
    EXPECT_LT(run.report.clock, MISMATCH_WAIT_MS) << "some pixel read back differs";
    EXPECT_GE(run.report.presents, 1);
    std::printf("frames presented %ld, virtual clock at exit %ld ms\n", run.report.presents, run.report.clock);
}

}  // namespace
