// The scalers' shared tables under two threads: a layer scaled on one thread while the other presents a
// scaled frame, and a box reduction on two render workers while the main thread presents a scaled frame.
// Both sides end (no deadlock), and each result is what it is when run alone.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "graphics/image_ops.h"
#include "graphics/presentation.h"
#include "graphics/scale_images.h"
#include "tests/graphics/compositor_test_support.h"
#include "tests/graphics/present_test_support.h"
#include "tests/graphics/resample_reference.h"
#include "tests/support/watchdog.h"

namespace {

struct ThreadedImageOps : PresentFixture {
    // The scaled frame the present shows when it runs alone: the nearest scaler of the 5 x 3 root to
    // 12 x 7, at the letterbox offset (2, 1) of a 16 x 10 window.
    void OpenScaled()
    {
        Open(0, 16, 10, 5, 3);
        g_fullScreen = 1;
        g_scaledWindow = 0;
        g_aspectMode = 1;
        g_bilinearScaling = 0;
        SetDisplay(16, 10, 12, 7);
        alone.assign(size_t(PixelBufferBytes(12, 7)), 0);
        ScaleImageNearest(alone.data(), layer_.pixels.get(), 0, 0, 4, 2, 5, 3, 12, 7);
    }
    void ExpectAloneFrame()
    {
        const HeadlessFrame f = Frame();
        for (int y = 1; y < 8; y++)
            for (int x = 2; x < 14; x++) ExpectBgr(f, x, y, &alone[(size_t(y - 1) * 12 + size_t(x - 2)) * 4]);
    }
    std::vector<uint8_t> alone;
};

rs::Bytes RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    rs::Bytes bytes(n);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

TEST_F(ThreadedImageOps, ALayerScaledWhileAScaledFrameIsPresented)
{
    OpenScaled();
    LayerRecord src;
    src.width = 24;
    src.height = 18;
    const rs::Bytes pixels = RandomBytes(size_t(PixelBufferBytes(24, 18)), 5);
    ASSERT_NE(AllocLayerPixels(src.pixels, 24, 18, nullptr), nullptr);
    std::copy(pixels.begin(), pixels.end(), src.pixels.get());
    ObjectNode srcNode, outNode;
    srcNode.payload = &src;
    LayerRecord out;
    outNode.payload = &out;
    const rs::Bytes want =
        rs::Taps(pixels, 24, 18, {0, 0, 23, 17}, 37, 29, rs::Bytes(size_t(37) * 29 * 4, 0), false);
    std::atomic<bool> done{false};
    std::thread scaling([&] {
        for (int i = 0; i < 40; i++) {
            ASSERT_EQ(ScaleLayerRegion(&srcNode, &outNode, 0, 0, 2300, 1700, 3700, 2900, 1, SCALE_BICUBIC), 0);
            ASSERT_TRUE(rs::Bytes(out.pixels.get(), out.pixels.get() + want.size()) == want) << i;
        }
        done = true;
    });
    FinishWithin("the presents while another thread scales a layer", [&] {
        while (!done) PresentWindow(&record_);
    });
    JoinWithin(scaling, "the scaling thread's 40 scales");
    PresentWindow(&record_);
    ExpectAloneFrame();
}

TEST_F(ThreadedImageOps, ABoxReductionOnTwoWorkersWhileAScaledFrameIsPresented)
{
    OpenScaled();
    TestRenderWorkers workers(2);
    const int32_t w = 64, h = 64;
    const rs::Bytes src = RandomBytes(size_t(PixelBufferBytes(w, h)), 9);
    const rs::Bytes want = rs::Box(src, w, h, 0, 0, 8, 8, false);
    std::atomic<bool> done{false};
    std::thread reducing([&] {
        for (int i = 0; i < 40; i++) {
            rs::Bytes out(size_t(8) * 8 * 4, 0xCD);
            DispatchDownscaleJob(out.data(), src.data(), 0, 0, w - 1, h - 1, w, h, 8, 8);
            ASSERT_TRUE(out == want) << i;
        }
        done = true;
    });
    FinishWithin("the presents while another thread reduces on the workers", [&] {
        while (!done) PresentWindow(&record_);
    });
    JoinWithin(reducing, "the reducing thread's 40 reductions");
    PresentWindow(&record_);
    ExpectAloneFrame();
}

}  // namespace
