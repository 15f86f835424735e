// The window shape: the region of a bitmap's pixels that are not opaque black against runs counted by a
// reference, the rectangle limit, and the shape command keeping the old shape when refused.
#include "tests/shell/window_commands_test_support.h"

#include <algorithm>
#include <random>

namespace {

using WindowShape = WindowCmdTest;

// The runs of pixels that are not 0xFF000000, counted row by row: what the region must hold.
struct ShapeRun {
    int32_t left, top, right, bottom;
    bool operator==(const WindowShapeRect& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
};
std::vector<ShapeRun> ReferenceRuns(const ShapeBitmap& b)
{
    std::vector<ShapeRun> runs;
    for (int32_t y = 0; y < b.height; y++) {
        int32_t start = -1;
        for (int32_t x = 0; x <= b.width; x++) {
            bool hole = true;
            if (x < b.width) {
                const uint8_t* p = &b.pixels[(size_t(y) * size_t(b.width) + size_t(x)) * 4];
                hole = p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0xFF;
            }
            if (!hole && start < 0) start = x;
            if (hole && start >= 0) {
                runs.push_back({start, y, x, y + 1});
                start = -1;
            }
        }
    }
    return runs;
}

ShapeBitmap Bitmap(int32_t width, int32_t height, uint32_t colour)
{
    ShapeBitmap b;
    b.width = width;
    b.height = height;
    b.pixels.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < size_t(width) * size_t(height); i++) std::memcpy(&b.pixels[i * 4], &colour, 4);
    return b;
}

void Put(ShapeBitmap& b, int32_t x, int32_t y, uint32_t colour)
{
    std::memcpy(&b.pixels[(size_t(y) * size_t(b.width) + size_t(x)) * 4], &colour, 4);
}

constexpr uint32_t BLACK = 0xFF000000u, WHITE = 0xFFFFFFFFu;

// `runs` one-pixel runs of white on black, two pixels apart, 64 to a row.
ShapeBitmap Dotted(int runs)
{
    ShapeBitmap b = Bitmap(128, (runs + 63) / 64, BLACK);
    for (int i = 0; i < runs; i++) Put(b, (i % 64) * 2, i / 64, WHITE);
    return b;
}

TEST(WindowRegion, RunsAgainstTheReference)
{
    std::mt19937 random(7);
    ShapeBitmap ragged = Bitmap(97, 41, BLACK);
    for (int32_t y = 0; y < ragged.height; y++)
        for (int32_t x = 0; x < 97 - int32_t(random() % 30); x++)
            if (random() % 4) Put(ragged, x, y, 0xFF000000u | uint32_t(random()));
    // Runs of 1 to 40 pixels of either kind across wide rows, so that runs start and end at every place in
    // the blocks the region reads at once, and rows that end inside a run.
    ShapeBitmap wide = Bitmap(333, 12, BLACK);
    for (int32_t y = 0; y < wide.height; y++)
        for (int32_t x = int32_t(random() % 40); x < wide.width;) {
            const int32_t length = 1 + int32_t(random() % 40);
            for (int32_t i = x; i < std::min(x + length, wide.width); i++) Put(wide, i, y, 0xFF000001u + uint32_t(i));
            x += length + 1 + int32_t(random() % 40);
        }
    ShapeBitmap nearBlack = Bitmap(5, 1, BLACK);
    Put(nearBlack, 1, 0, 0xFE000000u);  // black but not opaque: shown
    Put(nearBlack, 3, 0, 0xFF000001u);
    struct Row {
        const char* name;
        ShapeBitmap bitmap;
        size_t count;
    } rows[] = {
        {"all black", Bitmap(8, 8, BLACK), 0},
        {"all white", Bitmap(8, 8, WHITE), 8},
        {"one pixel", Bitmap(1, 1, WHITE), 1},
        {"ragged", ragged, ReferenceRuns(ragged).size()},
        {"wide", wide, ReferenceRuns(wide).size()},
        {"near black", nearBlack, 2},
        {"1999 runs", Dotted(1999), 1999},
    };
    for (const Row& row : rows) {
        std::unique_ptr<WindowRegion> region = BuildRegionFromBitmap(row.bitmap);
        ASSERT_NE(region, nullptr) << row.name;
        EXPECT_EQ(region->width, row.bitmap.width) << row.name;
        EXPECT_EQ(region->height, row.bitmap.height) << row.name;
        std::vector<ShapeRun> expected = ReferenceRuns(row.bitmap);
        ASSERT_EQ(region->rects.size(), row.count) << row.name;
        ASSERT_EQ(expected.size(), row.count) << row.name;
        for (size_t i = 0; i < expected.size(); i++) EXPECT_TRUE(expected[i] == region->rects[i]) << row.name << " " << i;
    }
    EXPECT_EQ(BuildRegionFromBitmap(Dotted(2000)), nullptr) << "2000 rectangles do not fit";
}

TEST_F(WindowShape, ShapeOfWindow0AndTheRefusedShape)
{
    // A transparent grey pixel (0x00808080) is no hole; opaque black ones are.
    LayerRecord* first = Leaf("W0/shape", 4, 2, 0xFF000000u);
    SetPixel(first, 1, 0, 0x00808080u);
    SetPixel(first, 2, 0, 0x00000000u);  // transparent black: its copy is opaque black, a hole
    SetPixel(first, 3, 1, 0xFFFFFFFFu);
    ASSERT_EQ(Window({Int(0, 2), Str(1, "any"), Str(23, "shape")}), 0) << "always window 0's shape";
    HeadlessWindowExtras extras = HeadlessWindowExtrasOf(main->hwnd);
    ASSERT_TRUE(extras.shaped);
    ASSERT_EQ(extras.shape.size(), 2u);
    EXPECT_EQ(extras.shape[0].left, 1);
    EXPECT_EQ(extras.shape[0].right, 2);
    EXPECT_EQ(extras.shape[1].top, 1);
    EXPECT_EQ(extras.shape[1].left, 3);
    ASSERT_NE(g_windowShapeBitmap, nullptr);
    EXPECT_EQ(g_windowShapeBits[1 * 4 + 3], 0xFF) << "the copy is opaque";
    // 2000 runs: refused, answer 1 without a report, the old shape kept and the drag map not set.
    LayerRecord* dotted = Leaf("W0/dotted", 128, 32, 0xFF000000u);
    for (int i = 0; i < 2000; i++) SetPixel(dotted, (i % 64) * 2, i / 64, 0xFFFFFFFFu);
    Leaf("W0/map", 4, 4, 0xFFFFFFFFu);
    EXPECT_EQ(Window({Int(0, 0), Str(23, "dotted"), Str(24, "map")}), 1);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
    EXPECT_EQ(HeadlessWindowExtrasOf(main->hwnd).shape.size(), 2u);
    EXPECT_EQ(g_dragMapEnabled, 0);
    // Window 0 going takes the shape copy with it.
    main->closeMode = 2;
    PlatformEvent close;
    close.type = EVENT_CLOSE;
    close.window = main->hwnd;
    HeadlessPushEvent(close);
    Pump();
    EXPECT_EQ(g_windowShapeBitmap, nullptr);
    EXPECT_EQ(g_windowShapeBits, nullptr);
}

TEST_F(WindowShape, MissingShapeLayer)
{
    EXPECT_EQ(Window({Int(0, 0), Str(23, "none")}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 101250);
}

}  // namespace
