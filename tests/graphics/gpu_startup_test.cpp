// GPU drawing chosen in the engine settings, through the real start-up: without a device the two boxes
// come in order and the game is drawn on the processor; a device refused by its check gives its own box
// first; a working device draws the redrawn root layer and is released at shutdown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "shell/engine_window.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "graphics/gpu_screen.h"
#include "tests/support/bounded_shutdown.h"
#include "tests/support/config_writers.h"
#include "tests/support/fake_gpu.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/idle_project.h"

namespace {

const char* const FALL_BACK = "GPU描画が出来ませんでした。CPU描画に移行します。";

class GpuStartupTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ShutdownEngineWithin();
        GpuInstallDriver(nullptr);
    }
    // Starts the engine with drawing method `method` (0: GPU level 3, 1: GPU level 2).
    int Start(uint32_t method)
    {
        HeadlessSetDesktop(1280, 720, 32);
        std::vector<uint32_t> words = NeutralEngineSettingWords();
        words[8] = method;
        WriteEngineSettings(folder_, words);
        WriteProjectConfig(folder_, config_);
        WriteIdleProject(folder_);
        InitProgramPathsFrom(folder_.native + "orvane");
        std::string program = "orvane";
        char* argv[] = {program.data(), nullptr};
        return InitApplication(1, argv);
    }
    void ExpectProcessorDrawing()
    {
        EXPECT_EQ(g_useGpu, 0);
        EXPECT_EQ(g_gpuQualityLevel, 0);
        EXPECT_EQ(g_bilinearScaling, 1);
        EXPECT_EQ(g_quitRequested, 0);
    }
    HeadlessPlatform platform_;
    GameFolder folder_;
    ProjectConfigFile config_;
};

TEST_F(GpuStartupTest, WithoutADeviceBothBoxesComeInOrder)
{
    GpuInstallDriver(GpuNoDeviceDriver());
    EXPECT_EQ(Start(0), 0);
    ExpectProcessorDrawing();
    std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(boxes[0].hasCaption);
    EXPECT_EQ(boxes[0].rawText, "[DX]オブジェクトを生成できませんでした。");
    EXPECT_TRUE(boxes[1].hasCaption);
    EXPECT_EQ(boxes[1].caption, "");
    EXPECT_EQ(boxes[1].rawText, FALL_BACK);
}

TEST_F(GpuStartupTest, ADeviceWithoutPixelShader2GivesItsBoxFirst)
{
    FakeGpuScope fake;
    fake.gpu.caps.pixelShaderVersion = 0xFFFF0104u;
    EXPECT_EQ(Start(1), 0);
    ExpectProcessorDrawing();
    std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "\xE7\x92\xB0\xE5\xA2\x83\xE3\x83\x81\xE3\x82\xA7\xE3\x83\x83\xE3\x82\xAF");  // 環境チェック
    EXPECT_EQ(boxes[1].rawText, FALL_BACK);
}

TEST_F(GpuStartupTest, AWorkingDeviceDrawsTheRedrawnRootAndIsReleasedAtShutdown)
{
    FakeGpuScope fake;
    ASSERT_EQ(Start(0), 0);
    EXPECT_TRUE(HeadlessDialogs().empty());
    EXPECT_EQ(g_useGpu, 1);
    EXPECT_EQ(g_gpuQualityLevel, 3);
    ASSERT_NE(g_d3dDevice, 0u);
    EXPECT_TRUE(fake.gpu.Called("createEffect"));
    RedrawWindowLayer(g_windowRecords[0]);
    ASSERT_EQ(fake.gpu.draws.size(), 1u);
    EXPECT_TRUE(fake.gpu.Called("createTexture 1024 1024"));  // an 800 x 600 game
    ShutdownEngineWithin();
    EXPECT_EQ(fake.gpu.Live("device"), 0);
    EXPECT_EQ(fake.gpu.Live("context"), 0);
}

}  // namespace
