// Scaling and rotating layers: where the result goes (a new image, the output's buffer of the target
// size, a keepBuffer output's larger buffer), the alpha flags, a target that is the source, unknown
// modes, failed allocations, and the rotation against its reference for every angle and kernel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/image_ops.h"
#include "graphics/layer.h"
#include "tests/graphics/layer_ops_test_support.h"
#include "tests/graphics/resample_reference.h"
#include "tests/support/error_checks.h"

namespace {

// The four bytes are equal and none is 0, so a pixel that a kernel never wrote can be told from
// one it cleared to 0.
constexpr uint32_t SENTINEL = 0x5A5A5A5Au;

// Adds helpers that compare a layer with a reference. The references read the source with its
// spare row (AllBytes), while results are compared over width x height only (Pixels), so the
// content of the spare row in a result is not checked.
struct ImageOps : LayerOpsWorld {
    // The image's pixels (without the spare row).
    static rs::Bytes Pixels(const LayerRecord* r)
    {
        return rs::Bytes(r->pixels.get(), r->pixels.get() + size_t(r->width) * size_t(r->height) * 4);
    }
    static void Fill(LayerRecord* r, uint32_t v)
    {
        for (int64_t k = 0; k < int64_t(r->width) * r->height; k++) std::memcpy(r->pixels.get() + k * 4, &v, 4);
    }
    // The bicubic reference of the whole source to w x h, from the source's own bytes with its spare row.
    static rs::Bytes Bicubic(const LayerRecord* src, int32_t w, int32_t h)
    {
        // The rectangle names the last pixel inclusively, hence width - 1 and height - 1; a 9 x 7
        // source gives {0, 0, 8, 6}.
        return rs::Taps(AllBytes(src), src->width, src->height, {0, 0, src->width - 1, src->height - 1}, w, h,
                        rs::Bytes(size_t(w) * h * 4, 0), false);
    }
};

// Size the allocation hook turns down. Both start at 0, so no real image is refused until a test
// sets them.
int32_t g_refusedWidth = 0, g_refusedHeight = 0;
bool RefuseSize(int32_t width, int32_t height) { return width == g_refusedWidth && height == g_refusedHeight; }

TEST_F(ImageOps, ScalingInPlaceGivesTheSourceANewImage)
{
    ObjectNode* src = AddRandomImage("W0/src", 9, 7, ALPHAS_ANY);
    Rec(src)->hasAlpha = 1;
    // Taken before the call, because scaling without an output replaces the very image the
    // reference reads.
    const rs::Bytes want = Bicubic(Rec(src), 13, 5);
    // Region and target are in hundredths of a pixel, and the region's end is the last pixel: 800,
    // 600 is pixel (8, 6) of the 9 x 7 source, and 1300, 500 asks for 13 x 5. The 0 before the
    // mode goes with the null output; calls with an output pass 1.
    ASSERT_EQ(ScaleLayerRegion(src, nullptr, 0, 0, 800, 600, 1300, 500, 0, SCALE_BICUBIC), 0);
    EXPECT_EQ(Rec(src)->width, 13);
    EXPECT_EQ(Rec(src)->height, 5);
    EXPECT_EQ(Rec(src)->hasAlpha, 1);
    EXPECT_TRUE(Pixels(Rec(src)) == want);
}

TEST_F(ImageOps, WhereTheScaledImageGoes)
{
    struct Row {
        const char* what;
        int32_t outW, outH;  // 0: a new record without pixels
        uint8_t keepBuffer;
        int32_t dstW, dstH;
        // Whether the output's pixel pointer must survive the call. The third row is the edge
        // case: 6 x 4 would fit in the 6 x 10 buffer, but with equal widths a new image is still
        // expected.
        bool keepsBuffer;
    } rows[] = {
        {"an output of the target size", 6, 4, 0, 6, 4, true},
        {"keepBuffer and a smaller target", 10, 10, 1, 6, 4, true},
        {"keepBuffer and a target as wide", 6, 10, 1, 6, 4, false},
        {"no keepBuffer, a smaller target", 10, 10, 0, 6, 4, false},
        {"a new output without pixels", 0, 0, 0, 6, 4, false},
        {"a new output without pixels and a 1 x 1 target", 0, 0, 0, 1, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ObjectNode* src = AddRandomImage("W0/src", 9, 7, ALPHAS_ANY);
        ObjectNode* out = r.outW ? AddRandomImage("W0/out", r.outW, r.outH, ALPHAS_ANY) : AddBareLayer("W0/out");
        Rec(out)->keepBuffer = r.keepBuffer;
        // Source and output start with opposite flags, so the flag afterwards shows which of the
        // two was kept.
        Rec(src)->hasAlpha = 1;
        Rec(out)->hasAlpha = 0;
        const uint8_t* before = Rec(out)->pixels.get();
        const rs::Bytes want = Bicubic(Rec(src), r.dstW, r.dstH);
        ASSERT_EQ(ScaleLayerRegion(src, out, 0, 0, 800, 600, r.dstW * 100, r.dstH * 100, 1, SCALE_BICUBIC), 0);
        EXPECT_EQ(Rec(out)->pixels.get() == before, r.keepsBuffer);
        EXPECT_EQ(Rec(out)->width, r.dstW);
        EXPECT_EQ(Rec(out)->height, r.dstH);
        // A reused buffer keeps the output's own 0; a new image takes the source's 1.
        EXPECT_EQ(Rec(out)->hasAlpha, r.keepsBuffer ? 0 : 1);
        // Pixels steps by the new width, so when a 10 x 10 buffer is reused for 6 x 4 this holds
        // only if the rows are packed at 6 pixels from the start of the buffer.
        EXPECT_TRUE(Pixels(Rec(out)) == want);
        EXPECT_EQ(Rec(src)->width, 9);
        // Both names are used again by the next row, so the layers are removed here.
        DeleteLayerTree(out);
        DeleteLayerTree(src);
    }
}

TEST_F(ImageOps, ScalingALayerIntoItselfReadsTheOldImage)
{
    ObjectNode* src = AddRandomImage("W0/src", 8, 6, ALPHAS_ANY);
    const rs::Bytes want = Bicubic(Rec(src), 8, 6);
    const uint8_t* before = Rec(src)->pixels.get();
    // The target has the source's size, so the buffer stays and is both read and written; without
    // a copy of the old pixels, later taps would read scaled ones.
    ASSERT_EQ(ScaleLayerRegion(src, src, 0, 0, 700, 500, 800, 600, 1, SCALE_BICUBIC), 0);
    EXPECT_EQ(Rec(src)->pixels.get(), before);
    EXPECT_TRUE(Pixels(Rec(src)) == want);
}

TEST_F(ImageOps, AnUnknownModeGivesATransparentImage)
{
    ObjectNode* src = AddRandomImage("W0/src", 8, 6, ALPHAS_ANY);
    // Mode 33 still returns 0: the 5 x 3 image is made, and no scaler fills it.
    ASSERT_EQ(ScaleLayerRegion(src, nullptr, 0, 0, 700, 500, 500, 300, 0, 33), 0);
    EXPECT_EQ(Rec(src)->width, 5);
    EXPECT_TRUE(Pixels(Rec(src)) == rs::Bytes(5 * 3 * 4, 0));
}

TEST_F(ImageOps, ASourceWithoutPixelsChangesNothing)
{
    ObjectNode* src = AddBareLayer("W0/src");
    ObjectNode* out = AddRandomImage("W0/out", 3, 3, ALPHAS_ANY);
    const rs::Bytes before = AllBytes(Rec(out));
    // Neither call treats the missing source image as an error: both return 0, and the output
    // keeps its size and bytes.
    EXPECT_EQ(ScaleLayerRegion(src, out, 0, 0, 0, 0, 300, 300, 1, SCALE_BICUBIC), 0);
    EXPECT_EQ(RotateLayer(src, out, 0, 0, 0, 0, 90, 1, ROTATE_CLEAR), 0);
    EXPECT_EQ(AllBytes(Rec(out)), before);
}

TEST_F(ImageOps, AFailedAllocationReportsAndLeavesTheTarget)
{
    SetLayerPixelsAllocRefusal(RefuseSize);
    // Both images are made before the loop picks a size to refuse, which matters because the
    // rotation's refused size is the source's own 8 x 6.
    ObjectNode* src = AddRandomImage("W0/src", 8, 6, ALPHAS_ANY);
    ObjectNode* out = AddRandomImage("W0/out", 3, 3, ALPHAS_ANY);
    // Differs from the output's 0, so a flag copied before the allocation failed would show below.
    Rec(src)->hasAlpha = 1;
    const rs::Bytes before = AllBytes(Rec(out));
    const uint8_t* pixels = Rec(out)->pixels.get();
    for (int op = 0; op < 2; op++) {
        SCOPED_TRACE(op == 0 ? "scale" : "rotate");
        // The size each operation needs for its new image: 5 x 4 is the scale target 500, 400 and
        // 8 x 6 is the source size a rotation gives its output. The 3 x 3 output matches neither,
        // so an allocation cannot be avoided.
        g_refusedWidth = op == 0 ? 5 : 8;
        g_refusedHeight = op == 0 ? 4 : 6;
        ClearReports();
        const int result = op == 0 ? ScaleLayerRegion(src, out, 0, 0, 700, 500, 500, 400, 1, SCALE_BICUBIC)
                                   : RotateLayer(src, out, 0, 0, 0, 0, 45, 1, ROTATE_CLEAR);
        EXPECT_EQ(result, -1);
        ExpectReport(104030, true);
        EXPECT_EQ(Rec(out)->pixels.get(), pixels);
        EXPECT_EQ(Rec(out)->width, 3);
        EXPECT_EQ(Rec(out)->hasAlpha, 0);
        EXPECT_EQ(AllBytes(Rec(out)), before);
    }
    // The hook outlives the test, so it is taken out before other tests allocate images.
    SetLayerPixelsAllocRefusal(nullptr);
}

// Every angle on every shape, both kernels, into an output of the same size filled with a sentinel.
TEST_F(ImageOps, RotationMatchesItsReference)
{
    // Includes angles outside one turn: -90, and 765, which is two full turns and 45.
    const int32_t angles[] = {0, 90, 180, 270, 360, 45, 30, -90, 765};
    // Here x2 and y2 hold width and height, not the last pixel as in Bicubic. The shapes cover
    // wide, square and tall images with even and odd sides.
    const rs::Rect shapes[] = {{0, 0, 4, 2}, {0, 0, 5, 5}, {0, 0, 2, 6}, {0, 0, 7, 3}};
    for (const rs::Rect& shape : shapes)
        for (int32_t angle : angles)
            for (int32_t type : {ROTATE_CLEAR, ROTATE_OVERLAY}) {
                SCOPED_TRACE(std::to_string(shape.x2) + "x" + std::to_string(shape.y2) + " by " +
                             std::to_string(angle) + (type == ROTATE_CLEAR ? " clear" : " overlay"));
                ObjectNode* src = AddRandomImage("W0/src", shape.x2, shape.y2, ALPHAS_ANY);
                ObjectNode* out = AddImage("W0/out", shape.x2, shape.y2, 0, 0);
                Fill(Rec(out), SENTINEL);
                // The sentinel-filled output is passed as the background, so the reference also
                // settles which pixels the kernel must leave alone. It has to be read before
                // RotateLayer overwrites it.
                const rs::Bytes want =
                    rs::Rotate(AllBytes(Rec(src)), shape.x2, shape.y2, angle, Pixels(Rec(out)), type == ROTATE_CLEAR);
                const uint8_t* before = Rec(out)->pixels.get();
                ASSERT_EQ(RotateLayer(src, out, 0, 0, 0, 0, angle, 1, type), 0);
                EXPECT_EQ(Rec(out)->pixels.get(), before);
                EXPECT_TRUE(Pixels(Rec(out)) == want);
                DeleteLayerTree(out);
                DeleteLayerTree(src);
            }
}

// A square turned by 90: the clear kernel leaves the last column 0.
TEST_F(ImageOps, AQuarterTurnOfASquareLeavesTheLastColumnClear)
{
    ObjectNode* src = AddImage("W0/src", 5, 5, 0, 0);
    // With one colour throughout, where a source pixel lands does not matter; a result pixel is
    // either this value or cleared.
    Fill(Rec(src), 0xFF112233u);
    ASSERT_EQ(RotateLayer(src, nullptr, 0, 0, 0, 0, 90, 0, ROTATE_CLEAR), 0);
    const rs::Bytes px = Pixels(Rec(src));
    for (int y = 0; y < 5; y++) {
        EXPECT_EQ(Pixel(px, 5, 4, y), 0u) << y;
        EXPECT_EQ(Pixel(px, 5, 0, y), 0xFF112233u) << y;
    }
}

TEST_F(ImageOps, RotationIntoAnOutputOfAnotherSizeOrItself)
{
    ObjectNode* src = AddRandomImage("W0/src", 7, 3, ALPHAS_ANY);
    ObjectNode* out = AddRandomImage("W0/out", 4, 4, ALPHAS_ANY);
    // Serves both references, so the second check also relies on the first rotation leaving the
    // source unchanged.
    const rs::Bytes original = AllBytes(Rec(src));
    const rs::Bytes overlay = rs::Rotate(original, 7, 3, 45, rs::Bytes(7 * 3 * 4, 0), false);
    // The 4 x 4 output does not fit the 7 x 3 source, so it gets a new image of the source's size.
    ASSERT_EQ(RotateLayer(src, out, 0, 0, 0, 0, 45, 1, ROTATE_OVERLAY), 0);
    EXPECT_EQ(Rec(out)->width, 7);
    EXPECT_EQ(Rec(out)->height, 3);
    EXPECT_TRUE(Pixels(Rec(out)) == overlay) << "a new image starts transparent black";
    // Into itself: the kernel reads the image as it was, not pixels already turned.
    const rs::Bytes turned = rs::Rotate(original, 7, 3, 30, Pixels(Rec(src)), true);
    ASSERT_EQ(RotateLayer(src, src, 0, 0, 0, 0, 30, 1, ROTATE_CLEAR), 0);
    EXPECT_TRUE(Pixels(Rec(src)) == turned);
}

TEST_F(ImageOps, RotationSetsTheAlphaFlagForTurnsOtherThanHalfTurns)
{
    const struct {
        int32_t angle;
        uint8_t sourceFlag, want;
    } rows[] = {{90, 0, 1}, {45, 0, 1}, {-45, 0, 1}, {180, 0, 0}, {360, 0, 0}, {180, 1, 1}, {360, 1, 1}};
    for (const auto& r : rows) {
        ObjectNode* src = AddRandomImage("W0/src", 4, 2, ALPHAS_ANY);
        ObjectNode* out = AddRandomImage("W0/out", 4, 2, ALPHAS_ANY);
        Rec(src)->hasAlpha = r.sourceFlag;
        // Starts at the opposite of the expected value, so the check passes only if the call
        // writes the flag. Rotation does so even into an output of the same size, where scaling
        // leaves the flag alone.
        Rec(out)->hasAlpha = uint8_t(1 - r.want);
        ASSERT_EQ(RotateLayer(src, out, 0, 0, 0, 0, r.angle, 1, ROTATE_CLEAR), 0);
        EXPECT_EQ(Rec(out)->hasAlpha, r.want) << r.angle;
        DeleteLayerTree(out);
        DeleteLayerTree(src);
    }
}

}  // namespace
