// Layer tree operations: groups, images and their allocation, exchanging layers, deleting them with
// shared records, window roots and the drag map.
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/engine_window.h"
#include "graphics/image_decode.h"
#include "graphics/compositor.h"
#include "tests/graphics/compositor_test_support.h"

namespace {

ObjectNode* FindLayer(const char* scriptPath, int32_t mode)
{
    char path[PATH_SCRATCH_BYTES];
    EXPECT_GE(ResolveNodePath(path, sizeof path, scriptPath, g_treeBasePaths[TREE_LAYERS], 0), 0);
    return FindNodeByPath(g_treeRoots[TREE_LAYERS], path, mode);
}

TEST_F(LayerWorld, GroupLayerFailuresAndADoubleByteName)
{
    EXPECT_EQ(CreateGroupLayer(nullptr, 4, 4, 0), nullptr);
    EXPECT_STREQ(g_errorMessageText, "marker 900020 [%s]");
    EXPECT_EQ(g_quitRequested.load(), 1);
    ClearReports();
    EXPECT_EQ(CreateGroupLayer("W0/none/g", 4, 4, 0), nullptr);
    EXPECT_STREQ(g_errorMessageText, "marker 100230 [none]");
    EXPECT_EQ(Rec(W0())->dirtyCount, 1);  // nothing was marked
    ClearReports();

    // 0x82 0x2F is one double-byte character: its trail byte is no separator, so the name is both bytes.
    LayerRecord* g = CreateGroupLayer("W0/\x82\x2F", 5, 3, 7);
    ASSERT_NE(g, nullptr);
    ObjectNode* node = W0()->firstChild;
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->name, "\x82\x2F");
    EXPECT_EQ(node->isFolder, 1);
    EXPECT_EQ(node->sortKey, 7);
    EXPECT_EQ(Rec(node), g);
    EXPECT_STREQ(g_errorMessageText, "");
}

TEST_F(LayerWorld, ImageBuffersFollowTheSizeRuleAndRefuseNegativeSides)
{
    PixelBuffer pixels;
    ASSERT_NE(AllocLayerPixels(pixels, 3, 2, "a"), nullptr);
    std::memset(pixels.get(), 0x5A, 3 * 4 * 3 + 4);  // every byte of the size rule is writable
    ASSERT_NE(AllocLayerPixels(pixels, 9, 9, "a"), nullptr);
    EXPECT_EQ(pixels[3 * 4 * 3 + 3], 0x5A);  // resized, old bytes kept

    struct Row {
        int32_t width, height;
        const char* name;
        const char* message;
    } rows[] = {
        {-1, 4, "neg", "メモリ不足です。"},
        {4, -2, nullptr, "メモリ不足のため[%s]ファイルを\n読み込めませんでした。"},
        {INT32_MAX, INT32_MAX, "huge", "メモリ不足です。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        ClearReports();
        uint8_t* before = pixels.get();
        EXPECT_EQ(AllocLayerPixels(pixels, row.width, row.height, row.name), nullptr);
        EXPECT_EQ(pixels.get(), before);
        EXPECT_EQ(pixels[3 * 4 * 3 + 3], 0x5A);
        EXPECT_STREQ(g_errorMessageText, row.message);
        EXPECT_EQ(g_quitRequested.load(), 1);
    }
}

TEST_F(LayerWorld, NormalisationTouchesOnlyFullyTransparentPixels)
{
    LayerRecord* r = Rec(AddImage("W0/a", 3, 1, 0, 0));
    const uint32_t in[3] = {0x00123456u, 0x01123456u, 0xFF000000u};
    std::memcpy(r->pixels.get(), in, sizeof in);
    std::memset(r->pixels.get() + 12, 0, 4);  // the spare row is not the image's
    NormalizeTransparentPixels(r);
    EXPECT_EQ(PixelAt(r, 0, 0), 0x00808080u);
    EXPECT_EQ(PixelAt(r, 1, 0), 0x01123456u);
    EXPECT_EQ(PixelAt(r, 2, 0), 0xFF000000u);
    uint32_t spare;
    std::memcpy(&spare, r->pixels.get() + 12, 4);
    EXPECT_EQ(spare, 0u);
}

TEST_F(LayerWorld, SwapModesExchangeNamesPrioritiesAndChosenFields)
{
    struct Row {
        int32_t mode;
        bool positions, attributes;
    } rows[] = {{SWAP_NAMES, false, false}, {SWAP_POSITIONS, true, false}, {SWAP_ATTRIBUTES, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        FreeLayerChildren(W0());
        ObjectNode* a = AddImage("W0/a", 2, 2, 1, 2, 10);
        ObjectNode* b = AddImage("W0/b", 3, 3, 20, 30, 50);
        ObjectNode* c = AddImage("W0/c", 1, 1, 0, 0, 30);
        Rec(b)->visible = 0, Rec(b)->opacity = 99, Rec(b)->maskProgress = 7, Rec(b)->maskVague = 8;
        Rec(b)->blendMode = 5;
        LayerRecord* ra = Rec(a);
        LayerRecord* rb = Rec(b);
        ResetLayerDirtyRects(W0());
        ASSERT_EQ(SwapLayers(a, b, row.mode), 0);

        // Both old areas are marked: (1, 2)-(2, 3) and (20, 30)-(22, 32).
        EXPECT_EQ(Rec(W0())->dirtyRect.left, 1);
        EXPECT_EQ(Rec(W0())->dirtyRect.bottom, 32);
        // The nodes exchange their names and places; each keeps its record and image.
        EXPECT_STREQ(a->name, "b");
        EXPECT_STREQ(b->name, "a");
        EXPECT_EQ(FindLayer("a", 0), b);
        EXPECT_EQ(FindLayer("b", 0), a);
        EXPECT_EQ(Rec(a), ra);
        EXPECT_EQ(ra->width, 2);
        EXPECT_EQ(a->sortKey, 50);
        EXPECT_EQ(b->sortKey, 10);
        EXPECT_EQ(W0()->firstChild, b);
        EXPECT_EQ(W0()->firstChild->nextSibling, c);
        EXPECT_EQ(W0()->lastChild, a);
        EXPECT_EQ(ra->x, row.positions ? 20 : 1);
        EXPECT_EQ(rb->y, row.positions ? 2 : 30);
        EXPECT_EQ(ra->visible, row.attributes ? 0 : 1);
        EXPECT_EQ(ra->opacity, row.attributes ? 99 : 256);
        EXPECT_EQ(rb->maskProgress, row.attributes ? 256 : 7);
        EXPECT_EQ(ra->maskVague, row.attributes ? 8 : 0);
        EXPECT_EQ(ra->blendMode, row.attributes ? 5 : 0);
    }
    EXPECT_EQ(SwapLayers(nullptr, W0()->firstChild, 0), -1);
    EXPECT_EQ(SwapLayerPriorities(W0()->firstChild, nullptr), -1);
}

TEST_F(LayerWorld, AGroupAndAnImageThatSwapNamesKeepTheirKinds)
{
    ObjectNode* g = AddGroup("W0/g", 4, 4, 0, 0, 1);
    ObjectNode* a = AddImage("W0/a", 2, 2, 0, 0, 2);
    ASSERT_EQ(SwapLayers(g, a, SWAP_NAMES), 0);
    EXPECT_EQ(FindLayer("a/", 1), g);
    EXPECT_EQ(FindLayer("g", 0), a);
    EXPECT_EQ(FindLayer("g/", 1), nullptr);
}

// Two nodes carry one record; the record and its image live until the second goes (ASan sees any use
// after release, and a record nobody frees shows as a leak).
TEST_F(LayerWorld, SharedRecordsLiveUntilTheirLastNode)
{
    ObjectNode* a = AddImage("W0/a", 4, 4, 0, 0);
    ObjectNode* b = CreateNode(g_treeRoots[TREE_LAYERS], "W0/b", 1, 0);
    LayerRecord* shared = ShareLayerRecord(b, Rec(a));
    ASSERT_EQ(shared->refCount, 2);
    // GIF frames go with the record too (LeakSanitizer sees them otherwise).
    shared->gifFrames = static_cast<GifFrame**>(std::calloc(GIF_FRAME_SLOTS, sizeof(GifFrame*)));
    shared->gifFrames[3] = static_cast<GifFrame*>(std::calloc(1, sizeof(GifFrame) + 4));
    FreeLayerNode(a);
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(W0()->firstChild, b);
    std::memset(shared->pixels.get(), 0x11, size_t(PixelBufferBytes(4, 4)));
    FreeLayerNode(b);
    EXPECT_EQ(W0()->firstChild, nullptr);
    EXPECT_EQ(W0()->childCount, 0);

    // A tree of groups and images goes whole; the node itself stays with DeleteLayerTree's sibling.
    AddGroup("W0/g", 8, 8, 0, 0);
    AddGroup("W0/g/h", 4, 4, 0, 0);
    AddImage("W0/g/h/x", 2, 2, 0, 0);
    ObjectNode* y = AddImage("W0/g/y", 2, 2, 0, 0);
    ObjectNode* keep = AddImage("W0/keep", 1, 1, 0, 0, 5);
    ObjectNode* z = CreateNode(g_treeRoots[TREE_LAYERS], "W0/z", 9, 0);
    ShareLayerRecord(z, Rec(y));
    DeleteLayerTree(FindLayer("g/", 1));
    EXPECT_EQ(W0()->firstChild, keep);
    EXPECT_EQ(W0()->childCount, 2);
    EXPECT_EQ(Rec(z)->refCount, 1);
    Rec(z)->pixels[0] = 1;
}

TEST_F(LayerWorld, DeletingTheRootLayerLeavesTheWindowWithoutOne)
{
    ObjectNode* w0 = FindLayer(":W0/", 1);
    ASSERT_EQ(w0, W0());
    DeleteLayerTree(w0);
    EXPECT_EQ(g_windowRecords[0]->rootLayer, nullptr);
    EXPECT_EQ(g_treeRoots[TREE_LAYERS]->firstChild, nullptr);
    // Nothing is composed for the window any more.
    g_windowRecords[0]->presented = 0;
    EXPECT_EQ(ComposeWindowLayers(g_windowRecords[0]), 0);
    EXPECT_EQ(g_windowRecords[0]->presented, 0);
}

TEST_F(LayerWorld, WindowRootsAreClearedByNodeWhateverTheFlagSays)
{
    // Window 1 shows a second node carrying W0's record; window 2 shows an image whose flag a rebind
    // cleared.
    ObjectNode* twin = CreateNode(g_treeRoots[TREE_LAYERS], "twin", 1, 1);
    ShareLayerRecord(twin, Rec(W0()));
    ObjectNode* image = AddImage("W0/a", 2, 2, 0, 0);
    g_windowRecords[1]->rootLayer = twin;
    g_windowRecords[2]->rootLayer = image;
    Rec(image)->isWindowRoot = 0;

    FreeLayerNode(image);
    EXPECT_EQ(g_windowRecords[2]->rootLayer, nullptr);
    LayerRecord* record = Rec(W0());
    FreeLayerNode(W0());
    EXPECT_EQ(g_windowRecords[0]->rootLayer, nullptr);
    EXPECT_EQ(g_windowRecords[1]->rootLayer, twin);
    EXPECT_EQ(record->isWindowRoot, 1);  // window 1 still shows the record
    FreeLayerNode(twin);
    EXPECT_EQ(g_windowRecords[1]->rootLayer, nullptr);
}

TEST_F(LayerWorld, TheDragMapForgetsAFreedNodeAndAReleasedRecord)
{
    ObjectNode* a = AddImage("W0/a", 2, 2, 0, 0);
    ObjectNode* b = CreateNode(g_treeRoots[TREE_LAYERS], "W0/b", 1, 0);
    ShareLayerRecord(b, Rec(a));
    ObjectNode* other = AddImage("W0/other", 2, 2, 0, 0, 2);
    g_dragMapNode = a;
    g_dragMapLayer = Rec(a);
    FreeLayerNode(other);
    EXPECT_EQ(g_dragMapNode, a);
    FreeLayerNode(a);
    EXPECT_EQ(g_dragMapNode, nullptr);
    EXPECT_NE(g_dragMapLayer, nullptr);  // b still carries the record
    FreeLayerNode(b);
    EXPECT_EQ(g_dragMapLayer, nullptr);
}

}  // namespace
