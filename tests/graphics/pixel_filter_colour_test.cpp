// The per-pixel colour filters against their references: brightness, colour balance, threshold, fills,
// negative, saturation and sepia, and the edge cases of their formulas.
#include <cstdint>
#include <vector>

#include "tests/graphics/pixel_filter_test_support.h"

namespace {

// The two ends of the range, and both sides of 128, the value at which brightness and saturation
// change nothing.
const std::vector<int32_t> LEVELS = {0, 1, 127, 128, 129, 255, 256};

// Each colour filter over its table of values.
TEST_F(PixelFilterWorld, ColourFiltersMatchTheirReferences)
{
    using R = ref::Region;
    using I = ref::Image;
    // The references share one signature so that they fit one table; a lambda leaves the
    // parameters its formula doesn't need unnamed. Values travel as int32_t, so 0xFF123456 arrives
    // negative and the colour balance lambda casts it back to the same 32 bits.
    struct Row {
        const char* what;
        int32_t filter;
        std::vector<int32_t> values;
        PixelFilterWorld::Reference reference;
    } rows[] = {
        {"brightness", FILTER_BRIGHTNESS, LEVELS,
         [](const I& s, const R& r, int32_t v, uint8_t, int*) { return ref::Brightness(s, r, v); }},
        {"brightness outside the command's range", FILTER_BRIGHTNESS, {-1000, 400, 1000, INT32_MAX, INT32_MIN},
         [](const I& s, const R& r, int32_t v, uint8_t, int*) { return ref::Brightness(s, r, v); }},
        {"colour balance", FILTER_COLOR_BALANCE,
         {0x000000, 0x808080, 0xFFFFFF, 0x00FF80, 0x7F8081, int32_t(0xFF123456)},
         [](const I& s, const R& r, int32_t v, uint8_t, int*) { return ref::ColourBalance(s, r, uint32_t(v)); }},
        {"threshold", FILTER_THRESHOLD, LEVELS,
         [](const I& s, const R& r, int32_t v, uint8_t, int*) { return ref::Threshold(s, r, v); }},
        {"negative", FILTER_NEGATIVE, {0, 1},
         [](const I& s, const R& r, int32_t, uint8_t, int*) { return ref::Negative(s, r); }},
        {"saturation", FILTER_SATURATION, LEVELS,
         [](const I& s, const R& r, int32_t v, uint8_t, int*) { return ref::Saturation(s, r, v); }},
        {"saturation outside the command's range", FILTER_SATURATION, {-300, 400, INT32_MAX, INT32_MIN},
         [](const I& s, const R& r, int32_t v, uint8_t, int*) { return ref::Saturation(s, r, v); }},
        {"sepia", FILTER_SEPIA, {0, 0xFFFFFF},
         [](const I& s, const R& r, int32_t, uint8_t, int*) { return ref::Sepia(s, r); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExpectMatchesReference(row.filter, row.values, row.reference);
    }
}

TEST_F(PixelFilterWorld, FillsMatchTheReference)
{
    // Alpha bytes 0, 128 and 255 in the value's high byte (types 1 and 3) and low byte (type 2).
    const std::vector<int32_t> values = {int32_t(0x00336699), int32_t(0x80336699), int32_t(0xFF336699),
                                         int32_t(0x12345600), int32_t(0x12345680), int32_t(0x123456FF)};
    // Each type runs over all six values, so it also meets the ones laid out for the other byte
    // order: type 2 finds 0x99 in the low byte of 0x80336699, and types 1 and 3 find 0x12 in the
    // high byte of 0x12345680.
    for (int32_t type : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "fill type " << type);
        ExpectMatchesReference(
            FILTER_FILL, values,
            [type](const ref::Image& s, const ref::Region& r, int32_t v, uint8_t, int* flag) {
                // The fill type isn't among the lambda's parameters, so it is captured. The
                // reference also gets the flag pointer, because a fill can change the layer's
                // alpha flag as well as its pixels.
                return ref::Fill(s, r, uint32_t(v), type, flag);
            },
            type);
    }
}

// Every (B, G, R) in steps of 5 at the gains that limit themselves.
TEST_F(PixelFilterWorld, SaturationOverTheColourCubeMatchesTheReference)
{
    std::vector<uint8_t> cube;
    // The counters are int because a uint8_t would wrap from 255 to 4 and the loop would not end.
    // Each channel takes 52 values, which makes 52 * 52 * 52 = 140608 pixels.
    for (int b = 0; b <= 255; b += 5)
        for (int g = 0; g <= 255; g += 5)
            for (int r = 0; r <= 255; r += 5)
                cube.insert(cube.end(), {uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(b ^ g)});
    // The cube is laid out as a single row, one pixel for every four bytes.
    const ref::Image image{int32_t(cube.size() / 4), 1, cube};
    for (int32_t v : {129, 200, 256, 0, 64}) {
        SCOPED_TRACE(testing::Message() << "saturation " << v);
        // Region corners are inclusive, so the right edge is w - 1 and the bottom edge of the
        // single row is 0.
        const ref::Region whole{0, 0, image.w - 1, 0};
        // With no output layer the filter overwrites its source, so each gain needs a fresh copy
        // of the cube; otherwise the second would start from the first one's result.
        ObjectNode* src = AddPictureLayer("W0/src", image, 0);
        ASSERT_EQ(ApplyPixelFilter(FILTER_SATURATION, src, nullptr, 0, 0, image.w - 1, 0, v, 0, 0), 0);
        EXPECT_EQ(FirstDifference(ImageOf(Rec(src)), ref::Saturation(image, whole, v)), "");
        FreeLayerNode(src);
    }
}

// One pixel through one filter: the edge cases of the formulas.
TEST_F(PixelFilterWorld, EdgeCasesOfTheColourFormulas)
{
    // The two threshold rows sit on either side of the limit 3 * 128 = 384: 127 + 128 + 128 = 383
    // turns black, 128 + 128 + 128 = 384 turns white. Saturation 0 turns 90, 60 and 30 into their
    // mean, 60 (0x3C).
    struct Row {
        const char* what;
        int32_t filter, value, fillType;
        // The wanted alpha equals the pixel's in each row but the fill, where a type 1 value with
        // alpha 0 still gives 0xFF.
        uint32_t pixel, want;  // 0xAARRGGBB
    } rows[] = {
        {"brightness 128 is neutral", FILTER_BRIGHTNESS, 128, 0, 0x7F10E0FFu, 0x7F10E0FFu},
        {"saturation 128 is neutral", FILTER_SATURATION, 128, 0, 0x7F10E0FFu, 0x7F10E0FFu},
        {"colour balance 0x808080 is neutral", FILTER_COLOR_BALANCE, 0x808080, 0, 0x7F10E0FFu, 0x7F10E0FFu},
        {"blur of one pixel", FILTER_BOX_BLUR, 5, 0, 0x7F10E0FFu, 0x7F10E0FFu},
        {"saturation 0 gives grey", FILTER_SATURATION, 0, 0, 0xFF5A3C1Eu, 0xFF3C3C3Cu},
        {"brightness 256 on 200", FILTER_BRIGHTNESS, 256, 0, 0x00C8C8C8u, 0x00FFFFFFu},
        {"brightness 0 on 100", FILTER_BRIGHTNESS, 0, 0, 0x00646464u, 0x00000000u},
        {"threshold 128 below 384", FILTER_THRESHOLD, 128, 0, 0x447F8080u, 0x44000000u},
        {"threshold 128 at 384", FILTER_THRESHOLD, 128, 0, 0x44808080u, 0x44FFFFFFu},
        {"fill type 1 with alpha 0 in the value", FILTER_FILL, 0x00123456, 1, 0x11223344u, 0xFF123456u},
        {"sepia of black", FILTER_SEPIA, 0, 0, 0xFF000000u, 0xFF110000u},
        {"sepia of white", FILTER_SEPIA, 0, 0, 0x80FFFFFFu, 0x80FFFED2u},
        {"negative", FILTER_NEGATIVE, 0, 0, 0x40102030u, 0x40EFDFCFu},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ref::Image image{1, 1, std::vector<uint8_t>(4)};
        // Copying the number's bytes gives the B, G, R, A order of the image on a little-endian
        // machine: 0x7F10E0FF becomes FF, E0, 10, 7F.
        std::memcpy(image.px.data(), &row.pixel, 4);
        ObjectNode* src = AddPictureLayer("W0/src", image, 0);
        ASSERT_EQ(ApplyPixelFilter(row.filter, src, nullptr, 0, 0, 0, 0, row.value, 0, row.fillType), 0);
        EXPECT_EQ(PixelAt(Rec(src), 0, 0), row.want);
        FreeLayerNode(src);
    }
}

// The alpha flag of type 3 fills on the whole image and on a part of it.
TEST_F(PixelFilterWorld, FillAlphaFlagFollowsAlphaAndCoverage)
{
    // The flag starts opposite to the wanted value in each row, so a fill that leaves it untouched
    // fails.
    struct Row {
        const char* what;
        uint32_t value;
        // The right edge is inclusive on an image 4 wide: 3 covers it all, while 2 leaves the last
        // column with its old pixels.
        int32_t x2;
        uint8_t before, want;
    } rows[] = {
        {"alpha 128 on the whole image sets it", 0x80102030u, 3, 0, 1},
        {"alpha 255 on the whole image clears it", 0xFF102030u, 3, 1, 0},
        {"alpha 255 on a part sets it", 0xFF102030u, 2, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ObjectNode* src = AddPictureLayer("W0/src", ref::RandomImage(4, 4, 7), row.before);
        ASSERT_EQ(ApplyPixelFilter(FILTER_FILL, src, nullptr, 0, 0, row.x2, 3, int32_t(row.value), 0, FILL_PIXEL), 0);
        EXPECT_EQ(Rec(src)->hasAlpha, row.want);
        // A fill that stops at x = 2 must not cut the layer down to the region's 3 columns.
        EXPECT_EQ(Rec(src)->width, 4);
        FreeLayerNode(src);
    }
}

}  // namespace
