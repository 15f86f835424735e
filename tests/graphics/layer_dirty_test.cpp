// Change marks up the layer tree, the chain marks of groups and the reset after presentation.
#include <cstdint>
#include <optional>

#include "graphics/compositor.h"
#include "tests/graphics/compositor_test_support.h"

namespace {

// Edges are inclusive pixel positions: a child 20 wide at x 10 ends at right 29, not 30.
struct Rect {
    int64_t left, top, right, bottom;
};

// An empty want means that the record carries no mark. Only the two flags are checked then,
// because the old rectangle's numbers may stay behind a cleared flag.
void ExpectMark(const LayerRecord* r, std::optional<Rect> want, const char* who)
{
    SCOPED_TRACE(who);
    if (!want) {
        EXPECT_EQ(r->changed, 0);
        EXPECT_EQ(r->dirtyRectValid, 0);
        return;
    }
    EXPECT_EQ(r->changed, 1);
    EXPECT_EQ(r->dirtyRectValid, 1);
    EXPECT_EQ(r->dirtyRect.left, want->left);
    EXPECT_EQ(r->dirtyRect.top, want->top);
    EXPECT_EQ(r->dirtyRect.right, want->right);
    EXPECT_EQ(r->dirtyRect.bottom, want->bottom);
}

// The update rectangle is reset inside out, left above right, so that the first union by minimum
// and maximum takes the incoming rectangle unchanged.
void ExpectReset(const LayerRecord* r)
{
    EXPECT_EQ(r->dirtyCount, 0);
    EXPECT_EQ(r->changed, 0);
    EXPECT_EQ(r->dirtyRectValid, 0);
    EXPECT_EQ(r->updateRect.left, 999999999);
    EXPECT_EQ(r->updateRect.top, 999999999);
    EXPECT_EQ(r->updateRect.right, -999999999);
    EXPECT_EQ(r->updateRect.bottom, -999999999);
}

// Three levels: "W0" (64 x 48) holds the group g (20 x 10 at 10, 5), which holds the image a.
TEST_F(LayerWorld, MarksTravelUpTheTreeAsWholeChildRectangles)
{
    ObjectNode* g = AddGroup("W0/g", 20, 10, 10, 5);
    ObjectNode* a = AddImage("W0/g/a", 4, 3, 0, 0);
    LayerRecord* w0 = Rec(W0());
    const Rect groupInW0 = {10, 5, 29, 14};
    // The position is 64 bits wide but only its low 32 bits count: (1 << 32) + 2 acts as 2, so the
    // image covers 2 to 5, and INT64_MIN acts as 0. At INT32_MAX the right edge wraps to a
    // negative number, and the group stays unmarked.
    struct Row {
        const char* what;
        int64_t x, y;
        int32_t width, height;
        std::optional<Rect> inGroup;
    } rows[] = {
        {"inside", 2, 1, 4, 3, Rect{2, 1, 5, 3}},
        {"past the right edge: the group is not marked", 20, 1, 4, 3, std::nullopt},
        {"past the bottom edge", 0, 10, 4, 3, std::nullopt},
        {"wholly left and above", -4, -3, 4, 3, std::nullopt},
        {"one pixel inside at the top-left corner, not clipped", -3, -2, 4, 3, Rect{-3, -2, 0, 0}},
        {"beyond 32 bits: the low half places it", (int64_t(1) << 32) + 2, 1, 4, 3, Rect{2, 1, 5, 3}},
        {"a far edge that wraps in 32 bits", INT32_MAX, 1, 4, 3, std::nullopt},
        {"a negative far position", INT64_MIN, 1, 4, 3, Rect{0, 1, 3, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Without this the marks of the previous row would be united with those of the next.
        ResetLayerDirtyRects(g_treeRoots[TREE_LAYERS]->firstChild);
        LayerRecord* r = Rec(a);
        // The fields are written directly, so the call below is what marks the change.
        r->x = row.x, r->y = row.y, r->width = row.width, r->height = row.height;
        EXPECT_EQ(MarkLayerDirty(a), 0);
        ExpectMark(Rec(g), row.inGroup, "group");
        // The group's own rectangle reaches "W0" whether or not the group itself was marked.
        ExpectMark(w0, groupInW0, "W0");
        EXPECT_EQ(w0->dirtyCount, 1);
        // The mark goes to the image's ancestors; the image's own record stays unmarked.
        EXPECT_EQ(Rec(a)->changed, 0);
    }
    EXPECT_EQ(MarkLayerDirty(nullptr), 0);
}

TEST_F(LayerWorld, MarksOfOneFrameUniteAndTheResetClearsEveryLevel)
{
    ObjectNode* g = AddGroup("W0/g", 20, 10, 10, 5);
    ObjectNode* a = AddImage("W0/g/a", 4, 3, 0, 0);
    // The image b covers 18 to 19 by 8 to 9, the group's last corner, and a covers 0 to 3 by 0 to
    // 2, so their union is the whole group.
    ObjectNode* b = AddImage("W0/g/b", 2, 2, 18, 8);
    ResetLayerDirtyRects(g_treeRoots[TREE_LAYERS]->firstChild);
    MarkLayerDirty(a);
    MarkLayerDirty(b);
    ExpectMark(Rec(g), Rect{0, 0, 19, 9}, "two corners give one union");
    // Two marks within one frame still leave the count at 1.
    EXPECT_EQ(Rec(g)->dirtyCount, 1);

    ResetLayerDirtyRects(g_treeRoots[TREE_LAYERS]->firstChild);
    for (const ObjectNode* n : {W0(), g, a, b}) ExpectReset(Rec(n));
    // The stale rectangle stays behind the cleared flag, and the next mark starts afresh.
    EXPECT_EQ(Rec(g)->dirtyRect.right, 19);
    MarkLayerDirty(b);
    ExpectMark(Rec(g), Rect{18, 8, 19, 9}, "fresh after the reset");
    EXPECT_EQ(Rec(g)->dirtyCount, 1);
}

TEST_F(LayerWorld, ChainMarksCoverEachCanvasWholeAndNewGroupsRedrawFully)
{
    ObjectNode* g = AddGroup("W0/g", 20, 10, -7, 30);
    ObjectNode* inner = AddGroup("W0/g/in", 6, 4, 3, 3);
    ResetLayerDirtyRects(g_treeRoots[TREE_LAYERS]->firstChild);
    Rec(inner)->width = 9;  // a resize marks the chain
    // Each level is marked over its own canvas from 0, 0, so neither g's position of -7, 30 nor
    // the child's place in it enters the rectangles.
    MarkLayerChainDirty(inner);
    ExpectMark(Rec(inner), Rect{0, 0, 8, 3}, "inner");
    ExpectMark(Rec(g), Rect{0, 0, 19, 9}, "g, at a negative position");
    ExpectMark(Rec(W0()), Rect{0, 0, 63, 47}, "W0");

    // A new group starts fully redrawn: its first composition updates the whole canvas.
    EXPECT_EQ(Rec(inner)->fullRedraw, 1);
    // A small rectangle that the pending full redraw must override: the update rectangle becomes 0
    // to 8 by 0 to 3, from the new width 9 and the height 4.
    Rec(inner)->dirtyRect = {2, 2, 3, 3};
    MergeUpdateRect(inner);
    EXPECT_EQ(Rec(inner)->fullRedraw, 0);
    EXPECT_EQ(Rec(inner)->updateRect.left, 0);
    EXPECT_EQ(Rec(inner)->updateRect.right, 8);
    EXPECT_EQ(Rec(inner)->updateRect.bottom, 3);
    // Afterwards the update rectangle collects the dirty rectangles.
    ResetLayerDirtyRects(g_treeRoots[TREE_LAYERS]->firstChild);
    // The full redraw was used up by the first merge and the reset does not bring it back, so this
    // merge yields exactly the dirty rectangle.
    Rec(inner)->dirtyRect = {2, 1, 3, 2};
    MergeUpdateRect(inner);
    EXPECT_EQ(Rec(inner)->updateRect.left, 2);
    EXPECT_EQ(Rec(inner)->updateRect.top, 1);
    EXPECT_EQ(Rec(inner)->updateRect.right, 3);
    EXPECT_EQ(Rec(inner)->updateRect.bottom, 2);
}

}  // namespace
