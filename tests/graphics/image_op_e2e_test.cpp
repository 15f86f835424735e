// The real program on a generated game: the script loads a PNG and, through the image-operation command,
// scales it with the bicubic scaler into an output, turns it by 90 degrees, saturates it, blends it onto
// a second picture and resizes its canvas; each result is placed side by side in the window. It then
// reads chosen pixels of the results with the layer query and ends at once when every one equals the
// value worked out here from the formulas (after a long wait otherwise: the run report's clock tells).
// A second run, held open, has its third frame captured, which must show every result as the references
// give it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/layer.h"
#include "tests/graphics/layer_ops_reference.h"
#include "tests/graphics/pixel_filter_reference.h"
#include "tests/graphics/resample_reference.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_pictures.h"
#include "tests/support/image_writers.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

namespace {

constexpr int64_t MISMATCH_WAIT_MS = 20000;
constexpr int64_t READ_FRAMES = 60;
constexpr uint16_t FIRST_VAR = 1000;
constexpr int32_t SRC_W = 8, SRC_H = 6, WINDOW_W = 128, WINDOW_H = 24;
constexpr int CAPTURED_FRAME = 3;

// A result layer: its name, where the game places it, and its image as the references give it.
struct Result {
    const char* layer;
    int32_t x;
    rs::Bytes pixels;  // w x h, B G R A
    int32_t w, h;
    bool alphaFlag;
};

Bytes Picture(int seed)
{
    PngImage png;
    png.width = SRC_W;
    png.height = SRC_H;
    for (int y = 0; y < SRC_H; y++)
        for (int x = 0; x < SRC_W; x++)
            png.data.insert(png.data.end(), {uint8_t(seed + x * 31), uint8_t(200 - y * 29 + seed), uint8_t((x * y * 13 + seed) & 255)});
    return BuildPng(png);
}

rs::Bytes Decoded(GameFolder& folder, const char* file)
{
    LayerRecord layer;
    EXPECT_EQ(LoadGamePicture(folder, file, &layer), 0) << file;
    const uint8_t* p = layer.pixels.get();
    rs::Bytes bytes(p, p + PixelBufferBytes(layer.width, layer.height));
    return bytes;
}

// The five results from the decoded pictures.
std::vector<Result> References(const rs::Bytes& src, const rs::Bytes& other)
{
    std::vector<Result> out;
    out.push_back({"bic", 10, rs::Taps(src, SRC_W, SRC_H, {0, 0, SRC_W - 1, SRC_H - 1}, 12, 9, rs::Bytes(12 * 9 * 4, 0), false), 12, 9, false});
    out.push_back({"rot", 25, rs::Rotate(src, SRC_W, SRC_H, 90, rs::Bytes(SRC_W * SRC_H * 4, 0), true), SRC_W, SRC_H, true});
    const ref::Image image{SRC_W, SRC_H, rs::Bytes(src.begin(), src.begin() + SRC_W * SRC_H * 4)};
    out.push_back({"sat", 36, ref::Saturation(image, {0, 0, SRC_W - 1, SRC_H - 1}, 100).px, SRC_W, SRC_H, false});
    rs::Bytes blended(other.begin(), other.begin() + SRC_W * SRC_H * 4);
    for (int y = 1; y < SRC_H; y++)
        for (int x = 2; x < SRC_W; x++) {
            uint32_t d, s;
            std::memcpy(&d, &blended[size_t(y * SRC_W + x) * 4], 4);
            std::memcpy(&s, &src[size_t((y - 1) * SRC_W + x - 2) * 4], 4);
            const uint32_t v = OverReference(d, s, false, 0, false, 256);
            std::memcpy(&blended[size_t(y * SRC_W + x) * 4], &v, 4);
        }
    out.push_back({"dst", 47, blended, SRC_W, SRC_H, true});
    // Borders left 1, right 2, top 1, bottom 0 in 0x00808080.
    const int32_t cw = SRC_W + 3, ch = SRC_H + 1;
    rs::Bytes canvas(size_t(cw) * ch * 4);
    for (size_t k = 0; k < canvas.size(); k += 4) canvas[k] = canvas[k + 1] = canvas[k + 2] = 0x80, canvas[k + 3] = 0;
    for (int y = 0; y < SRC_H; y++)
        for (int x = 0; x < SRC_W; x++) std::memcpy(&canvas[size_t((y + 1) * cw + x + 1) * 4], &src[size_t(y * SRC_W + x) * 4], 4);
    out.push_back({"canvas", 58, canvas, cw, ch, true});
    return out;
}

const uint8_t* PixelOf(const Result& r, int x, int y) { return &r.pixels[size_t(y * r.w + x) * 4]; }

int64_t Colour(const uint8_t* p) { return p[0] + p[1] * 256 + p[2] * 65536; }

// What the window shows of a result pixel over the black root: the pixel itself without an alpha flag;
// with one, the alpha kernel of the plain level, which blends a row's pixels in pairs by
// d + ((sA ((s - d) >> 1)) >> 7) and a single last pixel of an odd row by d + (((s - d) (sA + 1)) >> 8).
uint32_t Shown(const Result& r, int x, int y, int c)
{
    const uint8_t* p = PixelOf(r, x, y);
    if (!r.alphaFlag) return p[c];
    if (r.w % 2 == 1 && x == r.w - 1) return (p[c] * (p[3] + 1)) >> 8;
    return (p[3] * (p[c] >> 1)) >> 7;
}

void ImageOp(ScriptAssembler& s, std::vector<AsmArg> args) { s.Emit(2, std::move(args)); }

// The game; `checking`: it reads the pixels and ends on a match, else it holds its window open.
void WriteGame(GameFolder& folder, const std::vector<Result>& results, bool checking)
{
    folder.Write("p.png", Picture(10));
    folder.Write("q.png", Picture(90));
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Emit(1, {TextArg(0, "src"), TextArg(29, "p.png"), IntArg(7, 1), IntArg(3, 0), IntArg(4, 0)});
    s.Emit(1, {TextArg(0, "dst"), TextArg(29, "q.png"), IntArg(7, 1), IntArg(3, 0), IntArg(4, 0)});
    ImageOp(s, {TextArg(0, "src"), TextArg(1, "bic"), IntArg(20, 1), IntArg(10, 12), IntArg(11, 9)});
    ImageOp(s, {TextArg(0, "src"), TextArg(1, "rot"), IntArg(23, 1), ExprArg(4, ExprCode().Num(90))});
    ImageOp(s, {TextArg(0, "src"), TextArg(1, "sat"), IntArg(25, 1), ExprArg(4, ExprCode().Num(100))});
    ImageOp(s, {TextArg(0, "src"), TextArg(1, "dst"), IntArg(28, 1), IntArg(6, 2), IntArg(7, 1)});
    ImageOp(s, {TextArg(0, "src"), TextArg(1, "canvas"), IntArg(34, 1), IntArg(6, 1), IntArg(8, 2), IntArg(7, 1),
                IntArg(9, 0)});
    for (const Result& r : results) s.Emit(1, {TextArg(0, r.layer), IntArg(3, r.x), IntArg(4, 0)});
    if (checking) {
        s.Loop(READ_FRAMES).Wait(1);
        uint16_t var = FIRST_VAR;
        std::vector<int64_t> expected;
        for (const Result& r : results)
            for (int k = 0; k < 3; k++) {
                const int x = (k * 5 + 1) % r.w, y = (k * 3 + 2) % r.h;
                s.Emit(4, {TextArg(0, r.layer), ExprArg(19, ExprCode().Out(var++)), IntArg(17, 1), IntArg(20, x), IntArg(21, y)});
                expected.push_back(Colour(PixelOf(r, x, y)));
            }
        for (uint16_t v = FIRST_VAR; v < var; v++) s.If(ExprCode().Var(v).Num(expected[size_t(v - FIRST_VAR)]).Op('='));
        s.Exit();
        for (uint16_t v = FIRST_VAR; v < var; v++) s.EndIf();
        s.EndLoop();
    }
    s.WaitMs(MISMATCH_WAIT_MS);
    s.Exit();
    CompiledProject project = OneScriptProject(s);
    for (uint16_t v = FIRST_VAR; v < FIRST_VAR + 15; v++) project.initialValues.push_back(IntegerVariable(v, -2));
    WriteProject(folder, project);
    ProjectConfigFile config;
    config.width = WINDOW_W;
    config.height = WINDOW_H;
    config.sound = 0;
    WriteProjectConfig(folder, config);
    // The plain kernels, whose alpha blend the test follows.
    std::vector<uint32_t> words = NeutralEngineSettingWords();
    words[2] = words[3] = 0;
    WriteEngineSettings(folder, words);
}

// A run of the game, with the presents of the numbers `captureAt` captured as "frameN.ppm" when given.
ProgramResult RunGame(GameFolder& folder, const char* name, const std::string& captureAt = "")
{
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = name;
    run.limitMs = 60000;
    if (!captureAt.empty()) {
        run.capture = "frame";
        run.captureAt = captureAt;
    }
    return RunProgram(folder, run);
}

struct ImageOpEndToEnd : ::testing::Test {
    GameFolder folder{false};
    std::vector<Result> results;
    void SetUp() override
    {
        folder.Write("p.png", Picture(10));
        folder.Write("q.png", Picture(90));
        results = References(Decoded(folder, "p.png"), Decoded(folder, "q.png"));
    }
};

TEST_F(ImageOpEndToEnd, TheResultsReadBackAsTheReferencesGiveThem)
{
    WriteGame(folder, results, true);
    const ProgramResult run = RunGame(folder, "imgops");
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(run.report.complete) << "the run wrote its report";
    EXPECT_TRUE(run.report.dialogs.empty()) << run.report.dialogs[0].text;
    EXPECT_LT(run.report.clock, MISMATCH_WAIT_MS) << "some pixel read back differs";
}

TEST_F(ImageOpEndToEnd, TheWindowShowsEveryResult)
{
    WriteGame(folder, results, false);
    const ProgramResult run = RunGame(folder, "imgframe", std::to_string(CAPTURED_FRAME));
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(run.report.complete) << "the run wrote its report";
    for (const ReportedDialog& d : run.report.dialogs) EXPECT_NE(d.kind, "error") << d.text;
    EXPECT_LT(run.report.clock, MISMATCH_WAIT_MS) << "the capture closed the window";
    PpmFrame frame;
    ASSERT_TRUE(run.Frame(CAPTURED_FRAME, &frame));
    ASSERT_EQ(frame.width, WINDOW_W);
    ASSERT_EQ(frame.height, WINDOW_H);
    for (const Result& r : results) {
        int differ = 0;
        for (int y = 0; y < r.h; y++)
            for (int x = 0; x < r.w; x++) {
                const uint8_t* shown = frame.At(r.x + x, y);
                for (int c = 0; c < 3; c++)
                    if (shown[2 - c] != Shown(r, x, y, c) && differ++ == 0)
                        ADD_FAILURE() << r.layer << " (" << x << ", " << y << ") channel " << c << ": shown "
                                      << int(shown[2 - c]) << ", want " << Shown(r, x, y, c);
            }
        EXPECT_EQ(differ, 0) << r.layer;
    }
}

}  // namespace
