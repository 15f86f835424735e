// The thread that runs the frames presents while the main thread resizes the window: blits and presents
// go to the backing image under the present module's lock, so neither side sees a half-resized image.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/present.h"
#include "platform/window.h"
#include "tests/graphics/present_test_support.h"
#include "graphics/presentation.h"
#include "tests/support/headless.h"
#include "tests/support/watchdog.h"

namespace {

TEST(ThreadedPresent, BlitsFromTheFrameThreadMeetResizesOnTheMainThread)
{
    HeadlessPlatform platform;
    int window = WindowCreate({"t", 0, 0, 64, 48, 0});
    ASSERT_GT(window, 0);
    std::vector<uint8_t> picture(64 * 48 * 4, 0x7F);
    std::atomic<bool> done{false};
    std::thread frames([&] {
        for (int i = 0; i < 400; i++) {
            WindowBlit(window, {picture.data(), 64, 48, 64 * 4}, 0, 0, 64, 48, 0, 0, 64, 48, PRESENT_NEAREST);
            WindowClearRect(window, 0, 0, 8, 8);
            WindowPresent(window);
        }
        done = true;
    });
    FinishWithin("the resizes while the frame thread presents 400 times", [&] {
        for (int i = 0; !done; i++) HeadlessUserSetRect(window, 0, 0, 16 + i % 97, 12 + i % 61);
    });
    JoinWithin(frames, "the frame thread's 400 presents");
    HeadlessUserSetRect(window, 0, 0, 64, 48);
    WindowBlit(window, {picture.data(), 64, 48, 64 * 4}, 0, 0, 64, 48, 0, 0, 64, 48, PRESENT_NEAREST);
    WindowPresent(window);
    HeadlessFrame f = HeadlessLastFrame(window);
    EXPECT_EQ(f.presentCount, 401);
    ASSERT_FALSE(f.pixels.empty());
    EXPECT_EQ(f.pixels[(10 * size_t(f.width) + 10) * 4], 0x7F);
}

}  // namespace

namespace {

using ThreadedScreenBuffer = PresentFixture;

// A partial change goes through the screen buffer; meanwhile the main thread's size handling reallocates
// that buffer. Each present sees either the old buffer whole or a buffer of another size (and then draws
// nothing), never one being replaced under it.
TEST_F(ThreadedScreenBuffer, PresentsThroughTheBufferMeetItsReallocation)
{
    Open(0, 8, 6, 8, 6);
    g_bilinearScaling = 0;
    std::atomic<bool> done{false};
    std::thread frames([&] {
        for (int i = 0; i < 300; i++) {
            Update(2, 1, 4, 3);
            PresentWindow(&record_);
        }
        done = true;
    });
    FinishWithin("the reallocations while the frame thread presents 300 times", [&] {
        for (int i = 0; !done; i++) ASSERT_EQ(ReallocScreenBuffer(i % 2 ? 16 : 8, i % 2 ? 12 : 6), 0);
    });
    JoinWithin(frames, "the frame thread's 300 presents");
    ASSERT_EQ(ReallocScreenBuffer(8, 6), 0);
    Update(2, 1, 4, 3);
    PresentWindow(&record_);
    HeadlessFrame f = Frame();
    ExpectLayerShown(f);
}

}  // namespace
