// The engine thread presents window 0 on the OpenGL device while the main thread's window procedure gets
// exposes and focus changes. The redraws leave the root layer and the device to the frames (a request the
// next frame takes), so neither thread reads what the other writes (ThreadSanitizer), every frame
// presents on the device, and the last frame shows the last picture the frames drew.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "graphics/presentation.h"
#include "shell/engine_window.h"
#include "shell/process_shell.h"
#include "tests/graphics/gpu_gl_test_support.h"
#include "tests/support/watchdog.h"

namespace {

using ThreadedGpuPresent = GlDeviceFixture;

TEST_F(ThreadedGpuPresent, TheEngineThreadPresentsWhileTheMainThreadGetsExposes)
{
    OpenDevice(40, 30, 64, 32, 2);
    g_engineThreadState = 0;
    constexpr int FRAMES = 60;
    std::atomic<bool> done{false};
    std::thread frames([&] {
        for (int i = 0; i < FRAMES; i++) {
            // The frame draws its picture into the root layer, then presents what changed.
            for (int y = 0; y < 30; y++)
                for (int x = 0; x < 40; x++) Pixel(x, y)[2] = uint8_t(i);
            layer_.changed = 1;
            Update(0, 0, 39, 29);
            TakeMainRedraw();
            PresentWindow(&record_);
            layer_.changed = 0;
        }
        done = true;
    });
    int events = 0;
    FinishWithin("the exposes while the engine thread presents", [&] {
        const EventType kinds[] = {EVENT_EXPOSED, EVENT_FOCUS_GAINED, EVENT_FOCUS_LOST};
        for (; !done; events++) {
            PlatformEvent e;
            e.type = kinds[events % 3];
            e.window = record_.hwnd;
            EngineWindowProc(&record_, e);
            std::this_thread::yield();
        }
    });
    JoinWithin(frames, "the engine thread's presents");
    g_engineThreadState = -1;
    EXPECT_GT(events, 0);
    EXPECT_EQ(g_useGpu, 1);
    HeadlessFrame f = Frame();
    EXPECT_EQ(f.presentCount, FRAMES);
    ExpectLayerShown(f);
}

}  // namespace
