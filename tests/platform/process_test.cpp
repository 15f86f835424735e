/*
 * These tests start real child processes through ProcessSpawn and look up the program that opens a
 * file through ProcessDefaultHandler. A child's work is seen through a file it writes, so a test
 * first checks that the spawn returned 0, then polls for the file, then reads it. The handler
 * lookups run against desktop data built in a temporary game folder, reached through the XDG
 * variables. Those variables and the spawn recorder are state of the whole process.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/game_folder.h"

namespace fs = std::filesystem;

namespace {
// Waits (real time) for a file that a spawned child writes.
bool WaitForFile(const std::string& path)
{
    // 500 rounds of 10 ms give the child about five seconds.
    for (int i = 0; i < 500; i++) {
        // The shell's redirection creates the file empty before the command writes, so existence
        // alone would be too early.
        if (fs::exists(path) && fs::file_size(path) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
}  // namespace

TEST(ProcessSpawn, PassesArgumentsAsTheyAreWithoutAShell)
{
    GameFolder game;
    std::string out = game.native + "out.txt";
    // The arguments hold what a shell would act on; the child must see them unchanged.
    ASSERT_EQ(ProcessSpawn({"/bin/sh", "-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b", "$(echo x)", ";|&"}), 0);
    ASSERT_TRUE(WaitForFile(out));
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "a b|$(echo x)|;|&|");
}

TEST(ProcessSpawn, AProgramThatDoesNotExistFails)
{
    EXPECT_EQ(ProcessSpawn({"/nonexistent/program"}), -1);
    EXPECT_EQ(ProcessSpawn({}), -1);
}

TEST(ProcessSpawn, TheChildInheritsNoDescriptorOfOurs)
{
    GameFolder game;
    game.Write("held.txt", "x");
    // The "e" opens the file close-on-exec, and it stays open until the child's listing has
    // arrived. ls -l prints the targets of the descriptor links, so an inherited one would show
    // its file name.
    std::FILE* held = std::fopen((game.native + "held.txt").c_str(), "rbe");
    ASSERT_NE(held, nullptr);
    std::string out = game.native + "fds.txt";
    ASSERT_EQ(ProcessSpawn({"/bin/sh", "-c", "ls -l /proc/self/fd/ > \"$0\" 2>&1", out}), 0);
    ASSERT_TRUE(WaitForFile(out));
    std::fclose(held);
    std::ifstream in(out);
    std::string listing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(listing.find("held.txt"), std::string::npos) << listing;
}

TEST(ProcessSpawn, TheRecorderTakesTheVectorInstead)
{
    static std::vector<std::string> seen;
    ProcessSetSpawnRecorder([](const std::vector<std::string>& argv) {
        seen = argv;
        return 0;
    });
    EXPECT_EQ(ProcessSpawn({"editor", "/jl=3", "/a b/c.txt"}), 0);
    // The recorder is removed before the check, so later spawns in this process start programs
    // again.
    ProcessSetSpawnRecorder(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"editor", "/jl=3", "/a b/c.txt"}));
}

TEST(ProcessDefaultHandler, ReadsTheExecLineOfTheDefaultEntry)
{
    GameFolder game;
    // A private desktop: one application that handles text files.
    std::string data = game.native + "data";
    fs::create_directories(data + "/applications");
    // The quoted path keeps its space as one argument, the %F field is dropped, and the Exec of
    // the second group must not replace the first.
    std::ofstream(data + "/applications/myedit.desktop")
        << "[Desktop Entry]\nType=Application\nName=My Edit\nExec=\"/opt/my edit/bin/MyEdit\" --new %F\n"
           "[Desktop Action x]\nExec=wrong\n";
    std::ofstream(data + "/applications/mimeapps.list") << "[Default Applications]\ntext/plain=myedit.desktop\n";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (game.native + "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", data.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (game.native + "none").c_str(), 1);
    std::string file = game.native + "script.txt";
    std::ofstream(file) << "hello\n";
    fs::create_directories(data + "/mime");
    // A line holds weight, type and pattern, so script.txt becomes text/plain, which mimeapps.list
    // ties to myedit.desktop.
    std::ofstream(data + "/mime/globs2") << "# comment\n50:text/plain:*.txt\n50:text/x-log:*.log\n";
    std::vector<std::string> handler = ProcessDefaultHandler(file);
    EXPECT_EQ(handler, (std::vector<std::string>{"/opt/my edit/bin/MyEdit", "--new"}));
}

TEST(ProcessDefaultHandler, NoHandlerForAnUnknownType)
{
    GameFolder game;
    setenv("XDG_DATA_HOME", (game.native + "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (game.native + "none").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (game.native + "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (game.native + "none").c_str(), 1);
    EXPECT_TRUE(ProcessDefaultHandler(game.native + "x.unknownext").empty());
}
