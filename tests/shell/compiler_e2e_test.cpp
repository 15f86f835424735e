// The real program in a development layout: the stand-in compiler hands over a project whose script
// shows "pic.png" and ends the run; the compiler names "work\" as the project folder, which holds the new
// picture and no ovbin\, while the program's folder holds an older build's ovbin\ and another picture.
// The captured frame tells which scripts booted and which folder was current.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/compiler_layout.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/image_writers.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

namespace {

constexpr int CAPTURED = 8;

Bytes SolidPng(uint8_t r, uint8_t g, uint8_t b)
{
    PngImage png;
    png.width = 16;
    png.height = 16;
    for (int i = 0; i < 256; i++) png.data.insert(png.data.end(), {r, g, b});
    return BuildPng(png);
}

// A development project whose script shows pic.png at (0, 0), waits a few frames and ends the run.
CompiledProject PictureProject(int waitFrames)
{
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Emit(1, {TextArg(0, "p"), TextArg(29, "pic.png"), IntArg(7, 1), IntArg(3, 0), IntArg(4, 0)});
    s.Wait(waitFrames);
    s.Exit();
    CompiledProject project = OneScriptProject(s);
    project.releaseMarker = false;
    return project;
}

// A run with its pid and the last of presents 1 to CAPTURED that was captured.
struct CompilerRun : ProgramResult {
    explicit CompilerRun(ProgramResult run) : ProgramResult(std::move(run)) {}
    long pid = -1;
    PpmFrame frame;
    bool captured = false;
};

CompilerRun RunGame(GameFolder& folder, const std::string& tag, bool keepErrors = false)
{
    ProgramRun run;
    run.keepErrors = keepErrors;
    run.program = ORVANE_BINARY;
    run.tag = "compiler-" + tag;
    run.limitMs = 60000;
    run.capture = "frame";
    run.captureAt = PresentsUpTo(CAPTURED);
    const int pid = StartProgram(folder, run);
    CompilerRun result(WaitProgram(folder, run, pid));
    result.pid = pid;
    for (int n = CAPTURED; n >= 1 && !result.captured; n--) result.captured = result.Frame(n, &result.frame);
    return result;
}

TEST(CompilerEndToEndTest, HandedOverProjectRunsInItsProjectFolder)
{
    GameFolder folder(false);
    // The older build beside the program: its own scripts and a blue picture.
    WriteProject(folder, PictureProject(2000));
    WriteProjectConfig(folder, ProjectConfigFile{});
    folder.Write("pic.png", SolidPng(0, 0, 200));
    // What the compiler compiles: the new project, handed over from memory.
    const std::string source = folder.native + "src";
    WriteProjectTo(source, PictureProject(3));
    folder.Write("src\\ovbin\\ovcfg.obn", ProjectConfigBytes(ProjectConfigFile{}));
    // The project folder: the red picture and no ovbin\.
    folder.Write("work\\pic.png", SolidPng(200, 0, 0));
    InstallStandInCompiler(folder, {"source = " + source, "folder = " + folder.logical + "work\\"});

    CompilerRun run = RunGame(folder, "dev");
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(run.report.complete);
    ASSERT_EQ(run.report.ran.size(), 1u);
    EXPECT_EQ(run.report.ran[0], "0 " + folder.native + "system/ZOVev/ZOVev ov");
    EXPECT_TRUE(run.report.spawned.empty());
    EXPECT_TRUE(run.report.dialogs.empty()) << (run.report.dialogs.empty() ? "" : run.report.dialogs[0].text);
    ASSERT_TRUE(run.captured);
    const uint8_t* p = run.frame.At(4, 4);
    EXPECT_EQ(p[0], 200) << "the new picture from the project folder";
    EXPECT_EQ(p[2], 0);
    EXPECT_FALSE(CompilerBlocksLeft(run.pid));
}

TEST(CompilerEndToEndTest, WithoutCompilerOrReleaseDataTheRunEndsAtOnce)
{
    GameFolder folder(false);
    WriteProject(folder, PictureProject(3000));
    WriteProjectConfig(folder, ProjectConfigFile{});
    folder.Write("pic.png", SolidPng(0, 0, 200));
    CompilerRun run = RunGame(folder, "none", true);
    EXPECT_EQ(run.status, 1) << "nothing to run is a failed start";
    // Why, on standard error; the licence notices themselves are no error line.
    EXPECT_NE(run.errors.find("no release data"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("system/ZOVev/ZOVev"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("error 100000"), std::string::npos) << run.errors;
    ASSERT_TRUE(run.report.complete);
    EXPECT_EQ(run.report.presents, 0);
    EXPECT_TRUE(run.report.ran.empty());
    ASSERT_EQ(run.report.dialogs.size(), 1u);
    EXPECT_EQ(run.report.dialogs[0].kind, "error");
    EXPECT_EQ(run.report.dialogs[0].caption, "License Information");
    EXPECT_FALSE(run.captured);
}

}  // namespace
