// The clip of a placement against its formulas, and the blends and comparisons against per-pixel
// references written from the formulas of the over family and of the two-span blend: every byte of the
// destination (spare row included) equal, the hasAlpha outcomes, layers without pixels.
#include <algorithm>
#include <climits>
#include <set>

#include "tests/graphics/layer_ops_reference.h"
#include "tests/graphics/layer_ops_test_support.h"

namespace {

// Both parameters are 64-bit, so a 64-bit position and a 32-bit size can be mixed in one call,
// which the deduction of std::min would reject.
int64_t Min(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t Max(int64_t a, int64_t b) { return a > b ? a : b; }

TEST(LayerOpsClip, EveryCodeGivesTheClipFormulas)
{
    struct Size {
        int32_t aw, ah, bw, bh;
    } sizes[] = {{5, 4, 20, 15}, {30, 25, 20, 15}, {30, 4, 20, 15}, {5, 25, 20, 15}, {20, 15, 20, 15}, {1, 1, 1, 1}};
    // Collects the codes met, so that the test can prove at its end that its sizes and positions
    // reach all the combinations of the four bits.
    std::set<int32_t> codesSeen;
    for (const Size& z : sizes) {
        // The positions sit on and beside the places where a bit flips. For a source 5 wide in 20,
        // x = 15 ends exactly at the edge and leaves bit 8 clear, while 16 sets it.
        const int64_t xs[] = {INT32_MIN, int64_t(INT32_MIN) + 1, -z.aw - 1, -z.aw, -z.aw + 1, -1, 0, 1,
                              z.bw - z.aw - 1, z.bw - z.aw, z.bw - z.aw + 1, z.bw - 1, z.bw, z.bw + 1,
                              int64_t(INT32_MAX) - 1, INT32_MAX};
        const int64_t ys[] = {INT32_MIN, int64_t(INT32_MIN) + 1, -z.ah - 1, -z.ah, -z.ah + 1, -1, 0, 1,
                              z.bh - z.ah - 1, z.bh - z.ah, z.bh - z.ah + 1, z.bh - 1, z.bh, z.bh + 1,
                              int64_t(INT32_MAX) - 1, INT32_MAX};
        // Only the sizes are filled in; the clip is worked out without pixels.
        LayerRecord src, dst;
        src.width = z.aw;
        src.height = z.ah;
        dst.width = z.bw;
        dst.height = z.bh;
        for (int64_t x : xs)
            for (int64_t y : ys) {
                SCOPED_TRACE(std::to_string(z.aw) + "x" + std::to_string(z.ah) + " at " + std::to_string(x) + ", " +
                             std::to_string(y) + " in " + std::to_string(z.bw) + "x" + std::to_string(z.bh));
                // Bit 8 means past the right edge, 2 past the bottom, 4 left of the origin and 1
                // above it. A source 30 wide in 20 at x = -1 sets both 8 and 4, since it sticks
                // out on both sides.
                const int32_t code = (x + z.aw > z.bw ? 8 : 0) | (y + z.ah > z.bh ? 2 : 0) | (x < 0 ? 4 : 0) |
                                     (y < 0 ? 1 : 0);
                EXPECT_EQ(PasteClipCode(&dst, &src, x, y), code);
                codesSeen.insert(code);
                PasteClip c;
                ComputePasteClip(&dst, &src, code, x, y, &c);
                // The formula is not held at 0: a source 5 wide at x = 21 in 20 gives 20 - 21 =
                // -1. A width or height of 0 or less therefore means that nothing is to be drawn.
                EXPECT_EQ(c.width, Min(x + z.aw, z.bw) - Max(x, 0));
                EXPECT_EQ(c.height, Min(y + z.ah, z.bh) - Max(y, 0));
                EXPECT_EQ(c.dstX, Max(x, 0));
                EXPECT_EQ(c.dstY, Max(y, 0));
                // The part cut off on the left is skipped in the source: x = -1 starts reading at
                // source column 1 and writing at destination column 0.
                EXPECT_EQ(c.srcX, Max(-x, 0));
                EXPECT_EQ(c.srcY, Max(-y, 0));
            }
    }
    // Opposite bits occur together only for sources larger than the destination, so dropping the
    // large sizes from the table would break this count.
    EXPECT_EQ(codesSeen.size(), 16u);
}

int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The position is that of the source's top-left corner in the destination, and it may be negative
// or wholly outside.
struct Placement {
    const char* what;
    int64_t x, y;
};
// The source is 12 x 9, the destination 16 x 11.
const Placement PLACEMENTS[] = {
    {"at the origin", 0, 0},           {"at (-10, -10)", -10, -10},      {"inside", 2, 1},
    {"partly right and below", 9, 6},  {"wholly right", 16, 0},          {"wholly below", 0, 11},
    {"wholly left", -12, 0},           {"wholly above", 3, -9},          {"far off in 32 bits", INT32_MIN, INT32_MAX},
};
// The two ends of the alpha range and their neighbours, where shortcuts for transparent or opaque
// pixels and rounding are most likely to part from the formulas.
const std::vector<uint8_t> ALPHAS = {0, 1, 254, 255};

using LayerOpsBlend = LayerOpsWorld;

// Which blend a row of the table runs.
enum BlendKind { PLAIN, SCALED };

TEST_F(LayerOpsBlend, BlendsMatchTheOverFamilyReference)
{
    // Opacity 256 is full weight. Values outside 0 to 256 are clamped for the arithmetic, so 300
    // weighs 256 and -5 weighs 0.
    const int16_t sourceOpacities[] = {0, 1, 128, 255, 256, 300, -5};
    const int16_t destinationOpacities[] = {0, 1, 128, 256, 300, -5};
    ObjectNode* src = AddRandomImage("W0/src", 12, 9, ALPHAS);
    ObjectNode* dst = AddRandomImage("W0/dst", 16, 11, ALPHAS);
    for (int level = 1; level <= 3; level++) {
        // Switches the span kernels; each level has to give the same bytes as the one reference.
        FillSpanKernels(level);
        for (BlendKind kind : {PLAIN, SCALED})
            for (const Placement& at : PLACEMENTS)
                for (int16_t so : sourceOpacities)
                    for (int16_t dop : destinationOpacities) {
                        if (kind == PLAIN && dop != 256) continue;  // the plain blend ignores it
                        SCOPED_TRACE(std::string(kind == PLAIN ? "plain" : "scaled") + ", " + at.what + ", level " +
                                     std::to_string(level) + ", opacity " + std::to_string(so) + " onto " +
                                     std::to_string(dop));
                        // The previous round's blend has overwritten the destination, so both
                        // images get fresh pixels.
                        Randomize(Rec(src), ALPHAS);
                        Randomize(Rec(dst), ALPHAS);
                        Rec(src)->opacity = so;
                        Rec(dst)->opacity = dop;
                        // Cleared first, so that a 1 afterwards can only come from the blend.
                        Rec(dst)->hasAlpha = 0;
                        const std::vector<uint8_t> s = AllBytes(Rec(src));
                        // The expectation starts as a copy of the destination, so pixels that the
                        // source does not reach, and the spare row, are expected to stay as they
                        // were.
                        std::vector<uint8_t> want = AllBytes(Rec(dst));
                        // Only an opacity of exactly 0 makes the plain blend return early. At -5
                        // it still runs with weight 0 and sets hasAlpha, and the scaled blend runs
                        // at every opacity.
                        const bool draws = kind == SCALED || so != 0;
                        for (int64_t y = 0; y < 11 && draws; y++)
                            for (int64_t x = 0; x < 16; x++) {
                                // Walks the destination and maps each pixel back into the source.
                                // At (9, 6) the source reaches columns 9 to 15 and rows 6 to 10;
                                // at (-10, -10) its last row is -2, so nothing lands.
                                const int64_t sx = x - at.x, sy = y - at.y;
                                if (sx < 0 || sy < 0 || sx >= 12 || sy >= 9) continue;
                                const uint32_t d = Pixel(want, 16, x, y), sp = Pixel(s, 12, sx, sy);
                                // The reference gets the test so != 256 apart from the weight, so
                                // opacity 300 goes down the weighted path with the full weight
                                // 256.
                                SetPixel(want, 16, x, y,
                                         OverReference(d, sp, kind == SCALED, Clamp(dop, 0, 256), so != 256,
                                                       Clamp(so, 0, 256)));
                            }
                        const int result = kind == PLAIN ? BlendLayerOnto(src, dst, at.x, at.y)
                                                         : BlendLayerOntoScaled(src, dst, at.x, at.y);
                        EXPECT_EQ(result, 0);
                        // The flag follows the opacity rule alone: a placement wholly outside the
                        // destination sets it too.
                        EXPECT_EQ(Rec(dst)->hasAlpha, draws ? 1 : 0);
                        // Stops at the first mismatch, since later rounds would repeat it many
                        // times over.
                        ASSERT_EQ(AllBytes(Rec(dst)), want);
                        EXPECT_EQ(AllBytes(Rec(src)), s);
                        // Clamping must happen on a copy: the record keeps its 300 or -5.
                        EXPECT_EQ(Rec(src)->opacity, so);
                        EXPECT_EQ(Rec(dst)->opacity, dop);
                    }
    }
}

TEST_F(LayerOpsBlend, BlendThroughMaskMatchesTheTwoSpanReference)
{
    struct MaskSize {
        const char* what;
        int32_t width, height;
    } masks[] = {{"as large as the source", 12, 9}, {"larger", 20, 14}, {"narrower", 7, 9},
                 {"shorter", 12, 4}, {"smaller", 5, 3}, {"one pixel", 1, 1}};
    // The level is clamped to 0 to 255 and raised by one, giving the weights 1, 1, 128, 255, 256
    // and 256.
    const int64_t levels[] = {-5, 0, 127, 254, 255, 1000};
    ObjectNode* src = AddRandomImage("W0/src", 12, 9, ALPHAS);
    ObjectNode* dst = AddRandomImage("W0/dst", 16, 11, ALPHAS);
    for (int kernelLevel = 1; kernelLevel <= 3; kernelLevel++) {
        FillSpanKernels(kernelLevel);
        for (const MaskSize& m : masks) {
            // Each mask has a buffer of its own exact size, so ASan sees any read past it.
            ObjectNode* mask = AddRandomImage((std::string("W0/mask") + m.what).c_str(), m.width, m.height, ALPHAS);
            for (const Placement& at : PLACEMENTS)
                for (int64_t level : levels) {
                    // Weight 128 is where the kernel levels round apart; level 1 is their plain form.
                    if (level == 127 && kernelLevel != 1) continue;
                    SCOPED_TRACE(std::string(m.what) + ", " + at.what + ", level " + std::to_string(level) +
                                 ", kernel level " + std::to_string(kernelLevel));
                    // Only the destination needs new pixels, because the blend must leave the
                    // source and the mask as they are, which is checked below.
                    Randomize(Rec(dst), ALPHAS);
                    Rec(dst)->hasAlpha = 0;
                    const std::vector<uint8_t> s = AllBytes(Rec(src)), mb = AllBytes(Rec(mask));
                    std::vector<uint8_t> want = AllBytes(Rec(dst));
                    const int64_t weight = Clamp(level, 0, 255) + 1;
                    // The mask lies on the source's top-left corner, not the destination's, and
                    // pixels beyond the mask are left alone. With the 5 x 3 mask at (2, 1) only
                    // columns 2 to 6 and rows 1 to 3 are drawn. The row needs no check against the
                    // destination because the loop keeps it within 0 to 10.
                    auto drawn = [&](int64_t x, int64_t y) {
                        const int64_t sx = x - at.x, sy = y - at.y;
                        return x >= 0 && x < 16 && sx >= 0 && sy >= 0 && sx < 12 && sy < 9 && sx < m.width &&
                               sy < m.height;
                    };
                    for (int64_t y = 0; y < 11; y++) {
                        // The row's drawn pixels form one run; its bytes past the last whole 8 follow the
                        // formula at every weight.
                        int64_t first = 16, count = 0;
                        // The start and length of the run come first, because the choice of
                        // formula below depends on a pixel's byte offset within the run.
                        for (int64_t x = 0; x < 16; x++)
                            if (drawn(x, y)) {
                                first = std::min(first, x);
                                count++;
                            }
                        for (int64_t x = 0; x < 16; x++) {
                            if (!drawn(x, y)) continue;
                            const int64_t sx = x - at.x, sy = y - at.y;
                            // At weight 128 the whole 8-byte steps round differently from the
                            // tail. A run of 7 pixels has 28 bytes, of which 24 lie in whole
                            // steps, so six pixels are halved and the seventh follows the general
                            // formula. A run of one pixel has no whole step.
                            if (weight == 128 && (x - first) * 4 < count * 4 / 8 * 8) {
                                // (A >> 1) + (B >> 1) per byte in the 8-byte steps at kernel level 1.
                                uint32_t a = Pixel(s, 12, sx, sy), b = Pixel(mb, m.width, sx, sy), out = 0;
                                // Each byte is halved before the addition, so two odd bytes lose
                                // one: 255 and 255 give 127 + 127 = 254.
                                for (int k = 0; k < 4; k++)
                                    out |= (((a >> (8 * k)) & 0xFF) / 2 + ((b >> (8 * k)) & 0xFF) / 2) << (8 * k);
                                SetPixel(want, 16, x, y, out);
                            } else {
                                // The mix is between the source and the mask pixel; the
                                // destination's former pixel does not enter.
                                SetPixel(want, 16, x, y,
                                         Lerp3Reference(Pixel(s, 12, sx, sy), Pixel(mb, m.width, sx, sy), weight));
                            }
                        }
                    }
                    EXPECT_EQ(BlendThroughMask(src, mask, dst, at.x, at.y, level), 0);
                    // Set even where the placement or the mask leaves nothing to draw.
                    EXPECT_EQ(Rec(dst)->hasAlpha, 1);
                    ASSERT_EQ(AllBytes(Rec(dst)), want);
                    EXPECT_EQ(AllBytes(Rec(src)), s);
                    EXPECT_EQ(AllBytes(Rec(mask)), mb);
                }
        }
    }
}

TEST_F(LayerOpsBlend, KeepDifferingAndMatchingPixels)
{
    ObjectNode* src = AddRandomImage("W0/src", 12, 9, ALPHAS);
    ObjectNode* dst = AddRandomImage("W0/dst", 16, 11, ALPHAS);
    for (bool matching : {false, true})
        for (const Placement& at : PLACEMENTS) {
            SCOPED_TRACE(std::string(matching ? "matching, " : "differing, ") + at.what);
            Randomize(Rec(dst), ALPHAS);
            // Half of the pixels where the source lands are copies of it.
            for (int64_t y = 0; y < 11; y++)
                for (int64_t x = 0; x < 16; x++) {
                    const int64_t sx = x - at.x, sy = y - at.y;
                    // Copies go where x + y is even, a checkerboard. Random pixels would hardly
                    // ever equal the source by chance, so without the copies the equal case would
                    // go untested.
                    if (sx < 0 || sy < 0 || sx >= 12 || sy >= 9 || (x + y) % 2) continue;
                    std::memcpy(Rec(dst)->pixels.get() + (y * 16 + x) * 4, Rec(src)->pixels.get() + (sy * 12 + sx) * 4, 4);
                }
            Rec(dst)->hasAlpha = 0;
            const std::vector<uint8_t> s = AllBytes(Rec(src));
            std::vector<uint8_t> want = AllBytes(Rec(dst));
            for (int64_t y = 0; y < 11; y++)
                for (int64_t x = 0; x < 16; x++) {
                    const int64_t sx = x - at.x, sy = y - at.y;
                    if (sx < 0 || sy < 0 || sx >= 12 || sy >= 9) continue;
                    const uint32_t sp = Pixel(s, 12, sx, sy);
                    // All four bytes count, so pixels of the same colour but different alpha
                    // differ.
                    const bool equal = Pixel(want, 16, x, y) == sp;
                    // Kept pixels hold the source's value, which in the differing case replaces
                    // what the destination had; the others become 0 in all four bytes. Pixels
                    // outside the source's area are not cleared.
                    SetPixel(want, 16, x, y, equal == matching ? sp : 0);
                }
            EXPECT_EQ(matching ? KeepMatchingPixels(src, dst, at.x, at.y) : KeepDifferingPixels(src, dst, at.x, at.y),
                      0);
            EXPECT_EQ(Rec(dst)->hasAlpha, 1);
            ASSERT_EQ(AllBytes(Rec(dst)), want);
            EXPECT_EQ(AllBytes(Rec(src)), s);
        }
}

TEST_F(LayerOpsBlend, ALayerComparedWithItself)
{
    ObjectNode* a = AddRandomImage("W0/a", 12, 9, ALPHAS);
    std::vector<uint8_t> before = AllBytes(Rec(a));
    // Source and destination are one record here, so each pixel equals itself and the whole image
    // is cleared.
    EXPECT_EQ(KeepDifferingPixels(a, a, 0, 0), 0);
    std::vector<uint8_t> want = before;
    std::memset(want.data(), 0, 12 * 9 * 4);  // transparent black; the spare row stays
    EXPECT_EQ(AllBytes(Rec(a)), want);

    // The image is all zero after the first comparison, and a wrongly cleared result would then
    // look right, so it gets new pixels.
    Randomize(Rec(a), ALPHAS);
    before = AllBytes(Rec(a));
    EXPECT_EQ(KeepMatchingPixels(a, a, 0, 0), 0);
    EXPECT_EQ(AllBytes(Rec(a)), before);
}

// Every blend and comparison onto and from a new record without pixels: nothing written, hasAlpha as
// each operation sets it.
TEST_F(LayerOpsBlend, LayersWithoutPixels)
{
    ObjectNode* image = AddRandomImage("W0/image", 12, 9, ALPHAS);
    ObjectNode* mask = AddRandomImage("W0/mask", 12, 9, ALPHAS);
    ObjectNode* bare = AddBareLayer("W0/bare");
    ObjectNode* bare2 = AddBareLayer("W0/bare2");
    // One signature serves all five operations: the lambdas capture nothing and so convert to
    // plain function pointers, and those without a mask ignore that argument.
    struct Row {
        const char* what;
        int (*run)(ObjectNode* src, ObjectNode* mask, ObjectNode* dst);
        bool setsAlpha;  // with the source at opacity 256
    } operations[] = {
        {"BlendLayerOnto", [](ObjectNode* s, ObjectNode*, ObjectNode* d) { return BlendLayerOnto(s, d, 0, 0); }, true},
        {"BlendLayerOntoScaled", [](ObjectNode* s, ObjectNode*, ObjectNode* d) { return BlendLayerOntoScaled(s, d, 0, 0); },
         true},
        {"BlendThroughMask", [](ObjectNode* s, ObjectNode* m, ObjectNode* d) { return BlendThroughMask(s, m, d, 0, 0, 255); },
         true},
        {"KeepDifferingPixels", [](ObjectNode* s, ObjectNode*, ObjectNode* d) { return KeepDifferingPixels(s, d, 0, 0); },
         true},
        {"KeepMatchingPixels", [](ObjectNode* s, ObjectNode*, ObjectNode* d) { return KeepMatchingPixels(s, d, 0, 0); },
         true},
    };
    // The image named mask also serves as a destination, so that a missing or bare mask can be
    // tried with a source and a destination that have pixels.
    struct Trio {
        const char* what;
        ObjectNode *src, *mask, *dst;
    } trios[] = {{"onto a bare layer", image, mask, bare},
                 {"from a bare layer", bare, mask, image},
                 {"through a bare mask", image, bare, mask},
                 {"through a missing mask", image, nullptr, mask},
                 {"bare onto bare", bare, bare2, bare2}};
    for (const Row& op : operations)
        for (const Trio& t : trios) {
            // The other operations run only where the source or the destination is bare, which
            // leaves them three of the five rows; with two full images they would really draw.
            if (std::string(op.what) != "BlendThroughMask" && t.src != bare && t.dst != bare && t.dst != bare2)
                continue;  // the mask matters only to the masked blend
            SCOPED_TRACE(std::string(op.what) + " " + t.what);
            Rec(t.dst)->hasAlpha = 0;
            // Either image can be the destination, so the bytes of both are compared after the
            // call.
            const std::vector<uint8_t> image0 = AllBytes(Rec(image)), mask0 = AllBytes(Rec(mask));
            EXPECT_EQ(op.run(t.src, t.mask, t.dst), 0);
            EXPECT_EQ(Rec(t.dst)->hasAlpha, op.setsAlpha ? 1 : 0);
            EXPECT_EQ(AllBytes(Rec(image)), image0);
            EXPECT_EQ(AllBytes(Rec(mask)), mask0);
            // Drawing onto a bare layer must not give it a buffer.
            EXPECT_EQ(Rec(bare)->pixels, nullptr);
            EXPECT_EQ(Rec(bare2)->pixels, nullptr);
        }
    // At opacity 0 the plain blend leaves hasAlpha alone, the scaled one sets it.
    Rec(bare)->opacity = 0;
    Rec(image)->hasAlpha = 0;
    // The early return at opacity 0 comes before the flag is set, even though this source has no
    // pixels anyway.
    EXPECT_EQ(BlendLayerOnto(bare, image, 0, 0), 0);
    EXPECT_EQ(Rec(image)->hasAlpha, 0);
    EXPECT_EQ(BlendLayerOntoScaled(bare, image, 0, 0), 0);
    EXPECT_EQ(Rec(image)->hasAlpha, 1);
    // NULL nodes do nothing.
    EXPECT_EQ(BlendLayerOnto(nullptr, image, 0, 0), 0);
    EXPECT_EQ(BlendThroughMask(image, mask, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(KeepMatchingPixels(nullptr, nullptr, 0, 0), 0);
}

}  // namespace
