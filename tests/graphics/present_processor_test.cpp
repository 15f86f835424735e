// The processor path of the presentation: which method shows a root layer with which rectangles and
// letterbox offset, and the pixels that reach the window for each method, the hidden root, the empty
// update and the sub-windows.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/gpu_screen.h"
#include "graphics/presentation.h"
#include "graphics/scale_images.h"
#include "tests/graphics/present_test_support.h"
#include "tests/support/fake_gpu.h"

namespace {

struct PlanCase {
    const char* name;
    int32_t window;
    uint8_t fullScreen, scaledWindow;
    int32_t aspectMode;
    uint8_t bilinear;
    int32_t display[2], scaled[2];
    int64_t layerX, layerY;
    int32_t size[2];
    int64_t update[2];
    PresentMethod method;
    bool setsLetterbox;
    int32_t letterbox[2];
    int32_t src[4], dst[4];
};

const PlanCase kPlans[] = {
    {"windowed whole change 1:1", 0, 0, 0, 0, 1, {640, 480}, {640, 480}, 0, 0, {640, 480}, {640, 480},
     PRESENT_LAYER_CHANGED, true, {0, 0}, {0, 0, 640, 480}, {0, 0, 640, 480}},
    {"windowed whole change at the layer's place", 0, 0, 0, 1, 0, {640, 480}, {640, 480}, 5, 7, {640, 480},
     {640, 480}, PRESENT_LAYER_CHANGED, true, {0, 0}, {0, 0, 640, 480}, {5, 7, 640, 480}},
    {"windowed partial change of a layer of the picture's size, at the origin", 0, 0, 0, 0, 1, {640, 480},
     {640, 480}, 5, 7, {640, 480}, {100, 50}, PRESENT_LAYER_CHANGED, true, {0, 0}, {0, 0, 640, 480},
     {0, 0, 640, 480}},
    {"windowed whole change of a larger layer 1:1", 0, 0, 0, 0, 1, {640, 480}, {640, 480}, 0, 0, {700, 500},
     {640, 480}, PRESENT_LAYER_1TO1, true, {0, 0}, {0, 0, 640, 480}, {0, 0, 640, 480}},
    {"windowed partial change of a larger layer, bilinear", 0, 0, 0, 0, 1, {640, 480}, {640, 480}, 0, 0,
     {700, 500}, {100, 50}, PRESENT_SCALE_BILINEAR, true, {0, 0}, {0, 0, 640, 480}, {0, 0, 640, 480}},
    {"windowed partial change of a smaller layer, nearest", 0, 0, 0, 0, 0, {640, 480}, {640, 480}, 0, 0,
     {320, 240}, {320, 1}, PRESENT_SCALE_NEAREST, true, {0, 0}, {0, 0, 640, 480}, {0, 0, 640, 480}},
    {"full screen aspect 0 is stretched by the window alone", 0, 1, 0, 0, 1, {1920, 1080}, {640, 480}, 0, 0,
     {640, 480}, {640, 480}, PRESENT_STRETCH, true, {640, 300}, {0, 0, 640, 480}, {640, 300, 640, 480}},
    {"full screen aspect 1 bilinear", 0, 1, 0, 1, 1, {1920, 1080}, {1440, 1080}, 0, 0, {640, 480}, {640, 480},
     PRESENT_SCALE_BILINEAR, true, {240, 0}, {0, 0, 1440, 1080}, {240, 0, 1440, 1080}},
    {"full screen aspect 2 nearest", 0, 1, 0, 2, 0, {1920, 1080}, {1440, 1080}, 0, 0, {640, 480}, {3, 3},
     PRESENT_SCALE_NEAREST, true, {240, 0}, {0, 0, 1440, 1080}, {240, 0, 1440, 1080}},
    {"full screen aspect 3 nearest", 0, 1, 1, 3, 0, {1920, 1080}, {1920, 1080}, 0, 0, {640, 480}, {640, 480},
     PRESENT_SCALE_NEAREST, true, {0, 0}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
    {"scaled window smooths even with nearest chosen", 0, 0, 1, 0, 0, {1000, 700}, {933, 700}, 0, 0,
     {640, 480}, {640, 480}, PRESENT_SCALE_BILINEAR, true, {33, 0}, {0, 0, 933, 700}, {33, 0, 933, 700}},
    {"letterbox rounds toward zero below the display", 0, 1, 0, 1, 1, {601, 401}, {640, 480}, 0, 0, {640, 480},
     {640, 480}, PRESENT_SCALE_BILINEAR, true, {-19, -39}, {0, 0, 640, 480}, {-19, -39, 640, 480}},
    {"window 2 is blitted 1:1 at its layer's place", 2, 1, 1, 1, 0, {1920, 1080}, {1440, 1080}, 30, 40,
     {200, 100}, {10, 10}, PRESENT_LAYER_1TO1, false, {0, 0}, {0, 0, 200, 100}, {30, 40, 200, 100}},
    {"window 1 in window mode", 1, 0, 0, 0, 1, {640, 480}, {640, 480}, -4, 9, {64, 32}, {64, 32},
     PRESENT_LAYER_1TO1, false, {0, 0}, {0, 0, 64, 32}, {-4, 9, 64, 32}},
};

TEST(PresentPlan, MethodLetterboxAndRectanglesFollowTheDisplayState)
{
    for (const PlanCase& c : kPlans) {
        SCOPED_TRACE(c.name);
        g_fullScreen = c.fullScreen;
        g_scaledWindow = c.scaledWindow;
        g_aspectMode = c.aspectMode;
        g_bilinearScaling = c.bilinear;
        g_displaySize[0] = c.display[0], g_displaySize[1] = c.display[1];
        g_scaledSize[0] = c.scaled[0], g_scaledSize[1] = c.scaled[1];
        ProcessorPresentPlan p =
            PlanProcessorPresent(c.window, c.layerX, c.layerY, c.size[0], c.size[1], c.update[0], c.update[1]);
        EXPECT_EQ(p.method, c.method);
        EXPECT_EQ(p.setsLetterbox, c.setsLetterbox);
        if (c.setsLetterbox) {
            EXPECT_EQ(p.letterboxX, c.letterbox[0]);
            EXPECT_EQ(p.letterboxY, c.letterbox[1]);
        }
        EXPECT_EQ(std::vector<int32_t>({p.srcX, p.srcY, p.srcW, p.srcH}),
                  std::vector<int32_t>(c.src, c.src + 4));
        EXPECT_EQ(std::vector<int32_t>({p.dstX, p.dstY, p.dstW, p.dstH}),
                  std::vector<int32_t>(c.dst, c.dst + 4));
    }
}

using PresentProcessorTest = PresentFixture;

TEST_F(PresentProcessorTest, WholeChangeIsBlitted1To1WithoutTheScreenBuffer)
{
    Open(0, 8, 6, 8, 6);
    std::fill(g_screenBuffer.pixels.begin(), g_screenBuffer.pixels.end(), 0xAB);
    g_letterboxOffset[0] = 99;
    EXPECT_EQ(PresentWindow(&record_), 0);
    HeadlessFrame f = Frame();
    ASSERT_EQ(f.presentCount, 1);
    ExpectLayerShown(f);
    EXPECT_EQ(g_letterboxOffset[0], 0);
    EXPECT_EQ(record_.presented, 1);
    EXPECT_EQ(record_.bitmapInfo.width, 8);
    EXPECT_EQ(record_.bitmapInfo.height, -6);
    for (uint8_t b : g_screenBuffer.pixels) ASSERT_EQ(b, 0xAB) << "the screen buffer is not used";
}

// A partial change after a different frame shows the new frame whole, from the window's origin, without
// the screen buffer: at 1:1 the scalers give the layer's own pixels.
TEST_F(PresentProcessorTest, PartialChangeAfterADifferentFrameShowsTheNewFrame)
{
    for (uint8_t bilinear : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "bilinear " << int(bilinear));
        Open(0, 10, 8, 8, 6);
        g_bilinearScaling = bilinear;
        std::fill(g_screenBuffer.pixels.begin(), g_screenBuffer.pixels.end(), 0xAB);
        PresentWindow(&record_);
        for (int y = 1; y <= 3; y++)
            for (int x = 2; x <= 4; x++) Pixel(x, y)[0] ^= 0x5A;
        Update(2, 1, 4, 3);
        PresentWindow(&record_);
        HeadlessFrame f = Frame();
        ASSERT_EQ(f.presentCount, 2);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 10; x++) ExpectBgr(f, x, y, x < 8 && y < 6 ? Pixel(x, y) : nullptr);
        EXPECT_EQ(record_.bitmapInfo.width, 8);
        EXPECT_EQ(record_.bitmapInfo.height, -6);
        for (uint8_t b : g_screenBuffer.pixels) ASSERT_EQ(b, 0xAB) << "the screen buffer is not used";
        WindowDestroy(record_.hwnd);
    }
}

// Once the window holds the layer's last picture, a partial change copies only the update rectangle: a
// pixel changed outside it (which the compositor never does) is not shown.
TEST_F(PresentProcessorTest, PartialChangeCopiesOnlyTheUpdateRectangle)
{
    Open(0, 8, 6, 8, 6);
    PresentWindow(&record_);
    const uint8_t before = Pixel(7, 5)[0];
    Pixel(7, 5)[0] ^= 0xFF;
    Pixel(3, 2)[1] ^= 0xFF;
    Update(3, 2, 3, 2);
    PresentWindow(&record_);
    HeadlessFrame f = Frame();
    ASSERT_EQ(f.presentCount, 2);
    EXPECT_EQ(At(f, 3, 2)[1], Pixel(3, 2)[1]);
    EXPECT_EQ(At(f, 7, 5)[0], before);
}

// The layer is presented whole wherever the window may not hold its last frame: at the first present,
// after a resize, after the window was cleared to black, after a scaled present, and after the layer
// moved.
TEST_F(PresentProcessorTest, PartialChangeShowsTheWholeLayerWhereTheWindowLacksIt)
{
    const char* const cases[] = {"first present", "resized", "cleared to black", "scaled present", "layer moved"};
    for (int c = 0; c < 5; c++) {
        SCOPED_TRACE(cases[c]);
        Open(0, 8, 6, 8, 6);
        if (c > 0) PresentWindow(&record_);
        if (c == 1) {
            DisplayRect r{};
            ASSERT_EQ(WindowGetRect(record_.hwnd, &r), 0);
            WindowSetRect(record_.hwnd, r.x, r.y, r.width + 3, r.height);
            WindowSetRect(record_.hwnd, r.x, r.y, r.width, r.height);
        } else if (c == 2) {
            layer_.visible = 0;
            PresentWindow(&record_);
            layer_.visible = 1;
            record_.presented = 1;
        } else if (c == 3) {
            g_fullScreen = 1;
            g_aspectMode = 1;
            PresentWindow(&record_);
            g_fullScreen = 0;
            g_aspectMode = 0;
        } else if (c == 4) {
            layer_.x = 1;
            PresentWindow(&record_);
            layer_.x = 0;
        }
        Pixel(7, 5)[0] ^= 0xFF;  // outside the update rectangle: shown only by a whole present
        Update(2, 1, 4, 3);
        PresentWindow(&record_);
        ExpectLayerShown(Frame());
        WindowDestroy(record_.hwnd);
    }
}

// A root layer of another size than the picture's goes through the screen buffer on a partial change; a
// buffer larger than the scaled size (the size handlers make it large enough for any size the window can
// be dragged to) still takes the picture.
TEST_F(PresentProcessorTest, PartialChangeOfAnotherSizeIsScaledThroughALargerScreenBuffer)
{
    Open(0, 8, 6, 8, 6);
    g_bilinearScaling = 0;
    SetDisplay(8, 6, 6, 4);
    ASSERT_EQ(ReallocScreenBuffer(30, 20), 0);
    std::vector<uint8_t> want(size_t(PixelBufferBytes(6, 4)));
    ScaleImageNearest(want.data(), layer_.pixels.get(), 0, 0, 7, 5, 8, 6, 6, 4);
    Update(2, 1, 4, 3);
    PresentWindow(&record_);
    HeadlessFrame f = Frame();
    ASSERT_EQ(f.presentCount, 1);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) ExpectBgr(f, x, y, &want[(size_t(y) * 6 + size_t(x)) * 4]);
    EXPECT_EQ(record_.bitmapInfo.width, 6);
    EXPECT_EQ(record_.bitmapInfo.height, -4);
}

// A buffer too small for the scaled size is not written, and nothing is shown.
TEST_F(PresentProcessorTest, PartialChangeIsNotWrittenIntoATooSmallScreenBuffer)
{
    Open(0, 8, 6, 8, 6);
    SetDisplay(8, 6, 6, 4);
    ASSERT_EQ(ReallocScreenBuffer(4, 3), 0);
    const std::vector<uint8_t> before = g_screenBuffer.pixels;
    Update(2, 1, 4, 3);
    PresentWindow(&record_);
    EXPECT_EQ(Frame().presentCount, 0);
    EXPECT_EQ(g_screenBuffer.pixels, before);
}

TEST_F(PresentProcessorTest, FullScreenAspect0IsStretchedAtTheLetterbox)
{
    Open(0, 12, 8, 4, 2);
    g_fullScreen = 1;
    g_aspectMode = 0;
    SetDisplay(12, 8, 8, 4);
    PresentWindow(&record_);
    HeadlessFrame f = Frame();
    EXPECT_EQ(g_letterboxOffset[0], 2);
    EXPECT_EQ(g_letterboxOffset[1], 2);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 12; x++) {
            bool inside = x >= 2 && x < 10 && y >= 2 && y < 6;
            ExpectBgr(f, x, y, inside ? Pixel((x - 2) / 2, (y - 2) / 2) : nullptr);
        }
}

// Full screen with an aspect mode scales on the processor: the picture is the chosen scaler's output of
// the whole layer at the scaled size, placed at the letterbox offset.
TEST_F(PresentProcessorTest, ScaledOutputShowsTheChosenScalersPicture)
{
    struct Case {
        uint8_t fullScreen, scaledWindow, bilinear;
        bool wantBilinear;
    } cases[] = {{1, 0, 0, false}, {1, 0, 1, true}, {0, 1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "full screen " << int(c.fullScreen) << ", bilinear " << int(c.bilinear));
        Open(0, 16, 10, 5, 3);
        g_fullScreen = c.fullScreen;
        g_scaledWindow = c.scaledWindow;
        g_aspectMode = 1;
        g_bilinearScaling = c.bilinear;
        SetDisplay(16, 10, 12, 7);
        std::vector<uint8_t> want(size_t(PixelBufferBytes(12, 7)));
        if (c.wantBilinear)
            ScaleImageBilinearChosen(want.data(), layer_.pixels.get(), 0, 0, 400, 200, 5, 3, 1200, 700);
        else
            ScaleImageNearest(want.data(), layer_.pixels.get(), 0, 0, 4, 2, 5, 3, 12, 7);
        PresentWindow(&record_);
        HeadlessFrame f = Frame();
        EXPECT_EQ(g_letterboxOffset[0], 2);
        EXPECT_EQ(g_letterboxOffset[1], 1);
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 16; x++) {
                bool inside = x >= 2 && x < 14 && y >= 1 && y < 8;
                ExpectBgr(f, x, y, inside ? &want[(size_t(y - 1) * 12 + size_t(x - 2)) * 4] : nullptr);
            }
        EXPECT_EQ(record_.bitmapInfo.width, 12);
        EXPECT_EQ(record_.bitmapInfo.height, -7);
        WindowDestroy(record_.hwnd);
    }
}

TEST_F(PresentProcessorTest, HiddenRootIsClearedToBlackOnce)
{
    Open(0, 8, 6, 8, 6);
    PresentWindow(&record_);
    ASSERT_EQ(Frame().presentCount, 1);
    layer_.visible = 0;
    PresentWindow(&record_);
    HeadlessFrame f = Frame();
    EXPECT_EQ(f.presentCount, 2);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++) ExpectBgr(f, x, y, nullptr);
    EXPECT_EQ(record_.presented, 0);
    EXPECT_EQ(record_.bitmapInfo.width, 1);
    EXPECT_EQ(record_.bitmapInfo.height, 1);
    PresentWindow(&record_);
    record_.visible = 0;
    PresentWindow(&record_);
    EXPECT_EQ(Frame().presentCount, 2) << "later frames do nothing until something is presented";
}

TEST_F(PresentProcessorTest, EmptyUpdateOrUnchangedRootPresentsNothing)
{
    Open(0, 8, 6, 8, 6);
    layer_.updateRect = EMPTY_RECT64;
    PresentWindow(&record_);
    EXPECT_EQ(Frame().presentCount, 0);
    Update(3, 3, 2, 3);  // right < left
    PresentWindow(&record_);
    EXPECT_EQ(Frame().presentCount, 0);
    Update(0, 0, 7, 5);
    layer_.changed = 0;
    PresentWindow(&record_);
    EXPECT_EQ(Frame().presentCount, 0);
}

// Windows 1 to 3 show their whole layer 1:1 at its position, keep the letterbox offset, and never use
// the GPU device even while GPU drawing is on.
TEST_F(PresentProcessorTest, SubWindowsBlitTheirLayerAtItsPosition)
{
    FakeGpuScope fake;
    for (int number = 1; number <= 3; number++) {
        SCOPED_TRACE(number);
        Open(number, 10, 8, 4, 3, number, 2);
        g_useGpu = 1;
        g_d3dDevice = 7;
        g_fullScreen = 1;
        g_letterboxOffset[0] = 55;
        Update(1, 1, 1, 1);
        PresentWindow(&record_);
        HeadlessFrame f = Frame();
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 10; x++) {
                bool inside = x >= number && x < number + 4 && y >= 2 && y < 5;
                ExpectBgr(f, x, y, inside ? Pixel(x - number, y - 2) : nullptr);
            }
        EXPECT_EQ(g_letterboxOffset[0], 55);
        g_windowRecords[number] = nullptr;
        WindowDestroy(record_.hwnd);
    }
    EXPECT_TRUE(fake.gpu.calls.empty());
    g_d3dDevice = 0;
}

}  // namespace
