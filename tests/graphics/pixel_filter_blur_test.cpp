// The neighbourhood filters against their references: box blur with and without the alpha flag, and
// the mosaic's grid through the region's centre.
#include <cstdint>
#include <vector>

#include "tests/graphics/pixel_filter_test_support.h"

namespace {

TEST_F(PixelFilterWorld, BoxBlurMatchesTheReference)
{
    // The reference takes the alpha flag as a bool, so the lambda turns the layer's byte into one:
    // a value other than 0 counts as set.
    ExpectMatchesReference(FILTER_BOX_BLUR, {0, 1, 2, 7, 256},
                           [](const ref::Image& s, const ref::Region& r, int32_t v, uint8_t flag, int*) {
                               return ref::Blur(s, r, v, flag != 0);
                           });
}

TEST_F(PixelFilterWorld, BoxBlurOfAWideRadiusAveragesWholeRowsAndColumns)
{
    // INT32_MAX is the radius at which x + radius no longer fits 32 bits from x = 1 on, and -5
    // covers a value below zero.
    ExpectMatchesReference(FILTER_BOX_BLUR, {-5, INT32_MAX},
                           [](const ref::Image& s, const ref::Region& r, int32_t v, uint8_t flag, int*) {
                               return ref::Blur(s, r, v, flag != 0);
                           });
}

TEST_F(PixelFilterWorld, MosaicMatchesTheReference)
{
    ExpectMatchesReference(FILTER_MOSAIC, {0, 1, 2, 10, 256, INT32_MAX},
                           [](const ref::Image& s, const ref::Region& r, int32_t v, uint8_t, int*) {
                               return ref::Mosaic(s, r, v);
                           });
}

// f = 10 on 25 x 25: column blocks 0-1, 2-11, 12-21 and 22-24 (the grid through 12 and 12), rows alike.
TEST_F(PixelFilterWorld, MosaicBlocksOfTenOnTwentyFiveLieOnTheCentre)
{
    ref::Image image{25, 25, std::vector<uint8_t>(25 * 25 * 4)};
    for (int32_t y = 0; y < 25; ++y)
        for (int32_t x = 0; x < 25; ++x) {
            uint8_t* p = image.at(x, y);
            // Blue holds the column and green the row, so a block's mean in one channel depends on
            // one axis alone. Alpha x + y reaches 48 at most and differs between neighbours, so
            // averaging it would show.
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 0, p[3] = uint8_t(x + y);
        }
    ObjectNode* src = AddPictureLayer("W0/src", image, 0);
    ASSERT_EQ(ApplyPixelFilter(FILTER_MOSAIC, src, nullptr, 0, 0, 24, 24, 10, 0, 0), 0);
    // Both ends are inclusive, and means are cut down to whole numbers: columns 2 to 11 average
    // 6.5 and give 6, columns 0 and 1 average 0.5 and give 0.
    struct Block {
        int32_t first, last, mean;
    } blocks[] = {{0, 1, 0}, {2, 11, 6}, {12, 21, 16}, {22, 24, 23}};
    const ref::Image got = ImageOf(Rec(src));
    for (const Block& bx : blocks)
        for (const Block& by : blocks)
            for (int32_t y = by.first; y <= by.last; ++y)
                for (int32_t x = bx.first; x <= bx.last; ++x) {
                    SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
                    EXPECT_EQ(got.at(x, y)[0], bx.mean);
                    EXPECT_EQ(got.at(x, y)[1], by.mean);
                    // The mosaic averages colours but leaves each pixel its own alpha.
                    EXPECT_EQ(got.at(x, y)[3], x + y);
                }
}

}  // namespace
