// ovcfg.dat: the word table, short and empty files, invalid values, the fixed GPU settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/config.h"
#include "shell/engine_settings.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "platform/files.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"

namespace {

// Every global that ovcfg.dat's words set, in one comparable record.
struct Settings {
    // DEFAULTS, the expected rows and Current() fill this record by position. Every field is an
    // int, so a field moved or inserted in one place alone would still compile and compare the
    // wrong values.
    int movie, word1, sse, sse2, workers, directDraw, changeResolution, aspect, gpu, quality, bilinear,
        doubleClick, flag10;
    bool operator==(const Settings&) const = default;
};

Settings Current()
{
    return {g_movieUseDirectShow, g_settingWord1, g_useSseKernels, g_useSse2Kernels, g_maxWorkerThreads,
            g_useDirectDrawModeChange, g_changeDisplayResolution, g_aspectMode, g_useGpu, g_gpuQualityLevel,
            g_bilinearScaling, g_titleDoubleClickToScript, g_settingFlag10};
}

// The defaults, written out independently of the engine's definitions.
constexpr Settings DEFAULTS = {1, 1, 1, 1, 2, 0, 1, 1, 0, 0, 1, 0, 0};

// GoogleTest finds this operator because it shares a namespace with Settings, and prints both
// records with it when they differ. A field left out here would make a mismatch in it print as two
// identical records.
std::ostream& operator<<(std::ostream& out, const Settings& s)
{
    return out << "{movie " << s.movie << ", word1 " << s.word1 << ", sse " << s.sse << ", sse2 " << s.sse2
               << ", workers " << s.workers << ", directDraw " << s.directDraw << ", changeResolution "
               << s.changeResolution << ", aspect " << s.aspect << ", gpu " << s.gpu << ", quality "
               << s.quality << ", bilinear " << s.bilinear << ", doubleClick " << s.doubleClick << ", flag10 "
               << s.flag10 << "}";
}

// Kept apart from Settings because these values depend on whether the file exists, not on its
// words. Texture format 21 and the mag and min filters of 1 differ from the zeros found when the
// file is missing, so they show that a load has applied them.
bool FixedGpuSettingsApplied()
{
    return g_skipHardwareVertexProcessing == 0 && g_use16BitTextures == 0 && g_textureFormat == 21 &&
           g_textureFilterAlt == 0 && g_maxTextureSizeSetting[0] == 0 && g_maxTextureSizeSetting[1] == 0 &&
           g_gpuMagFilter == 1 && g_gpuMinFilter == 1 && g_gpuMipFilter == 0 && g_mipmapTileTextures == 0;
}

}  // namespace

// Sets no global beforehand, so it relies on them still holding their starting values. A missing
// file is not an error: the result is 0.
TEST(EngineSettings, MissingFileKeepsEveryDefault)
{
    GameFolder folder;
    EXPECT_EQ(LoadEngineConfigDat(), 0);
    EXPECT_EQ(Current(), DEFAULTS);
    // Processor drawing with bilinear scaling, aspect mode 1, DirectShow movies, two render workers.
    EXPECT_EQ(g_useGpu, 0);
    EXPECT_EQ(g_bilinearScaling, 1);
    EXPECT_EQ(g_aspectMode, 1);
    EXPECT_EQ(g_movieUseDirectShow, 1);
    EXPECT_EQ(g_maxWorkerThreads, 2);
    // The fixed Direct3D settings apply only when the file exists.
    EXPECT_EQ(g_textureFormat, 0);
    EXPECT_EQ(g_gpuMagFilter, 0);
    EXPECT_EQ(g_gpuMinFilter, 0);
    EXPECT_FALSE(FixedGpuSettingsApplied());
}

// Writing a file below the name makes ovcfg.dat a folder. Treating that as an empty file would
// turn on the GPU and apply the fixed settings.
TEST(EngineSettings, AFolderNamedOvcfgDatCountsAsMissing)
{
    GameFolder folder;
    folder.Write("ovcfg.dat\\inside", std::string_view("x"));
    EXPECT_EQ(LoadEngineConfigDat(), 0);
    EXPECT_EQ(Current(), DEFAULTS);
    EXPECT_FALSE(FixedGpuSettingsApplied());
}

// An empty file is not the same as a missing one: its words count as zero, and zero has a meaning
// of its own, as in word 8, where it selects GPU drawing.
TEST(EngineSettings, EmptyFileReadsEveryWordAsZero)
{
    GameFolder folder;
    WriteEngineSettings(folder, {});
    EXPECT_EQ(LoadEngineConfigDat(), 0);
    // Word 0 = 0 the command-driven movie back end, SSE and SSE2 off, one worker, word 6 = 0 changes the
    // resolution, word 7 = 0 aspect 1, word 8 = 0 GPU drawing at quality 3.
    Settings expected = {0, 0, 0, 0, 1, 0, 1, 1, 1, 3, 1, 0, 0};
    EXPECT_EQ(Current(), expected);
    EXPECT_TRUE(FixedGpuSettingsApplied());
}

// A short file is padded with zeros, not refused. The five bytes 1, 0, 0, 0, 1 give word 0 = 1
// and, least significant byte first, word 1 = 1. The words after them are zero, so SSE goes off,
// one worker is left and the GPU comes on at quality 3.
TEST(EngineSettings, ShortFilesReadTheirMissingWordsAsZero)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        Settings expected;
    };
    const std::vector<Row> rows = {
        {"three words", EngineSettingsBytes({1, 1, 1}), {1, 1, 1, 0, 1, 0, 1, 1, 1, 3, 1, 0, 0}},
        {"eleven words", EngineSettingsBytes({1, 1, 1, 1, 1, 0, 0, 0, 2, 0, 0}),
         {1, 1, 1, 1, 2, 0, 1, 1, 0, 1, 1, 0, 0}},
        // A cut inside word 1 keeps the bytes that are there.
        {"five bytes", {1, 0, 0, 0, 1}, {1, 1, 0, 0, 1, 0, 1, 1, 1, 3, 1, 0, 0}},
        {"two bytes of word 0", {1, 0}, {1, 0, 0, 0, 1, 0, 1, 1, 1, 3, 1, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the defaults again.
        g_movieUseDirectShow = 1, g_settingWord1 = 1, g_useSseKernels = 1, g_useSse2Kernels = 1;
        g_maxWorkerThreads = 2, g_useDirectDrawModeChange = 0, g_changeDisplayResolution = 1;
        g_aspectMode = 1, g_useGpu = 0, g_gpuQualityLevel = 0, g_bilinearScaling = 1;
        g_titleDoubleClickToScript = 0, g_settingFlag10 = 0;
        GameFolder folder;
        folder.Write("ovcfg.dat", row.bytes);
        EXPECT_EQ(LoadEngineConfigDat(), 0);
        EXPECT_EQ(Current(), row.expected);
        EXPECT_TRUE(FixedGpuSettingsApplied());
    }
}

// Gives the same Settings as a missing file. What tells the two apart is the fixed GPU settings,
// applied here because the file exists.
TEST(EngineSettings, NeutralFileKeepsEveryDefault)
{
    GameFolder folder;
    WriteEngineSettings(folder, NeutralEngineSettingWords());
    EXPECT_EQ(LoadEngineConfigDat(), 0);
    EXPECT_EQ(Current(), DEFAULTS);
    EXPECT_TRUE(FixedGpuSettingsApplied());
}

// Changes one word at a time in an otherwise neutral file, so a side effect on another field
// shows. An empty change means the default stays: word 7 = 2 gives aspect 3, while word 7 = 4 is
// not a known value and keeps aspect 1.
TEST(EngineSettings, EachWordMapsAsTheTableSays)
{
    struct Row {
        int word;
        uint32_t value;
        std::function<void(Settings&)> change;  // from the defaults
    };
    const std::vector<Row> rows = {
        {0, 0, [](Settings& s) { s.movie = 0; }},
        {0, 1, [](Settings&) {}},
        {0, 2, [](Settings&) {}},
        {1, 0, [](Settings& s) { s.word1 = 0; }},
        {1, 7, [](Settings&) {}},
        {2, 0, [](Settings& s) { s.sse = 0; }},
        {2, 2, [](Settings&) {}},
        {3, 0, [](Settings& s) { s.sse2 = 0; }},
        {3, 5, [](Settings&) {}},
        {4, 0, [](Settings& s) { s.workers = 1; }},
        {4, 1, [](Settings&) {}},
        {4, 7, [](Settings&) {}},
        {5, 1, [](Settings& s) { s.directDraw = 1; }},
        {5, 2, [](Settings&) {}},
        {6, 0, [](Settings&) {}},
        {6, 1, [](Settings& s) { s.changeResolution = 0; }},
        {6, 2, [](Settings&) {}},
        {7, 0, [](Settings&) {}},
        {7, 1, [](Settings& s) { s.aspect = 2; }},
        {7, 2, [](Settings& s) { s.aspect = 3; }},
        {7, 3, [](Settings& s) { s.aspect = 0; }},
        {7, 4, [](Settings&) {}},
        {8, 0, [](Settings& s) { s.gpu = 1, s.quality = 3, s.bilinear = 1; }},
        {8, 1, [](Settings& s) { s.gpu = 1, s.quality = 2, s.bilinear = 1; }},
        {8, 2, [](Settings& s) { s.gpu = 0, s.quality = 1, s.bilinear = 1; }},
        {8, 3, [](Settings& s) { s.gpu = 0, s.quality = 0, s.bilinear = 0; }},
        {8, 4, [](Settings&) {}},
        {8, 5, [](Settings&) {}},
        {8, 0xFFFFFFFFu, [](Settings&) {}},
        {9, 1, [](Settings& s) { s.doubleClick = 1; }},
        {9, 2, [](Settings&) {}},
        {10, 1, [](Settings& s) { s.flag10 = 1; }},
        {10, 2, [](Settings&) {}},
        // Words 11 to 31 are not used.
        {11, 1, [](Settings&) {}},
        {31, 0xFFFFFFFFu, [](Settings&) {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "word " << row.word << " = " << row.value);
        g_movieUseDirectShow = 1, g_settingWord1 = 1, g_useSseKernels = 1, g_useSse2Kernels = 1;
        g_maxWorkerThreads = 2, g_useDirectDrawModeChange = 0, g_changeDisplayResolution = 1;
        g_aspectMode = 1, g_useGpu = 0, g_gpuQualityLevel = 0, g_bilinearScaling = 1;
        g_titleDoubleClickToScript = 0, g_settingFlag10 = 0;
        GameFolder folder;
        std::vector<uint32_t> words = NeutralEngineSettingWords();
        // Rows go up to word 31, so the neutral list must hold at least 32 words for this index to
        // be valid.
        words[size_t(row.word)] = row.value;
        WriteEngineSettings(folder, words);
        EXPECT_EQ(LoadEngineConfigDat(), 0);
        Settings expected = DEFAULTS;
        row.change(expected);
        EXPECT_EQ(Current(), expected);
    }
}

// 0x80000001 is negative as a signed int and has a low byte of 1, so a signed upper-bound check,
// or a read of the low byte alone, would wrongly accept it for words 5 to 10.
TEST(EngineSettings, InvalidValuesEverywhereKeepTheDefaults)
{
    GameFolder folder;
    WriteEngineSettings(folder, std::vector<uint32_t>(32, 0x80000001u));
    EXPECT_EQ(LoadEngineConfigDat(), 0);
    EXPECT_EQ(Current(), DEFAULTS);
    EXPECT_TRUE(FixedGpuSettingsApplied());
}

TEST(EngineSettings, WordsPastThe32ndAreNotRead)
{
    GameFolder folder;
    std::vector<uint32_t> words = NeutralEngineSettingWords();
    // Appends zeros behind the neutral words. If they were read over the first ones, word 8 = 0
    // would turn on the GPU and the comparison would fail.
    words.resize(48, 0);
    EXPECT_EQ(LoadEngineConfigDat(), 0);  // before the file exists: nothing changes
    WriteEngineSettings(folder, words);
    EXPECT_EQ(LoadEngineConfigDat(), 0);
    EXPECT_EQ(Current(), DEFAULTS);
}

TEST(EngineSettings, FixedGpuSettingsOverrideEarlierValuesWhenTheFileExists)
{
    GameFolder folder;
    // Each of these ten values differs from what FixedGpuSettingsApplied wants, so one that the
    // load left alone would make the check false.
    g_skipHardwareVertexProcessing = 1, g_use16BitTextures = 1, g_textureFormat = 23;
    g_textureFilterAlt = 1, g_maxTextureSizeSetting[0] = 512, g_maxTextureSizeSetting[1] = 256;
    g_gpuMagFilter = 2, g_gpuMinFilter = 0, g_gpuMipFilter = 255, g_mipmapTileTextures = 1;
    // Word 0 = 3 keeps movie at 1, word 4 = 0 leaves one worker, word 6 = 1 clears
    // changeResolution, word 7 = 3 gives aspect 0, and word 8 = 3 gives processor drawing at
    // quality 0 without bilinear scaling.
    WriteEngineSettings(folder, {3, 1, 0, 0, 0, 1, 1, 3, 3, 1, 1});
    EXPECT_EQ(LoadEngineConfigDat(), 0);
    EXPECT_TRUE(FixedGpuSettingsApplied());
    Settings expected = {1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1};
    EXPECT_EQ(Current(), expected);
}

// The two files have opposite results: the empty one in the base folder turns the GPU on, the
// neutral one in the current folder leaves it off. g_useGpu therefore shows which was read.
TEST(EngineSettings, ReadsFromTheBaseFolderNotTheCurrentFolder)
{
    GameFolder game;
    GameFolder elsewhere(false);
    WriteEngineSettings(game, {});
    elsewhere.Write("ovcfg.dat", EngineSettingsBytes(NeutralEngineSettingWords()));
    ASSERT_EQ(FilesSetCurrentFolder(elsewhere.native), 0);
    EXPECT_EQ(LoadEngineConfigDat(), 0);
    EXPECT_EQ(g_useGpu, 1);  // the empty file of the base folder, not the neutral one here
    EXPECT_EQ(g_gpuQualityLevel, 3);
}
