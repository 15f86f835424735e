// The program paths: logical forms of the executable's native path, the instance name and the base
// folder, with double-byte characters whose second byte is '\' (ソ, 83 5C) or an upper-case letter
// (ア, 83 41).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/startup.h"
#include "shell/process_shell.h"
#include "tests/support/headless.h"

namespace {

struct PathCase {
    const char* native;  // UTF-8
    const char* exePath;
    const char* instanceName;
    const char* baseFolder;
    const char* nativeFolder;
};

// ソ = E3 82 BD (CP932 83 5C), ア = E3 82 A2 (CP932 83 41).
const PathCase PATH_CASES[] = {
    {"/tmp/Games/\xE3\x82\xBD\xE3\x82\xA2/Orvane", "\\tmp\\games\\\x83\x5C\x83\x41\\orvane",
     ":tmp:games:\x83\x5C\x83\x41:orvane", "\\tmp\\games\\\x83\x5C\x83\x41\\", "/tmp/Games/\xE3\x82\xBD\xE3\x82\xA2/"},
    // The trail byte 5C at the very end is no separator: the folder is the one before.
    {"/x/A\xE3\x82\xBD", "\\x\\a\x83\x5C", ":x:a\x83\x5C", "\\x\\", "/x/"},
    // The trail byte 41 of ア is not lower-cased; the B after it is.
    {"/X/\xE3\x82\xA2" "B/Run", "\\x\\\x83\x41" "b\\run", ":x:\x83\x41" "b:run", "\\x\\\x83\x41" "b\\",
     "/X/\xE3\x82\xA2" "B/"},
    {"/orvane", "\\orvane", ":orvane", "\\", "/"},
};

TEST(StartupPathsTest, LogicalFormsOfTheExecutablePath)
{
    for (const PathCase& c : PATH_CASES) {
        SCOPED_TRACE(c.native);
        InitProgramPathsFrom(c.native);
        EXPECT_EQ(std::string(g_exePath), c.exePath);
        EXPECT_EQ(std::string(g_instanceName), c.instanceName);
        EXPECT_EQ(std::string(g_baseFolder), c.baseFolder);
        EXPECT_EQ(g_exeNativePath, c.native);
        EXPECT_EQ(g_baseFolderNative, c.nativeFolder);
    }
}

TEST(StartupPathsTest, OverlongPathIsCutOnACharacterAndTheFolderStillEndsInOneSeparator)
{
    std::string native = "/" + std::string(200, 'd') + "/";
    for (int i = 0; i < 40; i++) native += "\xE3\x82\xBD";  // 80 bytes of ソ in CP932
    native += "/orvane";
    InitProgramPathsFrom(native);
    size_t exeLength = std::strlen(g_exePath);
    EXPECT_LE(exeLength, size_t(MAX_PATH_BYTES - 1));
    // The cut never leaves a lead byte without its trail byte.
    EXPECT_EQ((exeLength - 202) % 2, 0u);
    // Read character by character, the folder ends in exactly one single-byte '\\'.
    std::vector<std::string> characters;
    for (size_t i = 0; g_baseFolder[i] != '\0';) {
        unsigned char c = uint8_t(g_baseFolder[i]);
        size_t step = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
        characters.emplace_back(g_baseFolder + i, step);
        i += step;
    }
    ASSERT_GE(characters.size(), 2u);
    EXPECT_EQ(characters.back(), "\\");
    EXPECT_EQ(characters[characters.size() - 2], "\x83\x5C");
    EXPECT_EQ(g_exeNativePath, native);
}

TEST(StartupPathsTest, OverrideStandsInForTheRunningExecutable)
{
    SetExecutablePathOverride("/opt/Game/orvane");
    InitProgramPaths();
    EXPECT_STREQ(g_exePath, "\\opt\\game\\orvane");
    SetExecutablePathOverride("");
    InitProgramPaths();
    EXPECT_STRNE(g_exePath, "\\opt\\game\\orvane");
}

TEST(StartupPathsTest, UserFoldersAreFilledWithoutBeingMade)
{
    InitProgramPathsFrom("/tmp/orvane");
    EXPECT_NE(g_appDataFolder[0], '\0');
    EXPECT_NE(g_documentsFolder[0], '\0');
}

TEST(StartupMetricsTest, SystemCodeDesktopAndWorkers)
{
    HeadlessPlatform platform;
    HeadlessSetDesktop(1280, 720, 24);
    EXPECT_EQ(GetOsCode(), 255);
    QuerySystemMetrics();
    EXPECT_EQ(g_osVersionCode, 255);
    EXPECT_EQ(g_monitorSize[0], 1280);
    EXPECT_EQ(g_monitorSize[1], 720);
    EXPECT_EQ(g_desktopBpp, 24);
    EXPECT_GE(g_processorCount, 1);
    EXPECT_EQ(g_workerThreadCount, g_processorCount >= 2 ? 2 : 1);
    g_maxWorkerThreads = 1;
    QuerySystemMetrics();
    EXPECT_EQ(g_workerThreadCount, 1);
}

}  // namespace
