// The filters that move whole pixels against their references: the region copies, mirror left to right and flip top to
// bottom, with the flip of a region that does not start at the top row.
#include <cstdint>
#include <vector>

#include "tests/graphics/pixel_filter_test_support.h"

namespace {

TEST_F(PixelFilterWorld, MirrorMatchesTheReference)
{
    ExpectMatchesReference(FILTER_MIRROR, {0, 1},
                           [](const ref::Image& s, const ref::Region& r, int32_t, uint8_t, int*) {
                               return ref::Mirror(s, r);
                           });
}

TEST_F(PixelFilterWorld, FlipMatchesTheReference)
{
    ExpectMatchesReference(FILTER_FLIP, {0, 1}, [](const ref::Image& s, const ref::Region& r, int32_t, uint8_t, int*) {
        return ref::Flip(s, r);
    });
}

TEST_F(PixelFilterWorld, RegionCopiesMatchTheReference)
{
    for (int32_t filter : {FILTER_COPY_WITH_ATTRIBUTES, FILTER_COPY}) {
        SCOPED_TRACE(filter);
        ExpectMatchesReference(filter, {0}, [](const ref::Image& s, const ref::Region& r, int32_t, uint8_t, int*) {
            return ref::Copy(s, r);
        });
    }
}

// Mirror of (0, 0)-(9, 0) of a 100-pixel row takes source columns 99 down to 90.
TEST_F(PixelFilterWorld, MirrorOfTheRowStartTakesTheRowEnd)
{
    ref::Image image{100, 1, std::vector<uint8_t>(400)};
    for (int32_t x = 0; x < 100; ++x) image.at(x, 0)[0] = uint8_t(x);
    ObjectNode* src = AddPictureLayer("W0/src", image, 0);
    ASSERT_EQ(ApplyPixelFilter(FILTER_MIRROR, src, nullptr, 0, 0, 9, 0, 0, 0, 0), 0);
    ASSERT_EQ(Rec(src)->width, 10);
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(PixelAt(Rec(src), x, 0) & 0xFF, uint32_t(99 - x));
}

// The flipped region: rows from the top row reversed, and from row 3 reversed within the region.
TEST_F(PixelFilterWorld, FlipReversesTheRegionsRows)
{
    ref::Image image{3, 8, std::vector<uint8_t>(3 * 8 * 4)};
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 3; ++x) image.at(x, y)[1] = uint8_t(y * 10 + x);
    struct Row {
        const char* what;
        int32_t y1, y2;
    } rows[] = {{"the whole layer", 0, 7}, {"from the top row", 0, 4}, {"from row 3", 3, 6}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ObjectNode* src = AddPictureLayer("W0/src", image, 0);
        ASSERT_EQ(ApplyPixelFilter(FILTER_FLIP, src, nullptr, 0, row.y1, 2, row.y2, 0, 0, 0), 0);
        ASSERT_EQ(Rec(src)->height, row.y2 - row.y1 + 1);
        for (int32_t y = 0; y <= row.y2 - row.y1; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ((PixelAt(Rec(src), x, y) >> 8) & 0xFF, uint32_t((row.y2 - y) * 10 + x));
        FreeLayerNode(src);
    }
}

}  // namespace
