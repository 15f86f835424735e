// The demo game booted in this process on the headless platform, its frames run as the main loop runs
// them. Once the scene has been presented, the sepia filter is applied to the background and the star is
// blended onto the striped tile, on the live layers between two frames. That is the thread that runs the
// frames, where the image-operation command calls them too; no lock guards the layers, which belong to
// that thread (the render workers only work inside a frame's composition). The next presented frame
// shows the scene of tests/support/demo_scene.h with those two pictures replaced by references worked
// out here from the formulas.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/object_tree.h"
#include "core/window_record.h"
#include "graphics/layer_ops.h"
#include "graphics/pixel_filters.h"
#include "platform/files.h"
#include "shell/frame.h"
#include "shell/process_shell.h"
#include "tests/graphics/layer_ops_reference.h"
#include "tests/graphics/pixel_filter_reference.h"
#include "tests/support/bounded_shutdown.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_project.h"
#include "tests/support/demo_scene.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_pictures.h"
#include "tests/support/headless.h"
#include "tests/support/watchdog.h"

namespace {

namespace fs = std::filesystem;

// Where the star is placed on the tile: partly past its right and bottom edges.
constexpr int32_t STAR_ON_TILE_X = 30, STAR_ON_TILE_Y = 20;

// The background after the sepia filter over the whole picture (the alpha flag stays).
void SepiaReference(LayerRecord* background)
{
    const size_t bytes = size_t(background->width) * size_t(background->height) * 4;
    ref::Image image{background->width, background->height, {}};
    image.px.assign(background->pixels.get(), background->pixels.get() + bytes);
    const ref::Image sepia = ref::Sepia(image, {0, 0, image.w - 1, image.h - 1});
    std::memcpy(background->pixels.get(), sepia.px.data(), bytes);
}

// The tile after the star is placed over it at 256: the over family without a weight, and the tile now
// drawn by its alpha.
void BlendReference(LayerRecord* tile, const LayerRecord& star)
{
    for (int y = 0; y < tile->height; y++)
        for (int x = 0; x < tile->width; x++) {
            const int sx = x - STAR_ON_TILE_X, sy = y - STAR_ON_TILE_Y;
            if (sx < 0 || sy < 0 || sx >= star.width || sy >= star.height) continue;
            uint8_t* d = tile->pixels.get() + (size_t(y) * size_t(tile->width) + size_t(x)) * 4;
            uint32_t dp, sp;
            std::memcpy(&dp, d, 4);
            std::memcpy(&sp, PictureBytes(star, sx, sy), 4);
            const uint32_t out = OverReference(dp, sp, false, 0, false, 0);
            std::memcpy(d, &out, 4);
        }
    tile->hasAlpha = 1;
}

ObjectNode* Layer(const std::string& path, int32_t mode)
{
    return FindNodeByPath(g_treeRoots[TREE_LAYERS], ("W0/" + path).c_str(), mode);
}
LayerRecord* RecordOf(ObjectNode* node) { return node ? static_cast<LayerRecord*>(node->payload) : nullptr; }

SceneColour FrameAt(const HeadlessFrame& frame, int x, int y)
{
    const uint8_t* p = frame.pixels.data() + (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

class DemoImageOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(ORVANE_DEMO_GAME))
            fs::copy(entry.path(), fs::path(folder_.native) / entry.path().filename(), fs::copy_options::recursive);
        // The loader runs a platform of its own, so the pictures are decoded before the engine's starts.
        ASSERT_EQ(LoadDemoScenePictures(folder_, &pictures_), "");
        platform_ = std::make_unique<HeadlessPlatform>();
        UseOwnInstanceNamespace("demo-ops");
    }
    void TearDown() override
    {
        if (booted_) ShutdownEngineWithin();
        platform_.reset();
    }

    // Boots the demo from its folder as the program's entry does.
    int Boot()
    {
        InitProgramPathsFrom(folder_.native + "orvane");
        FilesSetCurrentFolder(g_baseFolderNative);
        std::string program = "orvane";
        char* argv[] = {program.data(), nullptr};
        booted_ = true;
        return InitApplication(1, argv);
    }
    // One turn of the main loop: input, the frame, the events.
    static void Turn()
    {
        PollInputDevices();
        EXPECT_EQ(RunFrame(), 0);
        PumpMainLoop();
    }
    static HeadlessFrame MainFrame() { return HeadlessLastFrame(g_windowRecords[0]->hwnd); }
    static int SpriteX() { return int(RecordOf(Layer(DEMO_SPRITE.path, 0))->x); }
    // The message text layer as the frame drew it: the characters typed so far are the message tests'
    // concern, not this test's.
    void TakeLiveText()
    {
        const LayerRecord* text = RecordOf(Layer(DEMO_GROUP_TEXT.path, 0));
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->width, DEMO_GROUP_TEXT.width);
        ASSERT_EQ(text->height, DEMO_GROUP_TEXT.height);
        pictures_.text.assign(text->pixels.get(), text->pixels.get() + pictures_.text.size());
    }

    GameFolder folder_{false};
    DemoScenePictures pictures_;
    std::unique_ptr<HeadlessPlatform> platform_;
    bool booted_ = false;
};

TEST_F(DemoImageOpsTest, SepiaAndABlendOnTheLiveLayersShowInTheNextFrame)
{
    Watchdog watchdog("the demo's start-up and frames");
    ASSERT_EQ(Boot(), 0);
    PumpMainLoop();
    for (int turn = 0; turn < 20 && MainFrame().presentCount < 3; turn++) Turn();
    const HeadlessFrame before = MainFrame();
    ASSERT_GE(before.presentCount, 3);
    ASSERT_EQ(before.width, DEMO_WIDTH);
    ASSERT_EQ(before.height, DEMO_HEIGHT);
    TakeLiveText();
    EXPECT_EQ(DemoSceneDifferences(pictures_, SpriteX(), [&](int x, int y) { return FrameAt(before, x, y); }), "")
        << "the scene before the operations";

    // Sepia over the whole background without an output layer (it marks the layer itself), and the star
    // blended onto the tile, which the command marks before the blend.
    ObjectNode* background = Layer(DEMO_BACKGROUND.path, 0);
    ObjectNode* star = Layer(DEMO_GROUP_STAR.path, 0);
    ObjectNode* tile = Layer(DEMO_GROUP_TILE.path, 0);
    ASSERT_NE(RecordOf(background), nullptr);
    ASSERT_NE(RecordOf(star), nullptr);
    ASSERT_NE(RecordOf(tile), nullptr);
    EXPECT_EQ(ApplyPixelFilter(FILTER_SEPIA, background, nullptr, 0, 0, DEMO_WIDTH - 1, DEMO_HEIGHT - 1, 0, 0, 0), 0);
    MarkLayerDirty(tile);
    EXPECT_EQ(BlendLayerOnto(star, tile, STAR_ON_TILE_X, STAR_ON_TILE_Y), 0);

    PollInputDevices();
    ASSERT_EQ(RunFrame(), 0);
    const HeadlessFrame after = MainFrame();
    EXPECT_EQ(after.presentCount, before.presentCount + 1);
    SepiaReference(&pictures_.background);
    BlendReference(&pictures_.tile, pictures_.star);
    TakeLiveText();
    EXPECT_EQ(DemoSceneDifferences(pictures_, SpriteX(), [&](int x, int y) { return FrameAt(after, x, y); }), "")
        << "the scene with the sepia background and the star on the tile";
}

}  // namespace
