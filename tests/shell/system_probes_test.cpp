// The start-up probes: the DirectX estimate over made-up system folders, the file-version helpers, and the
// system-information probe's one lasting effect (info.txt goes).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/startup.h"
#include "platform/system.h"
#include "script/variables.h"
#include "shell/process_shell.h"
#include "shell/system_probes.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"

namespace fs = std::filesystem;

namespace {

struct Estimate {
    int32_t major, minor;
    // A space when the estimate has no letter.
    char letter;
    // Compares all three members, so one EXPECT_EQ covers the whole estimate.
    bool operator==(const Estimate&) const = default;
};

Estimate Detect()
{
    // Start values that none of the expected estimates contain, so an output the probe fails to
    // write shows up.
    Estimate e{-1, -1, '?'};
    EXPECT_EQ(DetectDirectXVersion(&e.major, &e.minor, &e.letter), 0);
    return e;
}

struct ProbeCase {
    const char* label;
    // A file name followed by the four parts of its version, the most significant first.
    std::vector<SystemVersionedFile> files;
    Estimate expected;
};

const ProbeCase PROBE_CASES[] = {
    {"d3d9 wins over everything", {{"ddraw.dll", 5, 1, 2600, 0}, {"mpg2splt.ax", 6, 3, 1, 885}, {"d3d9.dll", 1, 0, 0, 0}}, {9, 0, ' '}},
    {"nothing there", {}, {0, 0, ' '}},
    {"unrelated files only", {{"kernel32.dll", 5, 1, 0, 0}}, {0, 0, ' '}},
    {"ddraw 5.1.2600.0 alone", {{"ddraw.dll", 5, 1, 2600, 0}}, {8, 0, ' '}},
    {"ddraw 4.8.0.300 alone", {{"ddraw.dll", 4, 8, 0, 300}}, {7, 0, ' '}},
    {"ddraw 6.0.0.0 alone", {{"DDRAW.DLL", 6, 0, 0, 0}}, {7, 0, ' '}},
    {"ddraw below the first row", {{"ddraw.dll", 4, 2, 0, 94}}, {0, 0, ' '}},
    {"ddraw on the first row", {{"ddraw.dll", 4, 2, 0, 95}}, {1, 0, ' '}},
    {"d3drg8x gives the letter a", {{"ddraw.dll", 4, 4, 0, 68}, {"d3drg8x.dll", 4, 4, 0, 70}}, {3, 0, 'a'}},
    {"d3d8 5.1.2600.900", {{"d3d8.dll", 5, 1, 2600, 900}}, {8, 1, ' '}},
    {"d3d8 4.8.1.901", {{"d3d8.dll", 4, 8, 1, 901}}, {8, 1, 'a'}},
    {"mpg2splt after 8.1a", {{"d3d8.dll", 5, 1, 2600, 901}, {"mpg2splt.ax", 6, 3, 1, 885}}, {8, 1, 'b'}},
    {"dpnet after 8.1b", {{"d3d8.dll", 5, 1, 2600, 901}, {"mpg2splt.ax", 6, 3, 1, 885}, {"dpnet.dll", 5, 2, 3677, 134}},
     {8, 2, ' '}},
    {"a later row below its threshold keeps the earlier match", {{"ddraw.dll", 4, 7, 0, 700}, {"dinput.dll", 4, 7, 0, 715}},
     {7, 0, ' '}},
    {"two thresholds: a first part of 6 never matches", {{"d3d8.dll", 6, 0, 0, 0}}, {0, 0, ' '}},
};

class SystemProbesTest : public ::testing::Test {
protected:
    // The made-up versions would otherwise stay in force for later tests, and some of those count
    // on the default set.
    void TearDown() override { SystemClearFileVersionOverride(); }
};

TEST_F(SystemProbesTest, EstimatesFromTheSystemFolder)
{
    for (const ProbeCase& c : PROBE_CASES) {
        SCOPED_TRACE(c.label);
        // The 1 says that there is a system folder, and the list replaces the files of the case
        // before.
        SystemOverrideFileVersions(1, c.files);
        EXPECT_EQ(Detect(), c.expected);
    }
}

TEST_F(SystemProbesTest, NoSystemFolderGivesNothing)
{
    // The file is listed, but with 0 there is no system folder to find it in, so the estimate
    // stays at 0.0.
    SystemOverrideFileVersions(0, {{"d3d9.dll", 9, 0, 0, 0}});
    EXPECT_EQ(Detect(), (Estimate{0, 0, ' '}));
}

TEST_F(SystemProbesTest, AbsentOutputsAreNotWritten)
{
    int32_t minor = -1;
    // Each output may be null by itself. No versions are overridden here, so the default set
    // answers with 9.0 and no letter.
    EXPECT_EQ(DetectDirectXVersion(nullptr, &minor, nullptr), 0);
    EXPECT_EQ(minor, 0);
    int32_t major = -1;
    char letter = '?';
    EXPECT_EQ(DetectDirectXVersion(&major, nullptr, &letter), 0);
    EXPECT_EQ(major, 9);
    EXPECT_EQ(letter, ' ');
    // Even without a system folder and without outputs the probe reports success.
    SystemOverrideFileVersions(0, {});
    EXPECT_EQ(DetectDirectXVersion(nullptr, nullptr, nullptr), 0);
}

TEST_F(SystemProbesTest, TheDefaultSetReadsNineAsSystemValueThree)
{
    EXPECT_EQ(Detect(), (Estimate{9, 0, ' '}));
    HeadlessPlatform platform;
    // Building the engine tables runs the probe and keeps the major number, which scripts read as
    // system value 3.
    InitEngineTables();
    EXPECT_EQ(g_directXVersion, 9);
    EXPECT_EQ(GetSystemInt(3, 0), 9);
}

TEST_F(SystemProbesTest, FileVersionWordsAndTheirFailures)
{
    // Four different parts, so swapped words or halves would be noticed.
    SystemOverrideFileVersions(1, {{"x.dll", 0x1234, 0x5678, 0x9ABC, 0xDEF0}});
    std::string folder;
    ASSERT_EQ(SystemLibraryFolder(&folder), 0);
    uint32_t words[2] = {0, 0};
    // The file name is matched without regard to case: the set holds x.dll.
    EXPECT_EQ(GetFileVersion((folder + "\\X.DLL").c_str(), words), 0);
    EXPECT_EQ(words[0], 0x9ABCDEF0u) << "least significant word first";
    EXPECT_EQ(words[1], 0x12345678u);
    EXPECT_EQ(GetFileVersion((folder + "\\y.dll").c_str(), words), E_FAIL);
    EXPECT_EQ(GetFileVersion("x.dll", words), E_FAIL) << "only the system folder's files have versions";
    EXPECT_EQ(GetFileVersion(nullptr, words), E_INVALIDARG);
    EXPECT_EQ(GetFileVersion((folder + "\\x.dll").c_str(), nullptr), E_INVALIDARG);
    // The failure codes must be negative, so that a test for a result below 0 catches them.
    EXPECT_LT(E_FAIL, 0);
    EXPECT_LT(E_INVALIDARG, 0);
    EXPECT_LT(E_OUTOFMEMORY, 0);
}

TEST(FileVersion64Test, PacksAndComparesUnsigned)
{
    // Each part takes 16 bits, the first on top: 2600 is 0A28 and 881 is 0371.
    EXPECT_EQ(PackFileVersion64(5, 1, 2600, 881), 0x0005'0001'0A28'0371ull);
    EXPECT_EQ(PackFileVersion64(0xFFFF, 0, 0, 1), 0xFFFF000000000001ull);
    struct Row {
        uint64_t x, y;
        int expected;
    };
    const Row rows[] = {
        {PackFileVersion64(4, 8, 0, 400), PackFileVersion64(4, 8, 0, 400), 0},
        {PackFileVersion64(4, 8, 0, 399), PackFileVersion64(4, 8, 0, 400), -1},
        {PackFileVersion64(4, 9, 0, 0), PackFileVersion64(4, 8, 0xFFFF, 0xFFFF), 1},
        {PackFileVersion64(0x8000, 0, 0, 0), PackFileVersion64(0x7FFF, 0xFFFF, 0xFFFF, 0xFFFF), 1},
        {PackFileVersion64(1, 0, 0x8000, 0), PackFileVersion64(1, 0, 0x7FFF, 0), 1},
        {0, 0xFFFFFFFFFFFFFFFFull, -1},
    };
    for (const Row& r : rows) EXPECT_EQ(CompareFileVersion64(r.x, r.y), r.expected) << std::hex << r.x << " " << r.y;
}

TEST(ProbeSystemInfoTest, DeletesInfoTxtOfTheCurrentFolderOnly)
{
    HeadlessPlatform platform;
    for (const char* name : {"info.txt", "Info.TXT"}) {
        SCOPED_TRACE(name);
        GameFolder folder;
        folder.Write(name, std::string("report"));
        // A file of the same name one folder down has to survive.
        folder.Write("sub\\info.txt", std::string("kept"));
        EXPECT_EQ(ProbeSystemInfo(), 0);
        EXPECT_FALSE(folder.Exists(name));
        EXPECT_TRUE(folder.Exists("sub\\info.txt"));
    }
    GameFolder withFolder;
    // A directory called info.txt is not removed, and the probe still returns 0.
    fs::create_directories(withFolder.native + "info.txt");
    EXPECT_EQ(ProbeSystemInfo(), 0);
    EXPECT_TRUE(fs::is_directory(withFolder.native + "info.txt")) << "a folder of that name is kept";
    GameFolder empty;
    EXPECT_EQ(ProbeSystemInfo(), 0) << "a missing file is no error";
}

}  // namespace
