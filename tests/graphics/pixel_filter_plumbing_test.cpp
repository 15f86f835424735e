// How ApplyPixelFilter hands results to the layers: the crop of layer mode 0, the output's size and
// alpha flag, the regions it refuses, sources without pixels, and allocation failures.
#include <cstdint>
#include <vector>

#include <cstdlib>
#include <string>

#include "graphics/compositor.h"
#include "graphics/image_decode.h"
#include "tests/graphics/pixel_filter_test_support.h"

namespace {

// In layer mode 0 the result replaces the source's own pixels, so the layer shrinks to the region:
// columns 2 to 9 give width 8 and rows 3 to 7 give height 5.
TEST_F(PixelFilterWorld, WithoutAnOutputTheSourceIsCroppedAndMarkedOverItsOldArea)
{
    // The seed is fixed, so each run filters the same pixels and a failure can be repeated.
    const ref::Image image = ref::RandomImage(20, 10, 3);
    ObjectNode* src = AddPictureLayer("W0/src", image, 1, 5, 6);
    // The dirty rectangles are emptied after the layer is made, so the marks read below come from
    // the filter call alone.
    ResetLayerDirtyRects(g_treeRoots[TREE_LAYERS]->firstChild);
    ASSERT_EQ(ApplyPixelFilter(FILTER_NEGATIVE, src, nullptr, 2, 3, 9, 7, 0, 0, 0), 0);
    EXPECT_EQ(Rec(src)->width, 8);
    EXPECT_EQ(Rec(src)->height, 5);
    EXPECT_EQ(Rec(src)->hasAlpha, 1);
    // FirstDifference compares the sizes before the bytes, and the reference is only as large as
    // the region, so this checks the crop as well as the colours.
    EXPECT_EQ(FirstDifference(ImageOf(Rec(src)), ref::Negative(image, {2, 3, 9, 7})), "");
    const LayerRecord* w0 = Rec(W0());
    EXPECT_EQ(w0->changed, 1);
    // The marked area must be that of the layer before the crop, because the window has to redraw
    // what the smaller layer no longer covers. Edges are inclusive: 5 + 20 - 1 = 24 and 6 + 10 - 1
    // = 15, where the cropped size would give only 12 and 10.
    EXPECT_EQ(w0->dirtyRect.left, 5);
    EXPECT_EQ(w0->dirtyRect.top, 6);
    EXPECT_EQ(w0->dirtyRect.right, 24);
    EXPECT_EQ(w0->dirtyRect.bottom, 15);
}

// Negative on (10, 10)-(19, 19) of a 100 x 100 layer leaves the 10 x 10 inverted region.
TEST_F(PixelFilterWorld, NegativeOfAnInnerRegionLeavesTheRegionAlone)
{
    const ref::Image image = ref::RandomImage(100, 100, 4);
    ObjectNode* src = AddPictureLayer("W0/src", image, 0);
    ASSERT_EQ(ApplyPixelFilter(FILTER_NEGATIVE, src, nullptr, 10, 10, 19, 19, 0, 0, 0), 0);
    // The reference is 10 x 10 (19 - 10 + 1 each way), so a layer left at 100 x 100 with an
    // inverted patch fails on size.
    EXPECT_EQ(FirstDifference(ImageOf(Rec(src)), ref::Negative(image, {10, 10, 19, 19})), "");
}

// These two filters change pixels inside the region but return a whole image, so nothing is
// cropped in place. Only the size and the horizontal extent of the mark are checked here, not the
// pixels.
TEST_F(PixelFilterWorld, ThresholdAndFillInPlaceKeepTheSourcesSize)
{
    for (int32_t filter : {FILTER_THRESHOLD, FILTER_FILL}) {
        SCOPED_TRACE(filter);
        const ref::Image image = ref::RandomImage(20, 10, 5);
        ObjectNode* src = AddPictureLayer("W0/src", image, 0, 3, 4);
        ResetLayerDirtyRects(g_treeRoots[TREE_LAYERS]->firstChild);
        // The value 128 serves both filters, as the threshold's level and as the fill's colour.
        ASSERT_EQ(ApplyPixelFilter(filter, src, nullptr, 2, 3, 9, 7, 128, 0, FILL_OPAQUE_COLOUR), 0);
        EXPECT_EQ(Rec(src)->width, 20);
        EXPECT_EQ(Rec(src)->height, 10);
        EXPECT_EQ(Rec(W0())->dirtyRect.left, 3);
        // The mark spans the full layer, 3 + 20 - 1 = 22, and not just the changed columns 5 to
        // 12.
        EXPECT_EQ(Rec(W0())->dirtyRect.right, 22);
        FreeLayerNode(src);
    }
}

// The output's size is the region's, or the source's for threshold and fill; its flag is the source's
// except after fills of type 2 and 3.
TEST_F(PixelFilterWorld, TheOutputTakesTheResultsSizeAndTheSourcesAlphaFlag)
{
    // The region (2, 3)-(9, 7) makes 8 x 5 results, while whole-image results stay 20 x 10. The
    // last two fills start from a clear source flag and expect a set one although their alpha is
    // 255: the region covers only part of the layer, so the flag cannot simply be copied from the
    // source.
    struct Row {
        const char* what;
        int32_t filter, value, fillType;
        uint8_t sourceFlag;
        int32_t width, height;
        uint8_t outputFlag;
    } rows[] = {
        {"brightness", FILTER_BRIGHTNESS, 100, 0, 1, 8, 5, 1},
        {"brightness, flag clear", FILTER_BRIGHTNESS, 100, 0, 0, 8, 5, 0},
        {"threshold", FILTER_THRESHOLD, 100, 0, 1, 20, 10, 1},
        {"fill type 1", FILTER_FILL, 0x123456, 1, 1, 20, 10, 1},
        {"fill type 2, alpha 255 on a part", FILTER_FILL, 0xFF, 2, 0, 20, 10, 1},
        {"fill type 3, alpha 255 on a part", FILTER_FILL, int32_t(0xFF123456), 3, 0, 20, 10, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ObjectNode* src = AddPictureLayer("W0/src", ref::RandomImage(20, 10, 6), row.sourceFlag);
        ObjectNode* out = AddEmptyLayer("W0/out");
        // The output starts with the opposite of the expected flag, so a call that never writes
        // the flag fails.
        Rec(out)->hasAlpha = uint8_t(!row.outputFlag);
        ASSERT_EQ(ApplyPixelFilter(row.filter, src, out, 2, 3, 9, 7, row.value, 1, row.fillType), 0);
        EXPECT_EQ(Rec(out)->width, row.width);
        EXPECT_EQ(Rec(out)->height, row.height);
        EXPECT_EQ(Rec(out)->hasAlpha, row.outputFlag);
        // With an output layer the source must keep its own flag and size, even where a fill
        // computes a different flag for the output.
        EXPECT_EQ(Rec(src)->hasAlpha, row.sourceFlag);
        EXPECT_EQ(Rec(src)->width, 20);
        FreeLayerNode(out);
        FreeLayerNode(src);
    }
}

// The output is 1 x 1 before the call, so the mark must use the size of the result: 10 x 5 at (30,
// 20) ends at 39 and 24. The source lies at (0, 0), so marking it too would pull left and top down
// to 0.
TEST_F(PixelFilterWorld, TheOutputIsMarkedOverItsNewArea)
{
    ObjectNode* src = AddPictureLayer("W0/src", ref::RandomImage(20, 10, 7), 0);
    ObjectNode* out = AddEmptyLayer("W0/out");
    Rec(out)->x = 30;
    Rec(out)->y = 20;
    ResetLayerDirtyRects(g_treeRoots[TREE_LAYERS]->firstChild);
    ASSERT_EQ(ApplyPixelFilter(FILTER_SEPIA, src, out, 0, 0, 9, 4, 0, 2, 0), 0);
    EXPECT_EQ(Rec(W0())->dirtyRect.left, 30);
    EXPECT_EQ(Rec(W0())->dirtyRect.top, 20);
    EXPECT_EQ(Rec(W0())->dirtyRect.right, 39);
    EXPECT_EQ(Rec(W0())->dirtyRect.bottom, 24);
}

// Filter 3 gives the output the source's attributes, releases the output's own GIF frames and marks
// the output again where it now lies; filter 4 copies the pixels alone.
TEST_F(PixelFilterWorld, TheCopyWithAttributesMovesTheOutputAndDetachesItsFrames)
{
    // Longer than the 260 characters expected in the output's mask name, so the comparison below
    // can take its prefix from here.
    const std::string longText(300, 'k');
    for (int32_t filter : {FILTER_COPY_WITH_ATTRIBUTES, FILTER_COPY}) {
        SCOPED_TRACE(filter);
        const bool attributes = filter == FILTER_COPY_WITH_ATTRIBUTES;
        ObjectNode* src = AddPictureLayer("W0/src", ref::RandomImage(12, 9, 11), 1, 5, 6);
        LayerRecord* s = Rec(src);
        // Each attribute gets a value different from the one the new output layer holds, so a
        // copied field can be told from an untouched one.
        s->visible = 0, s->opacity = 77, s->maskProgress = 100, s->maskVague = 50, s->blendMode = 3;
        // No terminator is copied, so the byte after these characters must already be zero for the
        // name to read as a string.
        std::memcpy(s->maskName.get(), longText.data(), LAYER_TEXT_BYTES - 1);
        std::strcpy(s->attrText.get(), "attribute");
        s->gifFrames = static_cast<GifFrame**>(std::calloc(GIF_FRAME_SLOTS, sizeof(GifFrame*)));
        s->gifFrames[0] = static_cast<GifFrame*>(std::calloc(1, sizeof(GifFrame)));
        ObjectNode* out = AddEmptyLayer("W0/out");
        LayerRecord* o = Rec(out);
        o->x = 40, o->y = 30;
        std::strcpy(o->attrText.get(), "old");
        // The output gets a frame table of its own, separate from the source's, so releasing the
        // one can be told from touching the other.
        o->gifFrames = static_cast<GifFrame**>(std::calloc(GIF_FRAME_SLOTS, sizeof(GifFrame*)));
        o->gifFrames[3] = static_cast<GifFrame*>(std::calloc(1, sizeof(GifFrame)));
        ResetLayerDirtyRects(g_treeRoots[TREE_LAYERS]->firstChild);
        ASSERT_EQ(ApplyPixelFilter(filter, src, out, 1, 2, 4, 5, 0, 1, 0), 0);
        EXPECT_EQ(o->width, 4);
        EXPECT_EQ(o->height, 4);
        // The alpha flag goes with the pixels, so it is expected from both filters, unlike the
        // attributes below.
        EXPECT_EQ(o->hasAlpha, 1);
        EXPECT_EQ(o->x, attributes ? 5 : 40);
        EXPECT_EQ(o->y, attributes ? 6 : 30);
        EXPECT_EQ(o->visible, attributes ? 0 : 1);
        // The second value of each pair is what the output layer held before the call, which the
        // pixel-only copy must preserve.
        EXPECT_EQ(o->opacity, attributes ? 77 : 256);
        EXPECT_EQ(o->maskProgress, attributes ? 100 : 256);
        EXPECT_EQ(o->maskVague, attributes ? 50 : 0);
        EXPECT_EQ(o->blendMode, attributes ? 3 : 0);
        EXPECT_EQ(std::string(o->maskName.get()), attributes ? longText.substr(0, 260) : "");
        EXPECT_EQ(std::string(o->attrText.get()), attributes ? "attribute" : "old");
        // Filter 3 must leave the table pointer null; filter 4 must leave the table in place.
        EXPECT_EQ(o->gifFrames == nullptr, attributes);
        EXPECT_NE(s->gifFrames, nullptr) << "the source keeps its frames";
        EXPECT_NE(s->gifFrames[0], nullptr);
        // Marked where it was (40, 30) and, for filter 3, again where it now lies (5, 6).
        const LayerRecord* w0 = Rec(W0());
        EXPECT_EQ(w0->dirtyRect.left, attributes ? 5 : 40);
        EXPECT_EQ(w0->dirtyRect.top, attributes ? 6 : 30);
        // The first mark already has the new 4 x 4 size at the old place: 40 + 4 - 1 = 43 and 30 +
        // 4 - 1 = 33. The second area ends at 8 and 9, so the union keeps these right and bottom
        // edges for both filters.
        EXPECT_EQ(w0->dirtyRect.right, 43);
        EXPECT_EQ(w0->dirtyRect.bottom, 33);
        FreeGifFrames(s);
        FreeGifFrames(o);
        FreeLayerNode(out);
        FreeLayerNode(src);
    }
}

// Calls that change nothing and answer 0.
TEST_F(PixelFilterWorld, RefusedCallsChangeNothing)
{
    // The image is 10 x 8, so 9 and 7 are the last valid corners and the edge rows miss by one
    // pixel. A region partly outside is refused whole, not clipped. The extreme corners span 2^32
    // columns, a width that does not fit in 32 bits.
    struct Row {
        const char* what;
        int32_t filter, x1, y1, x2, y2, mode, fillType;
        bool withOutput;
    } rows[] = {
        {"an empty column range", FILTER_NEGATIVE, 5, 0, 4, 3, 0, 0, false},
        {"an empty row range", FILTER_NEGATIVE, 0, 3, 4, 2, 0, 0, false},
        {"a reversed region", FILTER_BOX_BLUR, 9, 9, 0, 0, 0, 0, false},
        {"reversed into an output", FILTER_THRESHOLD, 9, 0, 0, 3, 1, 0, true},
        {"left of the source", FILTER_SEPIA, -1, 0, 3, 3, 0, 0, false},
        {"above the source", FILTER_SEPIA, 0, -1, 3, 3, 0, 0, false},
        {"past the right edge", FILTER_FILL, 0, 0, 10, 3, 0, 3, false},
        {"past the bottom edge", FILTER_MOSAIC, 0, 0, 9, 8, 0, 0, false},
        {"wholly outside", FILTER_NEGATIVE, 20, 20, 30, 30, 1, 0, true},
        {"extreme corners", FILTER_NEGATIVE, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, false},
        {"a filter number outside the table", 8, 0, 0, 9, 7, 0, 0, false},
        {"filter 0", 0, 0, 0, 9, 7, 1, 0, true},
        {"fill type 0", FILTER_FILL, 0, 0, 9, 7, 0, 0, false},
        {"fill type 4", FILTER_FILL, 0, 0, 9, 7, 1, 4, true},
        {"an output mode without an output layer", FILTER_NEGATIVE, 0, 0, 9, 7, 1, 0, false},
        {"layer mode 3", FILTER_NEGATIVE, 0, 0, 9, 7, 3, 0, true},
    };
    const ref::Image image = ref::RandomImage(10, 8, 8);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Reports are cleared for each row, so the check at its end concerns this call alone.
        ClearReports();
        ObjectNode* src = AddPictureLayer("W0/src", image, 0);
        ObjectNode* out = row.withOutput ? AddEmptyLayer("W0/out") : nullptr;
        // A successful call also returns 0, so the return value cannot show a refusal; the image,
        // output and report checks below do.
        EXPECT_EQ(ApplyPixelFilter(row.filter, src, out, row.x1, row.y1, row.x2, row.y2, 0, row.mode, row.fillType), 0);
        EXPECT_EQ(FirstDifference(ImageOf(Rec(src)), image), "");
        if (out) {
            // An untouched output is still as AddEmptyLayer made it, 1 x 1 without pixels.
            EXPECT_EQ(Rec(out)->pixels, nullptr);
            EXPECT_EQ(Rec(out)->width, 1);
            FreeLayerNode(out);
        }
        ExpectNoReport();
        FreeLayerNode(src);
    }
}

// A layer without pixels still has the size 1 x 1, so the region (0, 0)-(0, 0) lies within it and
// the missing pixels are what must stop the call. Each filter is tried in place and into an
// output.
TEST_F(PixelFilterWorld, ASourceWithoutPixelsChangesNothing)
{
    ObjectNode* src = AddEmptyLayer("W0/src");
    ObjectNode* out = AddEmptyLayer("W0/out");
    for (int32_t filter : {1, 2, 5, 6, 7, 13, 14, 15, 18, 20, 28, 29}) {
        SCOPED_TRACE(filter);
        EXPECT_EQ(ApplyPixelFilter(filter, src, nullptr, 0, 0, 0, 0, 128, 0, 1), 0);
        EXPECT_EQ(ApplyPixelFilter(filter, src, out, 0, 0, 0, 0, 128, 1, 3), 0);
        EXPECT_EQ(Rec(src)->pixels, nullptr);
        EXPECT_EQ(Rec(out)->pixels, nullptr);
        EXPECT_EQ(Rec(src)->width, 1);
    }
    // A null source node must be answered the same way as one without pixels.
    EXPECT_EQ(ApplyPixelFilter(FILTER_NEGATIVE, nullptr, out, 0, 0, 0, 0, 0, 1, 0), 0);
    ExpectNoReport();
}

// The size whose allocation fails: the region result is 8 x 6, a whole-image result and the blur's
// scratch 10 x 8.
ImageSize g_refused = {0, 0};
// The allocation hook: true refuses the buffer. With g_refused at {0, 0} no real image size
// matches, so everything is granted.
bool RefuseOne(int32_t width, int32_t height) { return width == g_refused.w && height == g_refused.h; }

// A buffer that cannot be had: 104030, fatal, -1, both layers as they were.
TEST_F(PixelFilterWorld, AnAllocationFailureLeavesBothLayersUnchanged)
{
    // The region (1, 1)-(8, 6) of the 10 x 8 image gives the 8 x 6 results. The blur needs two
    // buffers of different sizes, so each can be refused while the other is granted, which also
    // tests a failure with one buffer already held.
    struct Row {
        const char* what;
        int32_t filter, mode, fillType;
        ImageSize refused;
    } rows[] = {
        {"the result in place", FILTER_NEGATIVE, 0, 0, {8, 6}},
        {"the result into an output", FILTER_SATURATION, 1, 0, {8, 6}},
        {"a fill's result into an output", FILTER_FILL, 1, 3, {10, 8}},
        {"the blur's result in place", FILTER_BOX_BLUR, 0, 0, {8, 6}},
        {"the blur's scratch in place", FILTER_BOX_BLUR, 0, 0, {10, 8}},
        {"the blur's scratch into an output", FILTER_BOX_BLUR, 1, 0, {10, 8}},
    };
    const ref::Image image = ref::RandomImage(10, 8, 9);
    const ref::Image outImage = ref::RandomImage(3, 2, 10);
    SetLayerPixelsAllocRefusal(RefuseOne);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The source layer is itself 10 x 8, a size some rows refuse. The hook stays installed
        // between rows, so the previous row's refusal must be lifted before the next layers are
        // made.
        g_refused = {0, 0};
        ObjectNode* src = AddPictureLayer("W0/src", image, 0);
        // The output differs from the source in size, pixels and flag, so even a partial hand-over
        // before the failure would show.
        ObjectNode* out = AddPictureLayer("W0/out", outImage, 1);
        g_refused = row.refused;
        ClearReports();
        // In the in-place rows the output layer exists but is not passed; it must stay unchanged
        // there too.
        EXPECT_EQ(ApplyPixelFilter(row.filter, src, row.mode ? out : nullptr, 1, 1, 8, 6, 0x80, row.mode,
                                   row.fillType),
                  -1);
        ExpectReport(104030, true);
        EXPECT_EQ(FirstDifference(ImageOf(Rec(src)), image), "");
        EXPECT_EQ(FirstDifference(ImageOf(Rec(out)), outImage), "");
        EXPECT_EQ(Rec(src)->hasAlpha, 0);
        EXPECT_EQ(Rec(out)->hasAlpha, 1);
        FreeLayerNode(out);
        FreeLayerNode(src);
    }
    // The hook is global and g_refused still holds the last row's 10 x 8, so leaving it installed
    // would refuse that size in later tests.
    SetLayerPixelsAllocRefusal(nullptr);
}

}  // namespace
