// The command-line table: counts, the nine entries, CP932 conversion, repeated calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "shell/command_line.h"

namespace {

// Calls CopyCommandLineArgs with the program word and `args`, through a NULL-terminated argv as a C
// start-up gives it.
void CopyArgs(const std::vector<std::string>& args)
{
    std::vector<std::string> words = {"/games/orvane/orvane"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    CopyCommandLineArgs(int(words.size()), argv.data());
}

// A UTF-8 text whatever the execution character set (the tests compile with CP932 as theirs).
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::vector<std::string> Numbered(int count)
{
    std::vector<std::string> args;
    for (int n = 1; n <= count; n++) args.push_back("arg" + std::to_string(n));
    return args;
}

}  // namespace

TEST(CommandLine, CountsAndEntries)
{
    for (int given : {0, 1, 8, 10}) {
        SCOPED_TRACE(::testing::Message() << given << " arguments");
        CopyArgs(Numbered(given));
        int kept = given < 8 ? given : 8;
        EXPECT_EQ(g_commandLineArgCount, kept);
        ASSERT_NE(g_commandLineArgs[0], nullptr);
        EXPECT_STREQ(g_commandLineArgs[0], "/games/orvane/orvane");
        for (int n = 1; n < COMMAND_LINE_SLOTS; n++) {
            ASSERT_NE(g_commandLineArgs[n], nullptr) << "entry " << n;
            std::string expected = n <= kept ? "arg" + std::to_string(n) : "";
            EXPECT_STREQ(g_commandLineArgs[n], expected.c_str()) << "entry " << n;
        }
    }
}

TEST(CommandLine, Utf8ArgumentsArriveAsCp932Bytes)
{
    CopyArgs({Utf8(u8"日本語"), "/OVCFG", Utf8(u8"セーブ\\ソフト")});
    EXPECT_EQ(g_commandLineArgCount, 3);
    // Bytes written out, not compiled from a literal, so the check does not lean on the build's charset.
    EXPECT_STREQ(g_commandLineArgs[1], "\x93\xfa\x96\x7b\x8c\xea");
    EXPECT_STREQ(g_commandLineArgs[2], "/OVCFG");
    // ソ is 83 5C in CP932 (a trail byte that looks like '\').
    EXPECT_STREQ(g_commandLineArgs[3], "\x83\x5a\x81\x5b\x83\x75\x5c\x83\x5c\x83\x74\x83\x67");
}

TEST(CommandLine, EntriesAreOwnedCopies)
{
    std::vector<std::string> words = {"prog", "first"};
    std::vector<char*> argv = {words[0].data(), words[1].data(), nullptr};
    CopyCommandLineArgs(2, argv.data());
    words[1][0] = 'X';
    EXPECT_STREQ(g_commandLineArgs[1], "first");
    EXPECT_NE(g_commandLineArgs[1], words[1].data());
}

TEST(CommandLine, ASecondCallReplacesTheTable)
{
    CopyArgs(Numbered(10));
    CopyArgs({"only"});
    EXPECT_EQ(g_commandLineArgCount, 1);
    EXPECT_STREQ(g_commandLineArgs[1], "only");
    for (int n = 2; n < COMMAND_LINE_SLOTS; n++) EXPECT_STREQ(g_commandLineArgs[n], "") << "entry " << n;
    CopyArgs(Numbered(3));
    EXPECT_EQ(g_commandLineArgCount, 3);
    EXPECT_STREQ(g_commandLineArgs[3], "arg3");
    EXPECT_STREQ(g_commandLineArgs[4], "");
}

TEST(CommandLine, NoProgramWordGivesEmptyEntries)
{
    char* argv[] = {nullptr};
    CopyCommandLineArgs(0, argv);
    EXPECT_EQ(g_commandLineArgCount, 0);
    for (int n = 0; n < COMMAND_LINE_SLOTS; n++) {
        ASSERT_NE(g_commandLineArgs[n], nullptr);
        EXPECT_STREQ(g_commandLineArgs[n], "");
    }
}
