// The engine thread presents window 0 (on the OpenGL device, or on the processor) while the main
// thread's window procedure gets exposes, focus changes and tray clicks. The redraws and the tray's
// recomposition leave the root layer (and the device) to the frames (requests the next frame takes), so
// neither thread reads what the other writes (ThreadSanitizer), every frame presents, and the last frame
// shows the last picture the frames drew.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "graphics/presentation.h"
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "shell/process_shell.h"
#include "shell/window_script.h"
#include "tests/graphics/gpu_gl_test_support.h"
#include "tests/support/watchdog.h"

namespace {

template <class Base>
struct ThreadedFrames : Base {
    static constexpr int FRAMES = 60;
    // The frames on a thread of their own, each drawing its red into the root layer and presenting what
    // changed, while this thread hands the window procedure exposes, focus changes and tray clicks.
    void RunFramesWhileExposed()
    {
        g_engineThreadState = 0;
        std::atomic<bool> done{false};
        std::atomic<int> handed{0};
        std::thread frames([&] {
            // The frames start once the window procedure has had its first event, so that the two overlap
            // however the threads are scheduled.
            while (handed == 0) std::this_thread::yield();
            for (int i = 0; i < FRAMES; i++) {
                for (int y = 0; y < 30; y++)
                    for (int x = 0; x < 40; x++) this->Pixel(x, y)[2] = uint8_t(i);
                this->layer_.changed = 1;
                this->Update(0, 0, 39, 29);
                TakeMainRecompose();
                TakeMainRedraw();
                PresentWindow(&this->record_);
                this->layer_.changed = 0;
            }
            done = true;
        });
        int events = 0;
        FinishWithin("the exposes while the engine thread presents", [&] {
            const EventType kinds[] = {EVENT_EXPOSED, EVENT_FOCUS_GAINED, EVENT_FOCUS_LOST, EVENT_TRAY};
            for (; !done; events++) {
                PlatformEvent e;
                e.type = kinds[events % 4];
                e.window = this->record_.hwnd;
                e.key = TRAY_ICON_ID;
                e.button = TRAY_MOUSE_RIGHT_DOWN;
                EngineWindowProc(&this->record_, e);
                handed = events + 1;
                std::this_thread::yield();
            }
        });
        JoinWithin(frames, "the engine thread's presents");
        g_engineThreadState = -1;
        g_pendingPopupMenu = 0;
        g_mainRecomposePending = 0;
        EXPECT_GT(events, 0);
        HeadlessFrame f = this->Frame();
        EXPECT_EQ(f.presentCount, FRAMES);
        this->ExpectLayerShown(f);
    }
};

using ThreadedGpuPresent = ThreadedFrames<GlDeviceFixture>;
using ThreadedProcessorPresent = ThreadedFrames<PresentFixture>;

TEST_F(ThreadedGpuPresent, TheEngineThreadPresentsWhileTheMainThreadGetsExposes)
{
    OpenDevice(40, 30, 64, 32, 2);
    RunFramesWhileExposed();
    EXPECT_EQ(g_useGpu, 1);
}

TEST_F(ThreadedProcessorPresent, TheEngineThreadPresentsWhileTheMainThreadGetsExposes)
{
    g_useGpu = 0;
    Open(0, 40, 30, 40, 30);
    RunFramesWhileExposed();
}

// A tray click while the engine thread runs frames marks nothing itself: the next frame takes the
// window's recomposition before it composes. Without the engine thread the click marks the root at once.
TEST_F(ThreadedProcessorPresent, ATrayClickLeavesTheRecompositionToTheNextFrame)
{
    g_useGpu = 0;
    Open(0, 40, 30, 40, 30);
    PlatformEvent e;
    e.type = EVENT_TRAY;
    e.window = record_.hwnd;
    e.key = TRAY_ICON_ID;
    e.button = TRAY_MOUSE_RIGHT_DOWN;
    for (int8_t threadState : {0, -1}) {
        SCOPED_TRACE(int(threadState));
        layer_.fullRedraw = 0;
        g_engineThreadState = threadState;
        EngineWindowProc(&record_, e);
        g_engineThreadState = -1;
        EXPECT_EQ(layer_.fullRedraw, threadState == 0 ? 0 : 1);
        TakeMainRecompose();
        EXPECT_EQ(layer_.fullRedraw, 1);
        EXPECT_EQ(g_mainRecomposePending, 0);
    }
    g_pendingPopupMenu = 0;
}

}  // namespace
