// The real program on a generated game: its script makes "out\セーブ\ソ\", exports a picture layer there in
// the three formats, copies the CSV, deletes save\slot01, runs a tool, asks whether voice\hello exists and
// how large the CSV is, pastes the clipboard's start text, copies a text with ソ, and counts and loads the
// CSV. When every value matches the script ends at once through the end command, else after a long wait
// on the virtual clock; the run must end cleanly (exit status 0, nothing leaked under LeakSanitizer).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_pictures.h"
#include "tests/support/image_writers.h"
#include "tests/support/ogg_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

namespace {

// Assembles a small script with its input files in a fresh game folder, lets the engine's binary
// run it, then judges the run from two sides: the report it wrote and the files left behind. The
// script's own checks reach the test only through time, since a mismatch makes it wait and the
// reported clock shows that wait. The input files have to be written before the script is
// assembled, because one condition takes its expected size from the CSV on disk. The picture is
// also loaded in this process, as the reference for the exported ones.
inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Both the length of the script's wait after a mismatch and the bound the reported clock must stay
// under, so the two cannot drift apart.
constexpr int64_t MISMATCH_WAIT_MS = 20000;
constexpr int PIC_W = 9, PIC_H = 5;
constexpr uint16_t EXISTS = 1000, SIZE = 1001, PASTED = 1002, COUNT = 1003, ELEMENTS = 1004, MATCHED = 1005;
const std::string CSV = "name,\"a,b\"\r\nソフト,表\n";
// Quotes stay part of an element and shield the comma inside them. Each line end gives an element
// "\r" of its own, even the second, which is a bare \n in the file. ソ and 表 both end in the byte
// 0x5C in CP932, so the split must not take that byte for a backslash.
const std::vector<std::string> CSV_ELEMENTS = {"name", "\"a,b\"", "\r", "ソフト", "表", "\r"};

InitialValue Declared(uint16_t id, uint8_t type, std::vector<uint32_t> dims = {})
{
    InitialValue v;
    v.id = id;
    v.type = type;
    v.dims = std::move(dims);
    if (type == 3) v.text = ExprCode().Text("");
    return v;
}

std::vector<uint8_t> RgbOf(const LayerRecord& layer)
{
    std::vector<uint8_t> rgb;
    for (int y = 0; y < layer.height; y++)
        for (int x = 0; x < layer.width; x++) {
            // Layer pixels lie as blue, green, red, alpha; the order is turned round and the alpha
            // dropped, which is also the form BuildJpeg takes.
            const uint8_t* p = PictureBytes(layer, x, y);
            rgb.insert(rgb.end(), {p[2], p[1], p[0]});
        }
    return rgb;
}

TEST(FileCommandsEndToEndTest, TheScriptsFileWorkMatches)
{
    GameFolder folder(false);
    PngImage png;
    png.width = PIC_W;
    png.height = PIC_H;
    // Red is cut to eight bits, so i = 11 gives 275, stored as 19, while green falls from 200 to
    // 156. Neighbours differ, and a shifted or flipped row would show.
    for (int i = 0; i < PIC_W * PIC_H; i++) png.data.insert(png.data.end(), {uint8_t(25 * i), uint8_t(200 - i), 77});
    folder.Write("p.png", BuildPng(png));
    LayerRecord picture;
    ASSERT_EQ(LoadGamePicture(folder, "p.png", &picture), 0);
    PackSpec pack;
    PackEntrySpec voice;
    // The sound lies only inside data.opf, so the script's query for voice/hello can be answered 1
    // only through the pack.
    voice.name = "voice\\hello.ogg";
    voice.data = BuildOgg(SinePcm(2000, 1, 22050), 1, 22050);
    pack.entries.push_back(voice);
    WritePack(folder, "data.opf", pack);
    folder.Write("data.csv", CSV);
    folder.Write("save\\slot01.sd", "slot");
    const std::string tool = folder.Write("tool.sh", "#!/bin/sh\ntouch ran\n");
    chmod(tool.c_str(), 0755);
    const std::string startText = folder.Write("clip.txt", U8(u8"はじめ\ttext"));

    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Emit(1, {TextArg(0, "pic"), TextArg(29, "p.png"), IntArg(7, 1)});
    // Made before the exports and the CSV copy, which write below out.
    s.Emit(15, {TextArg(2, "out/セーブ/ソ"), IntArg(3, 1)});
    for (uint8_t format : {11, 12, 13}) s.Emit(15, {TextArg(0, "out/セーブ/ソ/shot"), TextArg(10, "pic"), IntArg(format, 1)});
    s.Emit(15, {TextArg(0, "data.csv"), TextArg(1, "out/copy.csv"), IntArg(4, 1)});
    s.Emit(15, {TextArg(0, "save/slot01"), IntArg(5, 1)});
    s.Emit(15, {TextArg(0, "tool.sh"), IntArg(7, 1), ExprArg(8, ExprCode().Text("-a \"b c\"", '\''))});
    s.Emit(16, {TextArg(3, "voice/hello"), IntArg(4, 1), ExprArg(7, ExprCode().Var(EXISTS))});
    s.Emit(16, {TextArg(1, "data.csv"), IntArg(5, 1), ExprArg(7, ExprCode().Var(SIZE))});
    // The paste has to come before the copy on the next line, which replaces the clipboard's text.
    // The start text holds a tab, and the condition below expects the pasted text without it.
    s.Emit(6, {IntArg(0, 1), ExprArg(1, ExprCode().Var(PASTED))});
    s.Emit(5, {IntArg(0, 1), TextArg(1, "ソ copied")});
    s.Emit(8, {TextArg(0, "data.csv"), IntArg(1, 1), ExprArg(2, ExprCode().Var(COUNT))});
    s.Emit(7, {TextArg(0, "data.csv"), ExprArg(1, ExprCode().Out(ELEMENTS))});
    std::vector<ExprCode> conditions = {
        ExprCode().Var(EXISTS).Num(1).Op('='),
        ExprCode().Var(SIZE).Num(int64_t(folder.Read("data.csv").size())).Op('='),
        ExprCode().Var(PASTED).Text("はじめtext").Op('='),
        ExprCode().Var(COUNT).Num(int64_t(CSV_ELEMENTS.size())).Op('='),
    };
    for (size_t i = 0; i < CSV_ELEMENTS.size(); i++)
        conditions.push_back(ExprCode().Then(ArrayElement(ELEMENTS, {int64_t(i)})).Text(CSV_ELEMENTS[i], '\'').Op('='));
    // The ten conditions nest, so the assignment to MATCHED is reached only when all of them hold;
    // each If needs its own EndIf afterwards.
    for (const ExprCode& c : conditions) s.If(c);
    s.Set(MATCHED, 1);
    for (size_t n = 0; n < conditions.size(); n++) s.EndIf();
    s.If(ExprCode().Var(MATCHED).Num(0).Op('='));
    s.WaitMs(MISMATCH_WAIT_MS);
    s.EndIf();
    s.Exit();

    CompiledProject project = OneScriptProject(s);
    for (InitialValue v : {Declared(EXISTS, 1), Declared(SIZE, 1), Declared(PASTED, 3), Declared(COUNT, 1),
                           Declared(ELEMENTS, 3, {10}), Declared(MATCHED, 1)})
        project.initialValues.push_back(v);
    WriteProject(folder, project);
    WriteProjectConfig(folder, ProjectConfigFile{});
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = "filecommands";
    run.limitMs = 60000;
    run.environment = {{"ORVANE_HEADLESS_CLIPBOARD", startText}};
    const ProgramResult result = RunProgram(folder, run);
    const RunReport& report = result.report;

    EXPECT_EQ(result.status, 0) << "the end command ends the run cleanly";
    ASSERT_TRUE(report.complete) << "the run wrote its whole report";
    EXPECT_LT(report.clock, MISMATCH_WAIT_MS) << "a value the script read differs";
    for (const ReportedDialog& d : report.dialogs)
        if (d.kind == "error") ADD_FAILURE() << "error dialog: " << d.text;
    // The argument text -a "b c" is split into -a and b c, and the report joins the parts with
    // spaces, so the quotes are gone.
    EXPECT_EQ(report.spawned, std::vector<std::string>{folder.NativePath("tool.sh") + " -a b c"});
    EXPECT_FALSE(folder.Exists("ran")) << "a headless run with a report starts nothing";
    EXPECT_TRUE(report.hasClipboard);
    EXPECT_EQ(report.clipboard, U8(u8"ソ copied"));

    const std::string shots = "out\\セーブ\\ソ\\";           // CP932, for the engine's loader
    const std::string shotsNative = U8(u8"out\\セーブ\\ソ\\");  // UTF-8, for the folder
    for (const char* name : {"shot.png", "shot.bmp"}) {
        LayerRecord back;
        ASSERT_EQ(LoadGamePicture(folder, (shots + name).c_str(), &back), 0) << name;
        ASSERT_EQ(back.width, PIC_W);
        ASSERT_EQ(back.height, PIC_H);
        EXPECT_EQ(RgbOf(back), RgbOf(picture)) << name;
        FreeGifFrames(&back);
    }
    // JPEG loses detail, so the file is compared with the reference encoded at 90, the quality
    // used when the script gives none.
    EXPECT_EQ(folder.Read(shotsNative + "shot.jpg"), BuildJpeg(PIC_W, PIC_H, 3, RgbOf(picture), 90));
    EXPECT_EQ(folder.Read("out\\copy.csv"), folder.Read("data.csv"));
    EXPECT_FALSE(folder.Exists("save\\slot01.sd"));
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder.native))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    FreeGifFrames(&picture);
}

}  // namespace
