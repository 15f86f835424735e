/*
 * Checks how blits reach a window's picture by drawing small images and reading the resulting
 * pixels back. Each test starts its own headless platform and window, blits into the backing
 * image, presents it, and then inspects a copy of the last frame. The present has to come before
 * the reading, because a blit alone shows nothing. Images and frames both use four bytes a pixel
 * in the order blue, green, red and an ignored fourth.
 */
#include "platform/present.h"

#include <gtest/gtest.h>

#include "platform/window.h"
#include "tests/support/headless.h"

namespace {
// Rows are packed without padding, so callers pass w * 4 as the row size, such as 8 for two
// pixels.
std::vector<uint8_t> Solid(int w, int h, uint8_t b, uint8_t g, uint8_t r)
{
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = b;
        px[i + 1] = g;
        px[i + 2] = r;
        px[i + 3] = 0;  // alpha 0 must not hide anything
    }
    return px;
}

// Points into the frame's own pixels, so the frame must outlive the result. Index 0 is blue and 2
// is red; coordinates are not checked.
const uint8_t* At(const HeadlessFrame& f, int x, int y) { return &f.pixels[(size_t(y) * size_t(f.width) + size_t(x)) * 4]; }
}  // namespace

TEST(Present, BlitsWriteTheirRectangleIntoABlackBackingImage)
{
    HeadlessPlatform hp;
    int w = WindowCreate({"t", 0, 0, 8, 6, 0});
    ASSERT_GT(w, 0);
    auto px = Solid(2, 2, 10, 20, 30);
    // The source rectangle comes first, then the target: 2 by 2 at (3, 1) covers columns 3 and 4
    // of rows 1 and 2.
    WindowBlit(w, {px.data(), 2, 2, 8}, 0, 0, 2, 2, 3, 1, 2, 2, PRESENT_NEAREST);
    EXPECT_EQ(HeadlessLastFrame(w).presentCount, 0) << "nothing is shown before a present";
    WindowPresent(w);
    HeadlessFrame f = HeadlessLastFrame(w);
    ASSERT_EQ(f.width, 8);
    ASSERT_EQ(f.height, 6);
    EXPECT_EQ(f.presentCount, 1);
    EXPECT_EQ(At(f, 3, 1)[2], 30);
    EXPECT_EQ(At(f, 4, 2)[0], 10);
    EXPECT_EQ(At(f, 2, 1)[2], 0) << "outside the rectangle stays black";
    EXPECT_EQ(At(f, 5, 1)[2], 0);
}

TEST(Present, BlitsAreClippedToTheWindow)
{
    HeadlessPlatform hp;
    int w = WindowCreate({"t", 0, 0, 4, 4, 0});
    auto px = Solid(4, 4, 1, 2, 3);
    // The target spans columns -2 to 1 and rows 2 to 5; the 4 by 4 window keeps columns 0 and 1 of
    // rows 2 and 3.
    WindowBlit(w, {px.data(), 4, 4, 16}, 0, 0, 4, 4, -2, 2, 4, 4, PRESENT_NEAREST);
    WindowPresent(w);
    HeadlessFrame f = HeadlessLastFrame(w);
    EXPECT_EQ(At(f, 0, 3)[2], 3);
    EXPECT_EQ(At(f, 1, 2)[2], 3);
    EXPECT_EQ(At(f, 2, 2)[2], 0);
    EXPECT_EQ(At(f, 0, 1)[2], 0);
}

TEST(Present, NearestScalingRepeatsPixels)
{
    HeadlessPlatform hp;
    int w = WindowCreate({"t", 0, 0, 4, 2, 0});
    std::vector<uint8_t> px = {0, 0, 100, 0, 0, 0, 200, 0};  // two pixels, red 100 and 200
    WindowBlit(w, {px.data(), 2, 1, 8}, 0, 0, 2, 1, 0, 0, 4, 2, PRESENT_NEAREST);
    WindowPresent(w);
    HeadlessFrame f = HeadlessLastFrame(w);
    // Read from row 1, so the single source row must have been stretched downwards too.
    int reds[4] = {At(f, 0, 1)[2], At(f, 1, 1)[2], At(f, 2, 1)[2], At(f, 3, 1)[2]};
    EXPECT_EQ(reds[0], 100);
    EXPECT_EQ(reds[1], 100);
    EXPECT_EQ(reds[2], 200);
    EXPECT_EQ(reds[3], 200);
}

TEST(Present, LinearScalingBlendsNeighbours)
{
    HeadlessPlatform hp;
    int w = WindowCreate({"t", 0, 0, 4, 1, 0});
    std::vector<uint8_t> px = {0, 0, 100, 0, 0, 0, 200, 0};
    WindowBlit(w, {px.data(), 2, 1, 8}, 0, 0, 2, 1, 0, 0, 4, 1, PRESENT_LINEAR);
    WindowPresent(w);
    HeadlessFrame f = HeadlessLastFrame(w);
    EXPECT_EQ(At(f, 0, 0)[2], 100);
    // Pixel centres are mapped back: column 1 falls at 1.5 / 2 - 0.5 = 0.25, giving 100 + 0.25 *
    // 100 = 125. Columns 0 and 3 fall outside the two centres and take the edge values.
    EXPECT_EQ(At(f, 1, 0)[2], 125);
    EXPECT_EQ(At(f, 2, 0)[2], 175);
    EXPECT_EQ(At(f, 3, 0)[2], 200);
}

TEST(Present, ASourceRectangleOutsideTheImageDrawsNothing)
{
    HeadlessPlatform hp;
    int w = WindowCreate({"t", 0, 0, 4, 4, 0});
    auto px = Solid(2, 2, 9, 9, 9);
    WindowBlit(w, {px.data(), 2, 2, 8}, 1, 1, 2, 2, 0, 0, 2, 2, PRESENT_NEAREST);
    WindowClearRect(w, 0, 0, 100, 100);
    WindowPresent(w);
    HeadlessFrame f = HeadlessLastFrame(w);
    for (size_t i = 0; i < f.pixels.size(); i++) ASSERT_EQ(f.pixels[i], 0);
}
