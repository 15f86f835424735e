// The real program in a development layout: the stand-in compiler hands over a project whose script
// shows "pic.png" and ends the run; the compiler names "work\" as the project folder, which holds the new
// picture and no ovbin\, while the program's folder holds an older build's ovbin\ and another picture.
// The captured frame tells which scripts booted and which folder was current.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/compiler_layout.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/image_writers.h"
#include "tests/support/ppm_frame.h"
#include "tests/support/project_writer.h"
#include "tests/support/run_report.h"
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
    CompiledProject project;
    project.releaseMarker = false;
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Emit(1, {TextArg(0, "p"), TextArg(29, "pic.png"), IntArg(7, 1), IntArg(3, 0), IntArg(4, 0)});
    s.Wait(waitFrames);
    s.Exit();
    project.scripts.push_back(s.Build());
    for (LabelDef l : s.labels) project.labels.labels.push_back(l);
    project.list.entries.push_back({0, "start.txt"});
    return project;
}

struct ProgramRun {
    int status = -2;
    long pid = -1;
    RunReport report;
    PpmFrame frame;
    bool captured = false;
};

ProgramRun RunProgram(GameFolder& folder, const std::string& tag)
{
    const std::string program = CopyProgramInto(folder, ORVANE_BINARY);
    const std::string reportPath = folder.native + "run_report.txt";
    std::string at;
    for (int n = 1; n <= CAPTURED; n++) at += (n > 1 ? "," : "") + std::to_string(n);
    setenv("ORVANE_HEADLESS_REPORT", reportPath.c_str(), 1);
    setenv("ORVANE_HEADLESS_CAPTURE", (folder.native + "frame").c_str(), 1);
    setenv("ORVANE_HEADLESS_CAPTURE_AT", at.c_str(), 1);
    UseOwnInstanceNamespace("compiler-" + tag);
    ProgramRun run;
    const int pid = StartChild({program});
    run.pid = pid;
    run.status = pid > 0 ? WaitChild(pid, 60000) : -2;
    if (run.status == -1) KillChild(pid);
    for (const char* v : {"ORVANE_HEADLESS_REPORT", "ORVANE_HEADLESS_CAPTURE", "ORVANE_HEADLESS_CAPTURE_AT"}) unsetenv(v);
    run.report = ReadRunReport(reportPath);
    for (int n = CAPTURED; n >= 1 && !run.captured; n--)
        run.captured = ReadPpm(folder.native + "frame" + std::to_string(n) + ".ppm", &run.frame);
    return run;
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

    ProgramRun run = RunProgram(folder, "dev");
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
    ProgramRun run = RunProgram(folder, "none");
    ASSERT_GE(run.status, 0);
    ASSERT_TRUE(run.report.complete);
    EXPECT_EQ(run.report.presents, 0);
    EXPECT_TRUE(run.report.ran.empty());
    ASSERT_EQ(run.report.dialogs.size(), 1u);
    EXPECT_EQ(run.report.dialogs[0].kind, "error");
    EXPECT_EQ(run.report.dialogs[0].caption, "License Information");
    EXPECT_FALSE(run.captured);
}

}  // namespace
