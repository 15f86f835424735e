// ovbin\ovcfg.obn: sizes, title, engine-thread word, short files, the fields'
// globals and the screen-texture size.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "shell/project_config.h"
#include "core/errors.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "tests/support/config_writers.h"
#include "tests/support/error_checks.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"

namespace {

// The reporter is checked through what holds with any reporter: the result and the quit request. The
// codes are told apart by marker texts put into the error-text table for them: a reporter that formats the
// code's text into g_errorMessageText must have formatted the marker of the expected code.
const char* const MARKER_901000 = "marker 901000";
const char* const MARKER_901020 = "marker 901020";
const char* const MARKER_104060 = "marker 104060 %s";

struct ProjectConfigTest : ::testing::Test {
    HeadlessPlatform platform;
    GameFolder folder;

    void SetUp() override
    {
        // LoadProjectConfig gives up with -1 when the main window record is missing, so the
        // records must exist before any load.
        ASSERT_EQ(AllocWindowRecords(), 0);
        // The size that a 0x0 config takes. Neither side is a power of two, so the 0x0 row of the
        // texture table also shows the rounding.
        g_monitorSize[0] = 1366;
        g_monitorSize[1] = 768;
        g_errorCodes[0] = 901000, g_errorTexts[0] = MARKER_901000;
        g_errorCodes[1] = 901020, g_errorTexts[1] = MARKER_901020;
        g_errorCodes[2] = 104060, g_errorTexts[2] = MARKER_104060;
        g_errorTextCount = 3;
    }

    int Load(const ProjectConfigFile& config)
    {
        WriteProjectConfig(folder, config);
        return LoadProjectConfig();
    }
};

// A fatal report of `code`.
void ExpectFatalReport(int code)
{
    SCOPED_TRACE("code " + std::to_string(code));
    // A reporter that keeps no message text (the stand-in) shows only the quit request.
    if (LastReportText().empty()) EXPECT_EQ(g_quitRequested.load(), 1);
    else ExpectReportMessage(code == 901000 ? MARKER_901000 : MARKER_901020, true);
}

}  // namespace

TEST_F(ProjectConfigTest, SizeAndTitleTable)
{
    // The fixed part of the file is 66 bytes and the title follows it. A title length of 10 needs
    // 66 + 10 = 76 bytes: 75 is refused with 901020, 76 loads. The order of the checks shows in
    // the codes: complete fixed part, window size, title length of at most 128, title bytes
    // present. So 127x600 with a 129-byte title reports 901020, while a length of 129 in a 70-byte
    // file reports 901000.
    struct Row {
        const char* name;
        uint32_t width, height;
        size_t titleBytes;
        // Overrides the stored length so that it can disagree with the title bytes; without a
        // value the length is titleBytes.
        std::optional<uint16_t> titleLength;
        // Cuts the file to this many bytes. It is optional because 0 is a real case, an empty
        // file.
        std::optional<size_t> truncateTo;
        // Checked as a whole word: 0x100 is refused although its low byte is 0, unlike the flags
        // in EveryFieldReachesItsGlobal.
        uint32_t engineThread;
        int result;
        int code;  // 0: no report
    };
    const std::vector<Row> rows = {
        {"800x600", 800, 600, 8, {}, {}, 0, 0, 0},
        {"0x0 takes the desktop size", 0, 0, 8, {}, {}, 0, 0, 0},
        {"0x600", 0, 600, 8, {}, {}, 0, 1, 901020},
        {"600x0", 600, 0, 8, {}, {}, 0, 1, 901020},
        {"127x600", 127, 600, 8, {}, {}, 0, 1, 901020},
        {"128x15", 128, 15, 8, {}, {}, 0, 1, 901020},
        {"128x16", 128, 16, 8, {}, {}, 0, 0, 0},
        {"8192x8192", 8192, 8192, 8, {}, {}, 0, 0, 0},
        {"8193x600", 8193, 600, 8, {}, {}, 0, 1, 901020},
        {"800x8193", 800, 8193, 8, {}, {}, 0, 1, 901020},
        {"width 0xFFFFFFFF", 0xFFFFFFFFu, 600, 8, {}, {}, 0, 1, 901020},
        {"title 128", 800, 600, 128, {}, {}, 0, 0, 0},
        {"title 129", 800, 600, 129, {}, {}, 0, 1, 901000},
        {"title 65535", 800, 600, 0, 65535, {}, 0, 1, 901000},
        {"empty title", 800, 600, 0, {}, {}, 0, 0, 0},
        {"file of 0 bytes", 800, 600, 8, {}, 0, 0, 1, 901020},
        {"file of 65 bytes", 800, 600, 8, {}, 65, 0, 1, 901020},
        {"file of 66 bytes, L 0", 800, 600, 0, {}, 66, 0, 0, 0},
        {"L=10 with 70 bytes", 800, 600, 10, {}, 70, 0, 1, 901020},
        {"L=10 with 75 bytes", 800, 600, 10, {}, 75, 0, 1, 901020},
        {"L=10 with 76 bytes", 800, 600, 10, {}, 76, 0, 0, 0},
        {"L=128 with 66 bytes", 800, 600, 128, {}, 66, 0, 1, 901020},
        {"L=129 with 70 bytes: 901000 first", 800, 600, 129, {}, 70, 0, 1, 901000},
        {"L=200 with 66 bytes: 901000 first", 800, 600, 0, 200, 66, 0, 1, 901000},
        {"L larger than the title bytes", 800, 600, 4, 8, {}, 0, 1, 901020},
        {"L smaller than the title bytes", 800, 600, 8, 4, {}, 0, 0, 0},
        {"engine-thread word 1", 800, 600, 8, {}, {}, 1, 0, 0},
        {"engine-thread word 2", 800, 600, 8, {}, {}, 2, 1, 901020},
        {"engine-thread word 0x100", 800, 600, 8, {}, {}, 0x100, 1, 901020},
        // The size check comes before the title's.
        {"127x600 and title 129", 127, 600, 129, {}, {}, 0, 1, 901020},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row runs as if in a fresh process.
        ClearReports();
        g_errorShown = 0;
        g_windowTitle[0] = '\0';
        // The loader fills a side while it is still zero, so a size left by an earlier row would
        // stay and break the zero check for refused rows.
        g_screenTextureSize[0] = g_screenTextureSize[1] = 0;
        g_useEngineThread = 0;
        std::memset(g_imageExtensionOrder, 0, sizeof g_imageExtensionOrder);
        std::memset(g_soundExtensionOrder, 0, sizeof g_soundExtensionOrder);
        g_windowRecords[0]->width = g_windowRecords[0]->height = 0;
        g_windowRecords[0]->visible = 0;

        ProjectConfigFile config;
        config.width = row.width;
        config.height = row.height;
        config.title = std::string(row.titleBytes, 'T');
        config.titleLength = row.titleLength;
        config.truncateTo = row.truncateTo;
        config.engineThread = row.engineThread;
        EXPECT_EQ(Load(config), row.result);
        if (row.code == 0) {
            ExpectNoReport();
            // The stored length decides, not the bytes in the file: 8 title bytes with a length of
            // 4 give "TTTT". A length of 0 gives a single space, not an empty title.
            size_t titleLength = row.titleLength ? *row.titleLength : row.titleBytes;
            EXPECT_STREQ(g_windowTitle, titleLength ? std::string(titleLength, 'T').c_str() : " ");
            // Zero takes the monitor's side. Accepted rows have both sides zero or neither, since
            // 0x600 and 600x0 are refused.
            int32_t width = row.width ? int32_t(row.width) : 1366;
            int32_t height = row.height ? int32_t(row.height) : 768;
            EXPECT_EQ(g_windowRecords[0]->width, width);
            EXPECT_EQ(g_windowRecords[0]->height, height);
            EXPECT_EQ(g_useEngineThread, row.engineThread);
        } else {
            ExpectFatalReport(row.code);
            // The title must still be empty when its length was refused or the file was cut. For
            // other refusals, such as engine-thread word 2, the test leaves open whether it was
            // copied first.
            if (row.code == 901000 || row.truncateTo) {
                EXPECT_STREQ(g_windowTitle, "") << "nothing copied";
            }
            if (row.truncateTo && *row.truncateTo < 66) {
                // Refused before any field is used.
                EXPECT_EQ(g_imageExtensionOrder[0], 0);
                EXPECT_EQ(g_soundExtensionOrder[0], 0);
                EXPECT_EQ(g_windowRecords[0]->width, 0);
                EXPECT_EQ(g_windowRecords[0]->visible, 0);
            }
            // A refusal at any of the checks must leave the texture size unset.
            EXPECT_EQ(g_screenTextureSize[0], 0);
            EXPECT_EQ(g_screenTextureSize[1], 0);
        }
    }
}

TEST_F(ProjectConfigTest, EveryFieldReachesItsGlobal)
{
    ProjectConfigFile config;
    config.width = 1280;
    config.height = 720;
    config.showFlag = 0x301;  // low byte only
    // Neither list is in order and both contain a 9, so a load that sorted the bytes or limited
    // them to the list's length would fail the comparison.
    const uint8_t imageOrder[8] = {3, 1, 9, 2, 7, 6, 5, 4};
    const uint8_t soundOrder[4] = {2, 1, 8, 9};
    std::memcpy(config.imageOrder, imageOrder, 8);
    std::memcpy(config.soundOrder, soundOrder, 4);
    config.engineThread = 1;
    config.debug = 0x201;
    config.sound = 0x100;  // low byte 0
    config.resizable = 0xFF01;
    // The low byte is passed on as it is, not reduced to 0 or 1, so 2 arrives as 2.
    config.framed = 0x2;
    // The second byte, 0x5C, is also the code of a backslash. The title must arrive byte for byte,
    // without escape or path handling.
    config.title = "\x83\x5c\x83\x74\x83\x67 game";  // "ソフト game" in CP932
    ASSERT_EQ(Load(config), 0);
    ExpectNoReport();
    EXPECT_EQ(g_windowRecords[0]->width, 1280);
    EXPECT_EQ(g_windowRecords[0]->height, 720);
    EXPECT_EQ(g_windowRecords[0]->visible, 1);
    EXPECT_EQ(0, std::memcmp(g_imageExtensionOrder, imageOrder, 8));
    EXPECT_EQ(0, std::memcmp(g_soundExtensionOrder, soundOrder, 4));
    EXPECT_EQ(g_useEngineThread, 1);
    EXPECT_EQ(g_debugFeatures, 1);
    EXPECT_EQ(g_soundEnabled, 0);
    EXPECT_EQ(g_resizableMainWindow, 1);
    EXPECT_EQ(g_framedMainWindow, 2);
    EXPECT_STREQ(g_windowTitle, "\x83\x5c\x83\x74\x83\x67 game");
    // The other window records are not touched.
    EXPECT_EQ(g_windowRecords[1]->width, 0);
}

TEST_F(ProjectConfigTest, ShowFlagZeroLeavesTheWindowHidden)
{
    ProjectConfigFile config;
    // Non-zero as a word but 0 in its low byte, which is the part that counts.
    config.showFlag = 0x100;
    ASSERT_EQ(Load(config), 0);
    EXPECT_EQ(g_windowRecords[0]->visible, 0);
}

TEST_F(ProjectConfigTest, TitleWithNulBytesEndsAtTheFirst)
{
    ProjectConfigFile config;
    // The explicit length of 5 keeps the bytes behind the NUL; without it the string would end at
    // "ab" and the case would not be tested.
    config.title = std::string("ab\0cd", 5);
    ASSERT_EQ(Load(config), 0);
    EXPECT_STREQ(g_windowTitle, "ab");
}

TEST_F(ProjectConfigTest, MissingFileIsReportedByTheLoader)
{
    // A missing file gives -1, whereas a file that was read and refused gives 1.
    EXPECT_EQ(LoadProjectConfig(), -1);
    EXPECT_EQ(g_quitRequested.load(), 1);  // 104060 is fatal
    if (g_errorMessageText[0]) {
        // 104060 has a built-in text, which takes precedence over the file's.
        EXPECT_STREQ(g_errorMessageText, "[ovbin\\ovcfg.obn]ファイルが\n存在しません。");
    }
    EXPECT_EQ(g_windowRecords[0]->width, 0);
}

// Runs without the fixture, whose SetUp would allocate the records. The config on disk is there,
// so the -1 comes from the missing record. The quit request at 0 separates this from a missing
// file, which also returns -1 but asks to quit.
TEST(ProjectConfigNoRecords, WithoutTheMainWindowRecordNothingIsReadOrReported)
{
    GameFolder folder;
    WriteProjectConfig(folder, ProjectConfigFile());
    EXPECT_EQ(LoadProjectConfig(), -1);
    EXPECT_EQ(g_quitRequested.load(), 0);
    EXPECT_STREQ(g_windowTitle, "");
}

// Each side is rounded up by itself to a power of two and held between 256 and 4096. For 5000x300,
// 5000 is capped at 4096 and 300 becomes 512. At the edges, 16 is raised to 256, 1024 stays and
// 1025 goes on to 2048.
TEST_F(ProjectConfigTest, ScreenTextureSizeTable)
{
    struct Row {
        uint32_t width, height;
        int32_t textureWidth, textureHeight;
    };
    const std::vector<Row> rows = {
        {800, 600, 1024, 1024},  {256, 16, 256, 256},    {5000, 300, 4096, 512},
        {128, 257, 256, 512},    {2048, 2049, 2048, 4096}, {4096, 4097, 4096, 4096},
        {8192, 1024, 4096, 1024}, {1025, 513, 2048, 1024}, {0, 0, 2048, 1024},  // desktop 1366 x 768
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.width << "x" << row.height);
        // Without this reset the first row's size would stay in place for the later rows.
        g_screenTextureSize[0] = g_screenTextureSize[1] = 0;
        ProjectConfigFile config;
        config.width = row.width;
        config.height = row.height;
        ASSERT_EQ(Load(config), 0);
        EXPECT_EQ(g_screenTextureSize[0], row.textureWidth);
        EXPECT_EQ(g_screenTextureSize[1], row.textureHeight);
    }
}

// Each side is decided by itself: the preset 512 stays although a width of 800 would give 1024,
// while the height, still zero, gets 1024 for 600.
TEST_F(ProjectConfigTest, ScreenTextureSizeIsSetOnlyWhileStillZero)
{
    g_screenTextureSize[0] = 512;
    ProjectConfigFile config;
    config.width = 800;
    config.height = 600;
    ASSERT_EQ(Load(config), 0);
    EXPECT_EQ(g_screenTextureSize[0], 512);
    EXPECT_EQ(g_screenTextureSize[1], 1024);
    // Starting from zero, 4000x200 would give 4096x256, so the unchanged values show that a second
    // load leaves both sides alone.
    config.width = 4000;
    config.height = 200;
    ASSERT_EQ(Load(config), 0);
    EXPECT_EQ(g_screenTextureSize[0], 512);
    EXPECT_EQ(g_screenTextureSize[1], 1024);
}
