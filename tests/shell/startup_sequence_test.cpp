// The start-up sequence, traced step by step: the order of the steps, each failure exit with its result,
// the GPU fall-back, the two command-line switches, the output sizes, and the one-time tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "core/config.h"
#include "graphics/display_state.h"
#include "core/errors.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "graphics/gpu_screen.h"
#include "graphics/message_text.h"
#include "platform/fonts.h"
#include "resource/pack_index.h"
#include "script/missing_object_reports.h"
#include "script/project.h"
#include "shell/compiler_link.h"
#include "sound/sound_stream.h"
#include "sound/sound_thread.h"
#include "core/window_record.h"
#include "core/object_tree.h"
#include "shell/root_objects.h"
#include "sound/sound_channel.h"
#include "graphics/blend_tables.h"
#include "script/expr.h"
#include "platform/process.h"
#include "tests/support/bounded_shutdown.h"
#include "tests/support/compiler_layout.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/idle_project.h"
#include "tests/support/startup_trace.h"

namespace {

const char* const ERROR_CAPTION = "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC";  // エラー

std::vector<std::vector<std::string>> g_spawned;
// Stands in as the spawn recorder and keeps each argument list for the tests to compare. The 0 it
// returns is the answer the caller gets for the start of the tool.
int RecordSpawn(const std::vector<std::string>& argv)
{
    g_spawned.push_back(argv);
    return 0;
}

// SetUp lays out a project in a folder of its own, Run takes it through InitApplication, and the
// trace records the steps passed. Through trace_.forced a test replaces a step's result, and
// through trace_.actions it runs code at that step; both must be set before Run.
class StartupSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed desktop keeps the monitor size that start-up reads independent of the machine.
        HeadlessSetDesktop(1280, 720, 32);
        // Writes the configuration as it stands now; a test that changes config_ afterwards has to
        // write it again before Run.
        WriteProjectConfig(folder_, config_);
        // The development layout: start-up runs the stand-in compiler, which hands nothing over and
        // leaves the program's folder as the project folder, so the loose files run.
        WriteIdleProject(folder_, false);
        InstallStandInCompiler(folder_, {});
        InitProgramPathsFrom(folder_.native + "orvane");
        ProcessSetSpawnRecorder(RecordSpawn);
    }
    void TearDown() override
    {
        // The engine's threads must stop while the trace, the folder and the platform still exist;
        // the members are destroyed only after TearDown. The recorder goes last, so it is still in
        // place during shutdown.
        ShutdownEngineWithin();
        ProcessSetSpawnRecorder(nullptr);
    }
    int Run(std::vector<std::string> args = {})
    {
        // The program's name goes in before the pointers are taken, as an insertion may move the
        // strings. args is held by value, so they stay valid until InitApplication returns.
        args.insert(args.begin(), "orvane");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return InitApplication(int(args.size()), argv.data());
    }
    // Windows the engine made, less the dialogs' own.
    size_t EngineWindows() const
    {
        size_t n = 0;
        // The engine registers its windows under the instance name, which tells them apart from
        // those of the dialogs.
        for (const HeadlessWindowInfo& w : HeadlessWindows())
            if (w.className == g_instanceName) n++;
        return n;
    }
    HeadlessPlatform platform_;
    GameFolder folder_;
    ProjectConfigFile config_;
    StartupTrace trace_;
};

// The children of the sound tree's root with their names.
ObjectNode* SoundRootChild(const char* name)
{
    // Looks at direct children only, and returns null when none has the name. While the engine's
    // threads run, the caller should hold g_engineLock, as the first test does.
    for (ObjectNode* n = g_treeRoots[TREE_SOUNDS]->firstChild; n; n = n->nextSibling)
        if (std::string(n->name) == name) return n;
    return nullptr;
}

TEST_F(StartupSequenceTest, StepsRunInTheirOrder)
{
    // Forces a working sound device, so that sound stays enabled and the ROOT node is made on any
    // machine.
    trace_.forced["InitDirectSound"] = 1;
    folder_.Write("info.txt", std::string("old report"));
    ASSERT_EQ(Run(), 0);
    EXPECT_TRUE(folder_.Exists("info.txt")) << "processor drawing keeps it";
    std::vector<std::string> expected = {
        "CopyCommandLineArgs", "LoadEngineConfigDat", "SelectSpanKernels", "QuerySystemMetrics",
        "InitUnscrambleTables", "BuildPackIndex", "RunScriptCompiler", "InitEngineTables",
        "ProbeWorkingDirWritable", "AllocWindowRecords", "LoadProjectConfig", "ReallocScreenBuffer",
        "CreateEngineWindow", "InitTimerResolution", "CreateMenuPopupWindow", "CreateRootObjects",
        "InitDirectSound", "BootScripts"};
    // The number of workers depends on the machine's processors, so it is read after the run
    // instead of being written into the list.
    for (int i = 0; i < g_workerThreadCount; i++) expected.push_back("RenderWorkerThreadMain");
    expected.push_back("AllocCommandQueueTexts");
    expected.push_back("SoundThreadMain");
    expected.push_back("CreateRootSoundNode");
    // The whole list is compared, so an extra, missing or displaced step fails the test.
    EXPECT_EQ(trace_.steps, expected);

    EXPECT_EQ(g_soundEnabled, 1);
    // 0 means the thread is running, and shutdown turns it into 1. The engine thread's -1 shows
    // that it was not started with this configuration.
    EXPECT_EQ(g_soundThreadState, 0);
    EXPECT_EQ(g_engineThreadState, -1);
    EXPECT_EQ(EngineWindows(), 1u);
    EXPECT_EQ(g_windowSlotState[0], 1);
    EXPECT_STREQ(g_projectFolder, g_baseFolder);
    EXPECT_EQ(g_quitRequested, 0);
    EXPECT_EQ(g_engineTablesReady, 1);
    EXPECT_EQ(g_reportMissingObject[0], 1);
    // The first and last entries stand for the whole array, so a fill that stopped one short would
    // show.
    EXPECT_EQ(g_reportMissingObject[MISSING_OBJECT_KINDS - 1], 1);
    EXPECT_EQ(g_directXVersion, 9);

    // "ROOT" right under the sound tree's root, sorted last, a WAV channel named " ".
    std::lock_guard<std::mutex> lock(g_engineLock);
    ObjectNode* root = SoundRootChild("ROOT");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->sortKey, 999999999);
    EXPECT_EQ(root->isFolder, 0);
    EXPECT_EQ(root->nameHash, NodeNameHash("ROOT", 4, 0));
    EXPECT_EQ(g_treeRoots[TREE_SOUNDS]->lastChild, root);
    SoundChannel* channel = static_cast<SoundChannel*>(root->payload);
    ASSERT_NE(channel, nullptr);
    EXPECT_STREQ(channel->fileName, " ");
    EXPECT_EQ(channel->format, 2);
}

// Sound off in the project configuration (0), or on with no sound device (1): no "ROOT" node, but the
// sound thread still runs, and shutdown waits for it.
class StartupNoSoundTest : public StartupSequenceTest, public ::testing::WithParamInterface<int> {};

TEST_P(StartupNoSoundTest, TheSoundThreadStillRuns)
{
    // With 0 the configuration itself turns sound off and InitDirectSound is not reached; with 1
    // the step runs and the forced 0 below reports no device.
    config_.sound = uint32_t(GetParam());
    // SetUp has already written the file with the old value, so it is written again.
    WriteProjectConfig(folder_, config_);
    trace_.forced["InitDirectSound"] = 0;
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(trace_.Reached("InitDirectSound"), GetParam() == 1);
    EXPECT_FALSE(trace_.Reached("CreateRootSoundNode"));
    EXPECT_EQ(g_soundEnabled, 0);
    EXPECT_EQ(SoundRootChild("ROOT"), nullptr);
    EXPECT_EQ(g_soundThreadState, 0);
    // Called here so that the state after shutdown can be checked; TearDown then calls it once
    // more.
    ShutdownEngineWithin();
    EXPECT_EQ(g_soundThreadState, 1);
}

INSTANTIATE_TEST_SUITE_P(SoundOffOrNoDevice, StartupNoSoundTest, ::testing::Values(0, 1));

// One forced step result and what start-up must make of it. The result of InitApplication need not
// equal the forced one: RunScriptCompiler's 1 becomes -1, and BootScripts ends in 1 whether it
// gave 1 or -1.
struct FailureCase {
    const char* step;
    int forced;
    int expected;
    // True for CreateEngineWindow as well: its result is forced to -1, yet one window is counted
    // afterwards.
    bool windowMade;
    // Covers both the request and its posting; in this table only a failed BootScripts sets them.
    bool quit;
};

const FailureCase FAILURE_CASES[] = {
    {"InitUnscrambleTables", -1, -1, false, false},
    {"BuildPackIndex", -1, -1, false, false},
    {"RunScriptCompiler", 1, -1, false, false},
    {"AllocWindowRecords", -1, -1, false, false},
    {"LoadProjectConfig", -1, -1, false, false},
    {"CreateEngineWindow", -1, -1, true, false},
    {"BootScripts", 1, 1, true, true},
    {"BootScripts", -1, 1, true, true},
};

class StartupFailureTest : public StartupSequenceTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartupFailureTest, EndsStartUpAtTheFailingStep)
{
    const FailureCase& c = GetParam();
    // Replaces the whole map, so no other step is forced.
    trace_.forced = {{c.step, c.forced}};
    EXPECT_EQ(Run(), c.expected);
    ASSERT_FALSE(trace_.steps.empty());
    // The failing step being the last one recorded proves that nothing traced ran after it.
    EXPECT_EQ(trace_.steps.back(), c.step);
    EXPECT_FALSE(trace_.Reached("SoundThreadMain"));
    EXPECT_EQ(EngineWindows(), c.windowMade ? 1u : 0u);
    EXPECT_EQ(g_quitRequested, c.quit ? 1 : 0);
    EXPECT_EQ(g_quitPosted, c.quit ? 1 : 0);
    // Of these steps only this one has its message checked: one box, with the fixed error caption.
    if (std::string(c.step) == "CreateEngineWindow") {
        std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, ERROR_CAPTION);
        EXPECT_EQ(boxes[0].rawText, "ウィンドウが生成できませんでした。");
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, StartupFailureTest, ::testing::ValuesIn(FAILURE_CASES),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             // The sign goes into the name because BootScripts occurs twice and
                             // test names must be unique. It is spelled out since a minus is not
                             // allowed there: BootScriptsMinus1 and BootScriptsPlus1.
                             return std::string(info.param.step) + (info.param.forced < 0 ? "Minus1" : "Plus1");
                         });

TEST_F(StartupSequenceTest, OldSystemCodeEndsStartUp)
{
    // Set from within the step because QuerySystemMetrics writes this variable itself, so a value
    // set before Run would be lost.
    trace_.actions["QuerySystemMetrics"] = [] { g_osVersionCode = 13; };
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(trace_.steps.back(), "QuerySystemMetrics");
    std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, ERROR_CAPTION);
    EXPECT_EQ(boxes[0].rawText, "Windows95/NT3.5/NT4 では起動できません。");
}

// No memory for the message text: 100010 (fatal) and start-up ends before any window is made. The
// development layout's first attempt is the one made while the compiler runs.
TEST_F(StartupSequenceTest, NoMessageTextEndsStartUp)
{
    g_errorTextCount = 0;  // the built-in texts
    SetMessageTextFailureHook([] { return 1; });
    const int result = Run();
    // Removed before the checks, so the last one calls InitEngineTables with the hook gone. Its -1
    // is then the remembered answer and not a new failure.
    SetMessageTextFailureHook(nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(trace_.Reached("AllocWindowRecords"));
    EXPECT_EQ(EngineWindows(), 0u);
    EXPECT_EQ(g_quitRequested, 1);
    EXPECT_STREQ(g_errorMessageText, "メモリ不足です。");
    EXPECT_EQ(InitEngineTables(), -1) << "a second call answers as the first";
}

// Counts the boxes with exactly the fall-back message, so reports from the device itself do not
// disturb the result.
int FallBackBoxes()
{
    int n = 0;
    for (const HeadlessDialogRecord& d : HeadlessDialogs())
        if (d.rawText == "GPU描画が出来ませんでした。CPU描画に移行します。") n++;
    return n;
}

// GPU drawing configured but impossible: processor drawing with a message, and start-up completes.
TEST_F(StartupSequenceTest, GpuFallBackToProcessorDrawing)
{
    GpuInstallDriver(GpuNoDeviceDriver());
    // The values are planted once the configuration step is reached, and each is the opposite of
    // what the fall-back must leave: 1 becomes 0, 2 becomes 0 and 0 becomes 1.
    trace_.actions["LoadEngineConfigDat"] = [] {
        g_useGpu = 1;
        g_gpuQualityLevel = 2;
        g_bilinearScaling = 0;
    };
    folder_.Write("info.txt", std::string("old report"));
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(trace_.Reached("ProbeSystemInfo"));
    EXPECT_FALSE(folder_.Exists("info.txt")) << "GPU drawing configured: the probe deletes it";
    // With GPU drawing configured, InitDirect3D comes after all other traced steps, so the
    // fall-back happens when the rest of start-up is done.
    EXPECT_EQ(trace_.steps.back(), "InitDirect3D");
    EXPECT_EQ(g_useGpu, 0);
    EXPECT_EQ(g_gpuQualityLevel, 0);
    EXPECT_EQ(g_bilinearScaling, 1);
    EXPECT_EQ(g_quitRequested, 0);
    // The device's own report may come before it; start-up's message is the last box.
    std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().kind, HEADLESS_MESSAGE_BOX);
    // Passes for a box without a caption as well as for one whose caption is empty.
    EXPECT_FALSE(boxes.back().hasCaption && !boxes.back().caption.empty());
    EXPECT_EQ(boxes.back().rawText, "GPU描画が出来ませんでした。CPU描画に移行します。");
    EXPECT_EQ(FallBackBoxes(), 1);
}

TEST_F(StartupSequenceTest, GpuFatalFailureRequestsTheQuit)
{
    trace_.actions["LoadEngineConfigDat"] = [] { g_useGpu = 1; };
    // A result of -1 is fatal, unlike the missing device above: start-up fails and requests the
    // quit without the fall-back message, though the drawing settings are still reset to processor
    // drawing.
    trace_.forced["InitDirect3D"] = -1;
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(g_useGpu, 0);
    EXPECT_EQ(g_bilinearScaling, 1);
    EXPECT_EQ(g_quitRequested, 1);
    EXPECT_EQ(FallBackBoxes(), 0);
}

class StartupSettingsSwitchTest : public StartupSequenceTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartupSettingsSwitchTest, StartsTheToolAndOpensNoWindow)
{
    // 2 sets a run ended by a switch apart from success, 0, and from the failures, -1 and 1.
    EXPECT_EQ(Run({GetParam()}), 2);
    ASSERT_EQ(g_spawned.size(), 1u);
    // The tool gets its switch in lower case, however the user typed it.
    EXPECT_EQ(g_spawned[0], (std::vector<std::string>{"./velmorin", "/ovcfg"}));
    // The switch is handled before the packs are indexed, so it needs no usable game data.
    EXPECT_FALSE(trace_.Reached("BuildPackIndex"));
    EXPECT_EQ(EngineWindows(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AnyCase, StartupSettingsSwitchTest, ::testing::Values("/ovcfg", "/OVCFG", "/OvCfg"));

TEST_F(StartupSequenceTest, InfoSwitchShowsTheLicenceNoticesAndQuits)
{
    EXPECT_EQ(Run({"/INFO"}), 2);
    EXPECT_STREQ(g_errorDialogTitle, "License Information");
    // The notices go through the error dialog, and the quit is requested although nothing failed.
    EXPECT_EQ(g_quitRequested, 1);
    EXPECT_FALSE(trace_.Reached("BuildPackIndex"));
    EXPECT_EQ(EngineWindows(), 0u);
    std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, HEADLESS_ERROR_DIALOG);
    EXPECT_EQ(dialogs[0].caption, "License Information");
    EXPECT_TRUE(g_spawned.empty());
}

// Any other first argument is the scripts' to read.
TEST_F(StartupSequenceTest, OtherArgumentsStartNormally)
{
    // One letter more than the switch: the argument has to match as a whole, not just at its
    // beginning.
    EXPECT_EQ(Run({"/ovcfgx"}), 0);
    EXPECT_TRUE(g_spawned.empty());
    EXPECT_EQ(EngineWindows(), 1u);
}

// The start time is the local time, in the record's own field order.
TEST_F(StartupSequenceTest, StampsTheLocalStartTime)
{
    // Set before Run because the stamp is taken during start-up. The assertion catches a time
    // string that was not accepted.
    ASSERT_EQ(HeadlessSetLocalTime("2026-12-20 13:45:07.250"), 0);
    ASSERT_EQ(Run(), 0);
    const LocalTime& t = g_startTime;
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.month, 12);
    // Days count from Sunday as 0, and 20 December 2026 is a Sunday.
    EXPECT_EQ(t.dayOfWeek, 0);
    EXPECT_EQ(t.day, 20);
    EXPECT_EQ(t.hour, 13);
    EXPECT_EQ(t.minute, 45);
    EXPECT_EQ(t.second, 7);
    EXPECT_EQ(t.milliseconds, 250);
}

// The game's size from the configuration and the output size expected for it on the 1280 x 720
// desktop.
struct SizeCase {
    uint32_t width, height;
    int32_t scaledWidth, scaledHeight;
};

// The limits are inclusive: 1280 x 720 still fits. One pixel too many in either direction is
// enough, as 1281 x 600 and 800 x 721 show, and the result is then 640 x 360 whatever the game's
// proportions.
const SizeCase SIZE_CASES[] = {
    {800, 600, 800, 600},
    {1280, 720, 1280, 720},
    {1281, 600, 640, 360},
    {800, 721, 640, 360},
    {2000, 1500, 640, 360},
};

class StartupOutputSizeTest : public ::testing::TestWithParam<SizeCase> {};

// On a 1280 x 720 desktop a game that does not fit is shown at half the monitor's size.
TEST_P(StartupOutputSizeTest, ScaledToHalfTheMonitorWhenTheGameDoesNotFit)
{
    const SizeCase& c = GetParam();
    HeadlessPlatform platform;
    // Must come before InitApplication, which reads the monitor's size while it starts.
    HeadlessSetDesktop(1280, 720, 32);
    GameFolder folder;
    ProjectConfigFile config;
    config.width = c.width;
    config.height = c.height;
    WriteProjectConfig(folder, config);
    WriteIdleProject(folder);
    InitProgramPathsFrom(folder.native + "orvane");
    std::vector<char*> argv = {const_cast<char*>("orvane"), nullptr};
    ASSERT_EQ(InitApplication(1, argv.data()), 0);
    // The game's own size is kept unchanged; only g_scaledSize carries the reduction.
    EXPECT_EQ(g_displaySize[0], int32_t(c.width));
    EXPECT_EQ(g_displaySize[1], int32_t(c.height));
    EXPECT_EQ(g_scaledSize[0], c.scaledWidth);
    EXPECT_EQ(g_scaledSize[1], c.scaledHeight);
    EXPECT_EQ(g_displayBpp, 32);
    // Shuts down while the folder and the platform, both locals of this test, still exist.
    ShutdownEngineWithin();
}

INSTANTIATE_TEST_SUITE_P(Sizes, StartupOutputSizeTest, ::testing::ValuesIn(SIZE_CASES),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             // Names each case by its game size, such as 1281x600.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(StartupEngineTablesTest, BuiltOncePerProcess)
{
    InitEngineTables();
    EXPECT_EQ(g_engineTablesReady, 1);
    // A few entries of the arithmetic tables the blends read: trunc((j - 255) * a / 255) and / 256.
    EXPECT_EQ(g_mulDiv255[256 * MUL_DIV_COLUMNS + 0], -256);
    // j = 0 and a = 128 give trunc(-255 * 128 / 255) = -128.
    EXPECT_EQ(g_mulDiv255[128 * MUL_DIV_COLUMNS + 0], -128);
    EXPECT_EQ(g_mulDiv256[255 * MUL_DIV_COLUMNS + 511], 255);
    // j = 510 and a = 255 give 255 * 255 / 256 = 254.004, cut to 254; the entry before it has 256
    // * 255 / 256 = 255 exactly.
    EXPECT_EQ(g_mulDiv256[255 * MUL_DIV_COLUMNS + 510], 254);
    // Here the second index is the plain factor without the shift by 255: 200 * 255 / 255 = 200.
    EXPECT_EQ(g_mulDiv255Bytes[200 * 256 + 255], 200);
    EXPECT_NE(g_blendSpansOpaque[0], nullptr);
    EXPECT_TRUE(std::any_of(std::begin(g_exprOpcodes), std::end(g_exprOpcodes), [](ExprOpcodeHandler h) { return h != nullptr; }));
    EXPECT_EQ(g_reportMissingObject[5], 1);
    // The cleared flag serves as a marker: the first call left it at 1, so a second call that
    // built the tables again would set it back.
    g_reportMissingObject[5] = 0;
    InitEngineTables();
    EXPECT_EQ(g_reportMissingObject[5], 0);
    // The font list opened fontconfig, which no platform shutdown closes here.
    FontsClose();
}

}  // namespace
