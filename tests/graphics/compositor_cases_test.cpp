// The compositor's rules one at a time: occlusion, clearing, nested groups, masks, clamping and the
// source offset of a clipped child, and when a window is not composed and when it is composed whole.
#include <cstring>
#include <utility>
#include <string>

#include "graphics/blend_tables.h"
#include "graphics/compositor.h"
#include "graphics/presentation.h"
#include "tests/graphics/compositor_test_support.h"

namespace {

constexpr uint32_t SENTINEL = 0xDEADBEEFu;
constexpr uint32_t BLUE = 0xFF0000FFu;
constexpr uint32_t RED = 0xFFFF0000u;

struct CompositorCases : LayerWorld {
    void SetUp() override
    {
        LayerWorld::SetUp();
        // The first composition covers the whole new canvas; start each case from a presented frame.
        ASSERT_EQ(ComposeWindowLayers(g_windowRecords[0]), 0);
        ResetLayerDirtyRects(g_treeRoots[TREE_LAYERS]->firstChild);
    }
    static int Compose() { return ComposeWindowLayers(g_windowRecords[0]); }
    static void Reset() { ResetLayerDirtyRects(g_treeRoots[TREE_LAYERS]->firstChild); }
};

// Below the cover lies a child whose mask has the wrong size: drawing it would stop the run with 100310.
// Whether that report comes shows whether the cover hid it.
TEST_F(CompositorCases, OnlyAPlainCoveringChildHidesWhatLiesBelow)
{
    struct Row {
        const char* what;
        void (*change)(LayerRecord* cover);
        bool hides;
    } rows[] = {
        {"plain copy", [](LayerRecord*) {}, true},
        {"opacity above 256 counts as 256", [](LayerRecord* c) { c->opacity = 300; }, true},
        {"a mode past the last is drawn normally", [](LayerRecord* c) { c->blendMode = 40; }, true},
        {"a mask name with the mask inactive", [](LayerRecord* c) { std::strcpy(c->maskName.get(), "none"); }, true},
        {"opacity 255", [](LayerRecord* c) { c->opacity = 255; }, false},
        {"another mode", [](LayerRecord* c) { c->blendMode = BLEND_ADD; }, false},
        {"alpha", [](LayerRecord* c) { c->hasAlpha = 1; }, false},
        {"hidden", [](LayerRecord* c) { c->visible = 0; }, false},
        {"an active mask name", [](LayerRecord* c) {
             std::strcpy(c->maskName.get(), "none");
             c->maskProgress = 255;
         }, false},
        {"one column short", [](LayerRecord* c) { c->x = 11; }, false},
        {"no image", [](LayerRecord* c) { c->pixels.reset(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearReports();
        FreeLayerChildren(W0());
        LayerRecord* low = Rec(AddImage("W0/low", 8, 8, 12, 12, 1));
        Rec(AddImage("W0/wrongmask", 4, 4, 0, 0, 0))->visible = 0;
        std::strcpy(low->maskName.get(), "wrongmask");
        low->maskProgress = 100;
        ObjectNode* coverNode = AddImage("W0/cover", 30, 30, 10, 10, 2);
        LayerRecord* cover = Rec(coverNode);
        Fill(cover, BLUE);
        row.change(cover);
        Reset();
        MarkLayerDirty(coverNode);  // dirty (10, 10)-(39, 39), whatever the change did to x
        Rec(W0())->dirtyRect = {10, 10, 39, 39};
        int result = Compose();
        EXPECT_EQ(result == 0, row.hides) << g_errorMessageText;
        EXPECT_EQ(std::string(g_errorMessageText).find("marker 100310") != std::string::npos, !row.hides);
    }
}

TEST_F(CompositorCases, AnOccludedAreaIsNotClearedAndAnOpenOneIs)
{
    LayerRecord* canvas = Rec(W0());
    ObjectNode* cover = AddImage("W0/cover", 64, 48, 0, 0, 2);
    Fill(Rec(cover), BLUE);
    ObjectNode* small = AddImage("W0/small", 4, 4, 20, 20, 1);
    Fill(Rec(small), RED);

    // The cover hides the dirty area: it is drawn over the sentinels directly, nothing else is touched.
    Fill(canvas, SENTINEL);
    Rec(W0())->dirtyRect = {5, 6, 9, 7};
    Rec(W0())->dirtyRectValid = 1;
    ASSERT_EQ(Compose(), 0);
    for (int32_t y = 0; y < 48; y++)
        for (int32_t x = 0; x < 64; x++) {
            bool inside = x >= 5 && x <= 9 && y >= 6 && y <= 7;
            ASSERT_EQ(PixelAt(canvas, x, y), inside ? BLUE : SENTINEL) << x << ", " << y;
        }

    // Without a cover the dirty area is cleared to transparent black before the children are drawn.
    Reset();
    Rec(cover)->visible = 0;
    Fill(canvas, SENTINEL);
    Rec(W0())->dirtyRect = {18, 18, 25, 25};
    Rec(W0())->dirtyRectValid = 1;
    ASSERT_EQ(Compose(), 0);
    EXPECT_EQ(PixelAt(canvas, 18, 18), 0u);
    EXPECT_EQ(PixelAt(canvas, 20, 20), RED);
    EXPECT_EQ(PixelAt(canvas, 23, 23), RED);
    EXPECT_EQ(PixelAt(canvas, 25, 24), 0u);
    EXPECT_EQ(PixelAt(canvas, 17, 18), SENTINEL);
    EXPECT_EQ(PixelAt(canvas, 26, 18), SENTINEL);
    EXPECT_EQ(Rec(W0())->hasAlpha, 1);  // a window's root carries alpha
}

TEST_F(CompositorCases, AGroupIsDrawnAsAnOpaqueImage)
{
    ObjectNode* back = AddImage("W0/back", 64, 48, 0, 0, 0);
    Fill(Rec(back), RED);
    ObjectNode* group = AddGroup("W0/g", 10, 10, 5, 5, 1);
    Rec(group)->hasAlpha = 1;
    MarkLayerDirty(back);
    ASSERT_EQ(Compose(), 0);
    EXPECT_EQ(Rec(group)->hasAlpha, 0);
    EXPECT_EQ(PixelAt(Rec(W0()), 4, 4), RED);
    EXPECT_EQ(PixelAt(Rec(W0()), 5, 5), 0u);   // its transparent black covers the layer below
    EXPECT_EQ(PixelAt(Rec(W0()), 14, 14), 0u);
    EXPECT_EQ(PixelAt(Rec(W0()), 15, 15), RED);
}

TEST_F(CompositorCases, MasksThatNameNothingAreInactiveOrHaveAnotherSize)
{
    struct Row {
        const char* what;
        const char* mask;
        int16_t progress;
        uint32_t drawn;  // at (0, 0), where the mask is black (weight 0 for a hard edge)
        bool error;
    } rows[] = {
        {"a name that names no layer: no mask", "nothing", 100, BLUE, false},
        {"a missing name: no mask", "", 0, BLUE, false},
        {"progress 0: not drawn", "m", 0, 0u, false},
        {"progress 256: drawn without the mask", "m", 256, BLUE, false},
        {"progress 100 through the mask", "m", 100, 0u, false},
        {"a mask of another size", "big", 100, 0u, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearReports();
        FreeLayerChildren(W0());
        Rec(AddImage("W0/m", 4, 4, 40, 40, 0))->visible = 0;  // all black: the hard edge gives weight 0
        Rec(AddImage("W0/big", 5, 4, 40, 40, 0))->visible = 0;
        ObjectNode* a = AddImage("W0/a", 4, 4, 0, 0, 1);
        Fill(Rec(a), BLUE);
        std::strcpy(Rec(a)->maskName.get(), row.mask);
        Rec(a)->maskProgress = row.progress;
        Rec(a)->maskVague = 256;
        Reset();
        MarkLayerDirty(a);
        int result = Compose();
        if (row.error) {
            EXPECT_EQ(result, -1);
            EXPECT_NE(std::string(g_errorMessageText).find("marker 100310 [a 4 4 big 5 4]"), std::string::npos)
                << g_errorMessageText;
            EXPECT_EQ(g_quitRequested.load(), 1);
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(g_errorMessageText, "");
        EXPECT_EQ(PixelAt(Rec(W0()), 0, 0), row.drawn);
    }
}

// Scripts choose group sizes: a group without a row or a column composes nothing (ASan watches).
TEST_F(CompositorCases, EmptyGroupsComposeNothing)
{
    for (auto [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        FreeLayerChildren(W0());
        ObjectNode* g = AddGroup("W0/g", width, height, 0, 0);
        Fill(Rec(AddImage("W0/g/a", 3, 3, 0, 0)), RED);
        ASSERT_EQ(Compose(), 0);
        EXPECT_EQ(Rec(g)->pixels[0], 0);
        Reset();
    }
}

TEST_F(CompositorCases, DirtyRectanglesAreClampedBeforeTheUpdateGrows)
{
    ObjectNode* a = AddImage("W0/a", 100, 100, -10, -20, 0);
    Fill(Rec(a), RED);
    MarkLayerDirty(a);
    ASSERT_EQ(Compose(), 0);
    const LayerRecord* w0 = Rec(W0());
    EXPECT_EQ(w0->dirtyRect.left, 0);
    EXPECT_EQ(w0->dirtyRect.top, 0);
    EXPECT_EQ(w0->dirtyRect.right, 63);
    EXPECT_EQ(w0->dirtyRect.bottom, 47);
    EXPECT_EQ(w0->updateRect.left, 0);
    EXPECT_EQ(w0->updateRect.right, 63);
    EXPECT_EQ(w0->updateRect.bottom, 47);
    EXPECT_EQ(PixelAt(w0, 63, 47), RED);
}

TEST_F(CompositorCases, AClippedChildIsDrawnFromItsOffset)
{
    LayerRecord group;
    group.width = 64, group.height = 48;
    group.dirtyRect = {10, 20, 30, 40};
    LayerRecord child;
    child.x = 5, child.y = 15, child.width = 10, child.height = 40;
    ComputeChildBlitRect(&group, &child, CLIP_LEFT | CLIP_TOP | CLIP_BOTTOM);
    EXPECT_EQ(g_blitRect.srcX, 5);
    EXPECT_EQ(g_blitRect.srcY, 5);
    EXPECT_EQ(g_blitRect.dstX, 10);
    EXPECT_EQ(g_blitRect.dstY, 20);
    EXPECT_EQ(g_blitRect.width, 5);
    EXPECT_EQ(g_blitRect.height, 21);

    // Through the workers: the canvas pixel (10, 20) shows the child's pixel (5, 5).
    TestRenderWorkers workers(2);
    ObjectNode* a = AddImage("W0/a", 10, 10, 5, 15, 0);
    for (uint32_t i = 0; i < 100; i++) {
        uint32_t v = 0xFF000000u | i;
        std::memcpy(Rec(a)->pixels.get() + 4 * i, &v, 4);
    }
    Rec(W0())->dirtyRect = {10, 20, 30, 40};
    Rec(W0())->dirtyRectValid = 1;
    ASSERT_EQ(Compose(), 0);
    EXPECT_EQ(PixelAt(Rec(W0()), 10, 20), 0xFF000000u | 55u);
    EXPECT_EQ(PixelAt(Rec(W0()), 14, 24), 0xFF000000u | 99u);
    EXPECT_EQ(PixelAt(Rec(W0()), 15, 24), 0u);
}

// A group post of fewer pixels than the hand-off size is drawn by the composing thread and leaves the
// workers' records alone; one of that size or more goes to both workers. The picture is the same either
// way.
TEST_F(CompositorCases, OnlyChildrenOfTheHandOffSizeWakeTheWorkers)
{
    struct Row {
        int32_t width, height;
        bool posted;
    } rows[] = {{10, 10, true}, {10, 9, false}, {1, 99, false}, {20, 5, true}};
    TestRenderWorkers workers(2);
    g_composeHandOffPixels = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        const std::string path = "W0/a" + std::to_string(row.width) + "x" + std::to_string(row.height);
        ObjectNode* a = AddImage(path.c_str(), row.width, row.height, 3, 4, 0);
        Fill(Rec(a), 0xFF102030u);
        Fill(Rec(W0()), 0x01010101u);
        Rec(W0())->dirtyRect = {3, 4, 3 + row.width - 1, 4 + row.height - 1};
        Rec(W0())->dirtyRectValid = 1;
        for (RenderJob& job : g_renderJobs) job.kind = job.firstRow = job.endRow = -1;
        ASSERT_EQ(Compose(), 0);
        for (int32_t y = 0; y < GAME_HEIGHT; y++)
            for (int32_t x = 0; x < GAME_WIDTH; x++) {
                const bool inside = x >= 3 && x < 3 + row.width && y >= 4 && y < 4 + row.height;
                ASSERT_EQ(PixelAt(Rec(W0()), x, y), inside ? 0xFF102030u : 0x01010101u) << x << ", " << y;
            }
        EXPECT_EQ(g_renderJobs[1].kind, row.posted ? JOB_COMPOSE_GROUP : -1);
        EXPECT_EQ(g_renderJobs[1].endRow, row.posted ? 4 + row.height : -1);
        Rec(a)->visible = 0;  // out of the next row's picture
        Reset();
    }
}

TEST_F(CompositorCases, HiddenWindowsAndRootsAreNotComposed)
{
    struct Row {
        const char* what;
        uint8_t windowVisible, rootVisible;
        uint8_t presented;
    } rows[] = {{"shown", 1, 1, 1}, {"hidden window", 0, 1, 0}, {"hidden root", 1, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        g_windowRecords[0]->visible = row.windowVisible;
        Rec(W0())->visible = row.rootVisible;
        g_windowRecords[0]->presented = 0;
        g_quitRequested = 1;
        EXPECT_EQ(Compose(), 1);  // the quit request comes back
        EXPECT_EQ(g_windowRecords[0]->presented, row.presented);
    }
    EXPECT_EQ(ComposeWindowLayers(g_windowRecords[1]), 1);  // no root layer
}

// While a window or its root is hidden the frames clear the window to black and let the changes below the
// root go uncomposed; shown again, the root is composed whole from its children as they are then and
// presented, instead of keeping a canvas from before (or one never drawn).
TEST_F(CompositorCases, AWindowShownAgainIsComposedWhole)
{
    WindowRecord* window = g_windowRecords[0];
    struct Row {
        const char* what;
        uint8_t* hidden;
    } rows[] = {{"hidden window", &window->visible}, {"hidden root", &Rec(W0())->visible}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FreeLayerChildren(W0());
        ObjectNode* a = AddImage("W0/a", 64, 48, 0, 0);
        Fill(Rec(a), RED);
        MarkLayerDirty(a);
        ASSERT_EQ(Compose(), 0);
        PresentWindow(window);
        Reset();
        ASSERT_EQ(PixelAt(Rec(W0()), 5, 5), RED);
        *row.hidden = 0;
        Fill(Rec(a), BLUE);
        MarkLayerDirty(a);
        ASSERT_EQ(Compose(), 0);
        PresentWindow(window);
        Reset();
        EXPECT_EQ(window->presented, 0) << "cleared to black";
        *row.hidden = 1;
        ASSERT_EQ(Compose(), 0);
        EXPECT_EQ(PixelAt(Rec(W0()), 5, 5), BLUE);
        EXPECT_EQ(PixelAt(Rec(W0()), 63, 47), BLUE);
        EXPECT_EQ(Rec(W0())->changed, 1) << "the frame presents it";
        EXPECT_EQ(Rec(W0())->updateRect.right, 63);
        EXPECT_EQ(Rec(W0())->updateRect.bottom, 47);
        Reset();
    }
}

}  // namespace
