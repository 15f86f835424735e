// Window 0 drawn by the OpenGL device on the sdl backend, under an X server of the test's own (llvmpipe
// through SDL's GLX contexts): the window is OpenGL-capable only when the settings choose GPU drawing; a
// present shows the back buffer in the window itself (read from the screen with XGetImage), through a
// resize and the reset that remakes device and back buffer; after the fall-back to processor drawing the
// processor present shows in the same window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "core/config.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "graphics/display_state.h"
#include "graphics/gpu_screen.h"
#include "graphics/layer.h"
#include "graphics/presentation.h"
#include "graphics/span_kernels.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "shell/engine_window.h"
#include "shell/project_config.h"
#include "tests/graphics/present_test_support.h"
#include "tests/support/x_window_grab.h"
#include "tests/support/xvfb_display.h"

// LeakSanitizer's switch, where the build has it: SDL's x11 driver keeps what it makes to the end of the
// process, so what is left between the platform's start and end is not counted.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

constexpr int GAME_W = 160, GAME_H = 120;
constexpr const char* TITLE = "glwindow";

class GlWindowOnX : public ::testing::Test {
protected:
    ScopedXvfb xvfb{"640x480x24"};
    bool started = false;
    WindowRecord* main = nullptr;
    ObjectNode node;
    LayerRecord layer;

    void SetUp() override
    {
        if (!xvfb.ok) GTEST_SKIP() << "Xvfb is not installed or does not start";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "2", 1);
        if (__lsan_disable) __lsan_disable();
        if (PlatformInitWith(PLATFORM_SDL) != 0) GTEST_SKIP() << "SDL's x11 driver does not start on Xvfb";
        started = true;
        SelectSpanKernels();
        ASSERT_EQ(AllocWindowRecords(), 0);
        main = g_windowRecords[0];
        main->width = GAME_W;
        main->height = GAME_H;
        SetupWindowRecord(main, TITLE);
        g_framedMainWindow = 1;
        g_windowSlotState[0] = 1;
        g_monitorSize[0] = 640;
        g_monitorSize[1] = 480;
        SetDisplay(GAME_W, GAME_H);
    }
    void TearDown() override
    {
        if (started) {
            ReleaseDirect3D();
            PlatformShutdown();
        }
        if (__lsan_enable) __lsan_enable();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    static void SetDisplay(int w, int h)
    {
        g_displaySize[0] = g_scaledSize[0] = w;
        g_displaySize[1] = g_scaledSize[1] = h;
        ASSERT_EQ(ReallocScreenBuffer(w, h), 0);
    }
    // The root layer holding a pattern whose red is `red`, wholly updated.
    void Fill(uint8_t red)
    {
        node.payload = &layer;
        main->rootLayer = &node;
        main->visible = 1;
        layer.width = GAME_W;
        layer.height = GAME_H;
        layer.visible = 1;
        layer.changed = 1;
        layer.pixels.reset(static_cast<uint8_t*>(std::calloc(size_t(PixelBufferBytes(GAME_W, GAME_H)), 1)));
        for (int y = 0; y < GAME_H; y++)
            for (int x = 0; x < GAME_W; x++) {
                uint8_t* p = layer.pixels.get() + (size_t(y) * GAME_W + size_t(x)) * 4;
                PatternPixel(p, x, y);
                p[2] = red;
            }
        layer.updateRect = {0, 0, GAME_W - 1, GAME_H - 1};
    }
    // The layer's pattern as R, G, B rows.
    PpmFrame Wanted() const
    {
        PpmFrame f{GAME_W, GAME_H, std::vector<uint8_t>(size_t(GAME_W) * GAME_H * 3)};
        for (int y = 0; y < GAME_H; y++)
            for (int x = 0; x < GAME_W; x++) {
                const uint8_t* p = layer.pixels.get() + (size_t(y) * GAME_W + size_t(x)) * 4;
                uint8_t* q = &f.rgb[(size_t(y) * GAME_W + size_t(x)) * 3];
                q[0] = p[2], q[1] = p[1], q[2] = p[0];
            }
        return f;
    }
    // The window shown (mapped on the server) and its X id.
    Window ShowWindow(XWindowGrab& x)
    {
        WindowShow(main->hwnd, true);
        Window w = 0;
        for (int i = 0; i < 500; i++) {
            std::vector<PlatformEvent> events;
            EventsPump(events);
            XWindowAttributes a{};
            if ((w = x.Named(TITLE)) && XGetWindowAttributes(x.d, w, &a) && a.map_state == IsViewable) return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
    // Sizes the client area and waits until the window has that size.
    void Resize(int w, int h)
    {
        WindowSetRect(main->hwnd, 0, 0, w, h);
        int cw = 0, ch = 0;
        for (int i = 0; i < 300 && (cw != w || ch != h); i++) {
            std::vector<PlatformEvent> events;
            EventsPump(events);
            WindowGetClientSize(main->hwnd, &cw, &ch);
            if (cw != w || ch != h) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(cw, w);
        ASSERT_EQ(ch, h);
    }
    // Waits until the screen shows `want` in the window (the server takes the picture in its own time).
    static bool Shows(XWindowGrab& x, Window w, const PpmFrame& want)
    {
        PpmFrame got;
        for (int i = 0; i < 300; i++) {
            std::vector<PlatformEvent> events;
            EventsPump(events);
            XSync(x.d, False);
            if (x.Grab(w, want.width, want.height, &got) && got.rgb == want.rgb) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The device's back buffer as R, G, B rows.
    static PpmFrame BackBuffer(int w, int h)
    {
        std::vector<uint8_t> bgra(size_t(w) * size_t(h) * 4);
        EXPECT_EQ(Gpu().readSurface(g_backBufferSurface, GpuRect{0, 0, w, h}, bgra.data(), w * 4), 0);
        PpmFrame f{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 3)};
        for (size_t i = 0; i < size_t(w) * size_t(h); i++)
            f.rgb[i * 3] = bgra[i * 4 + 2], f.rgb[i * 3 + 1] = bgra[i * 4 + 1], f.rgb[i * 3 + 2] = bgra[i * 4];
        return f;
    }
};

TEST_F(GlWindowOnX, WindowZeroIsOpenGlCapableOnlyWhenTheSettingsChooseGpuDrawing)
{
    struct Case {
        int number;
        uint8_t useGpu;
        bool gl;
    } cases[] = {{0, 1, true}, {0, 0, false}, {1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("window " + std::to_string(c.number) + " GPU " + std::to_string(c.useGpu));
        WindowRecord* record = g_windowRecords[c.number];
        record->width = record->height = 64;
        SetupWindowRecord(record, "w");
        g_useGpu = c.useGpu;
        ASSERT_EQ(CreateEngineWindow(record, nullptr, c.number ? "orvane-test_sub_1" : "orvane-test", "w"), 1);
        EXPECT_EQ(WindowIsGlCapable(record->hwnd), c.gl);
        WindowDestroy(record->hwnd);
        record->hwnd = 0;
    }
}

TEST_F(GlWindowOnX, TheDeviceShowsItsBackBufferInTheWindowAndAfterTheFallBackTheProcessorDoes)
{
    // Level 2 at 1:1 in a window equals the frame.
    ChooseGpuDrawing(2);
    g_screenTextureSize[0] = g_screenTextureSize[1] = 256;
    ASSERT_EQ(CreateEngineWindow(main, nullptr, "orvane-test", TITLE), 1);
    ASSERT_TRUE(WindowIsGlCapable(main->hwnd));
    XWindowGrab x;
    ASSERT_NE(x.d, nullptr);
    const Window shown = ShowWindow(x);
    ASSERT_NE(shown, 0u);
    ASSERT_EQ(InitDirect3D(), 0) << "no OpenGL device (Mesa's llvmpipe and its GLX are needed)";
    Fill(200);
    PresentRootLayer(main, &layer);
    EXPECT_TRUE(Shows(x, shown, Wanted())) << "the device's present in the window";
    EXPECT_EQ(GpuDevicePresents(), 1);

    // Scaled output in a larger window: the reset remakes device and back buffer at the display's size,
    // and the whole back buffer fills the client area.
    Resize(320, 240);
    g_scaledWindow = 1;
    g_displaySize[0] = 320;
    g_displaySize[1] = 240;
    g_scaledSize[0] = 320;
    g_scaledSize[1] = 240;
    RequestDeviceReset();
    Fill(90);
    PresentRootLayer(main, &layer);
    EXPECT_EQ(GpuDevicesMade(), 2);
    EXPECT_EQ(g_useGpu, 1);
    EXPECT_TRUE(Shows(x, shown, BackBuffer(320, 240))) << "the back buffer after the resize and reset";

    // Back to the game size 1:1, then the fall-back: the processor's present shows in the same window.
    Resize(GAME_W, GAME_H);
    g_scaledWindow = 0;
    SetDisplay(GAME_W, GAME_H);
    RequestDeviceReset();
    Fill(30);
    PresentRootLayer(main, &layer);
    EXPECT_TRUE(Shows(x, shown, Wanted())) << "the device's present at the game size again";
    SwitchToProcessorDrawing();
    Fill(120);
    PresentRootLayer(main, &layer);
    EXPECT_TRUE(Shows(x, shown, Wanted())) << "the processor's present after the fall-back";
    EXPECT_EQ(x.Named(TITLE), shown);
    EXPECT_EQ(GpuDevicePresents(), 3);
}

}  // namespace
