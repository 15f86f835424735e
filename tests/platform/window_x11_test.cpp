// The window module's X11 requests on a real X server: the sdl backend on SDL's x11 driver under an Xvfb
// of the test's own (no window manager runs there, so stacking goes straight to the server), read back
// with Xlib on a connection of the test's own: the stacking order (XQueryTree), the Motif hints of the
// maximise button, the bounding shape (XShapeGetRectangles), the icon property, the position and size,
// what the screen shows of a shaped window over another (XGetImage) and of presents of changed rows, and
// a popup menu in a window of its own while its window is hidden.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/menus.h"
#include "platform/platform.h"
#include "platform/present.h"
#include "platform/program_icon.h"
#include "platform/window.h"
#include "tests/support/x_window_grab.h"
#include "tests/support/xvfb_display.h"

// LeakSanitizer's switch, where the build has it: SDL's x11 driver keeps what its input-method support
// (over libdbus) makes to the end of the process, so these tests do not count what is left between the
// platform's start and end (the headless tests count the platform's own).
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

// A connection of the test's own to the display the platform draws on.
struct XReader {
    Display* d = nullptr;
    XReader() { d = OpenOwnXConnection(); }
    ~XReader() { CloseOwnXConnection(d); }
    Window Root() const { return DefaultRootWindow(d); }

    // The root's children from the bottom of the stack to its top.
    std::vector<Window> Stack() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        std::vector<Window> out;
        if (XQueryTree(d, Root(), &root, &parent, &children, &n)) out.assign(children, children + n);
        if (children) XFree(children);
        return out;
    }
    std::string Name(Window w) const
    {
        char* name = nullptr;
        std::string out;
        if (XFetchName(d, w, &name) && name) out = name;
        if (name) XFree(name);
        return out;
    }
    Window Named(const std::string& name) const
    {
        for (Window w : Stack())
            if (Name(w) == name) return w;
        return 0;
    }
    // The 32-bit items of a property (longs on the client side), empty without it.
    std::vector<long> Property(Window w, const char* atom) const
    {
        Atom a = XInternAtom(d, atom, False), type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> out;
        if (XGetWindowProperty(d, w, a, 0, 1 << 20, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
                Success &&
            format == 32 && data)
            for (unsigned long i = 0; i < count; i++) out.push_back(long(uint32_t(reinterpret_cast<long*>(data)[i])));
        if (data) XFree(data);
        return out;
    }
    // The pixels of the window's bounding shape.
    std::set<std::pair<int, int>> ShapePixels(Window w) const
    {
        int count = 0, ordering = 0;
        XRectangle* rects = XShapeGetRectangles(d, w, ShapeBounding, &count, &ordering);
        std::set<std::pair<int, int>> out;
        for (int i = 0; i < count; i++)
            for (int y = rects[i].y; y < rects[i].y + rects[i].height; y++)
                for (int x = rects[i].x; x < rects[i].x + rects[i].width; x++) out.insert({x, y});
        if (rects) XFree(rects);
        return out;
    }
    // Where the window stands on the screen, and its size.
    DisplayRect Geometry(Window w) const
    {
        Window root = 0, child = 0;
        int x = 0, y = 0, sx = 0, sy = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth);
        XTranslateCoordinates(d, w, Root(), 0, 0, &sx, &sy, &child);
        return {sx, sy, int(width), int(height)};
    }
    // The screen's pixel at (x, y) as 0xRRGGBB.
    uint32_t ScreenPixel(int x, int y) const
    {
        XImage* image = XGetImage(d, Root(), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xFFFFFFFFu;
        uint32_t p = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return p;
    }
};

// Waits up to two seconds for the server to show what the platform asked (another client's requests
// reach it in their own time), pumping the platform's events meanwhile.
bool Eventually(XReader& x, const std::function<bool()>& shown)
{
    for (int i = 0; i < 200; i++) {
        std::vector<PlatformEvent> events;
        EventsPump(events);
        XSync(x.d, False);
        if (shown()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct WindowX11 : ::testing::Test {
    ScopedXvfb xvfb{"800x600x24"};
    bool platformStarted = false;
    void SetUp() override
    {
        if (!xvfb.ok) GTEST_SKIP() << "Xvfb is not installed or does not start";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (__lsan_disable) __lsan_disable();
        if (PlatformInitWith(PLATFORM_SDL) != 0) GTEST_SKIP() << "SDL's x11 driver does not start on Xvfb";
        platformStarted = true;
    }
    void TearDown() override
    {
        if (platformStarted) PlatformShutdown();
        if (__lsan_enable) __lsan_enable();
        unsetenv("SDL_VIDEODRIVER");
    }
    int Make(const char* title, int x, int y, int w, int h)
    {
        WindowDesc desc{title, x, y, w, h, WINDOW_FRAMED | WINDOW_VISIBLE};
        return WindowCreate(desc);
    }
    // Fills the window's picture with one colour (B, G, R) and shows it.
    void Paint(int window, int w, int h, uint32_t rgb)
    {
        std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = uint8_t(rgb);
            pixels[i + 1] = uint8_t(rgb >> 8);
            pixels[i + 2] = uint8_t(rgb >> 16);
            pixels[i + 3] = 255;
        }
        WindowBlit(window, {pixels.data(), w, h, w * 4}, 0, 0, w, h, 0, 0, w, h, PRESENT_NEAREST);
        WindowPresent(window);
    }
};

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// WM_NAME as a reader of that property takes it: the text property in its own encoding, as UTF-8.
std::string WmNameUtf8(Display* d, Window w)
{
    XTextProperty name{};
    std::string out;
    if (!XGetWMName(d, w, &name)) return out;
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(d, &name, &list, &count) >= Success && list && count > 0) out = list[0];
    if (list) XFreeStringList(list);
    if (name.value) XFree(name.value);
    return out;
}

size_t IndexOf(const std::vector<Window>& stack, Window w)
{
    for (size_t i = 0; i < stack.size(); i++)
        if (stack[i] == w) return i;
    return size_t(-1);
}

TEST_F(WindowX11, StackingHintsIconAndPlacementReadBack)
{
    XReader x;
    ASSERT_NE(x.d, nullptr);
    const int a = Make("A", 10, 10, 100, 80), b = Make("B", 20, 20, 100, 80), c = Make("C", 30, 30, 100, 80);
    ASSERT_TRUE(a && b && c);
    Window xa = 0, xb = 0, xc = 0;
    ASSERT_TRUE(Eventually(x, [&] {
        xa = x.Named("A"), xb = x.Named("B"), xc = x.Named("C");
        return xa && xb && xc;
    }));
    auto order = [&] {
        std::vector<Window> s = x.Stack();
        return std::vector<size_t>{IndexOf(s, xa), IndexOf(s, xb), IndexOf(s, xc)};
    };
    WindowSetStacking(a, WINDOW_STACK_TOP, 0);
    EXPECT_TRUE(Eventually(x, [&] { auto o = order(); return o[0] > o[1] && o[0] > o[2]; })) << "A on top";
    WindowSetStacking(a, WINDOW_STACK_BEHIND, c);
    EXPECT_TRUE(Eventually(x, [&] { auto o = order(); return o[0] + 1 == o[2]; })) << "A directly below C";
    WindowSetStacking(c, WINDOW_STACK_BOTTOM, 0);
    EXPECT_TRUE(Eventually(x, [&] { auto o = order(); return o[2] < o[0] && o[2] < o[1]; })) << "C at the bottom";

    // The maximise button: the functions of the Motif hints (flags 1: functions given; 16 maximise).
    WindowSetMaximizeButton(b, false);
    std::vector<long> hints;
    EXPECT_TRUE(Eventually(x, [&] { return (hints = x.Property(xb, "_MOTIF_WM_HINTS")).size() == 5; }));
    ASSERT_EQ(hints.size(), 5u);
    EXPECT_EQ(hints[0] & 1, 1);
    EXPECT_EQ(hints[1] & 16, 0);
    EXPECT_NE(hints[1] & 32, 0) << "the close function stays";
    WindowSetMaximizeButton(b, true);
    EXPECT_TRUE(Eventually(x, [&] {
        hints = x.Property(xb, "_MOTIF_WM_HINTS");
        return hints.size() == 5 && (hints[1] & 16) != 0;
    }));

    // The icon: the program's 32 x 32 picture as _NET_WM_ICON's width, height and ARGB pixels, then one set.
    auto iconOf = [](const uint8_t* bgra, int side) {
        std::vector<long> v{side, side};
        for (int i = 0; i < side * side; i++, bgra += 4)
            v.push_back(long(uint32_t(bgra[3]) << 24 | uint32_t(bgra[2]) << 16 | uint32_t(bgra[1]) << 8 | bgra[0]));
        return v;
    };
    EXPECT_EQ(x.Property(xa, "_NET_WM_ICON"), iconOf(ProgramIconPixels(PROGRAM_ICON_LARGE), PROGRAM_ICON_LARGE));
    std::vector<uint8_t> picture(16 * 16 * 4);
    for (size_t i = 0; i < picture.size(); i++) picture[i] = uint8_t(i * 7 + 1);
    for (size_t i = 3; i < picture.size(); i += 4) picture[i] = 255;
    WindowSetIcon(a, picture.data(), 16, 16);
    EXPECT_TRUE(Eventually(x, [&] { return x.Property(xa, "_NET_WM_ICON") == iconOf(picture.data(), 16); }));

    // Position and size (no window manager: no frame).
    WindowSetRect(b, 200, 150, 300, 200);
    EXPECT_TRUE(Eventually(x, [&] {
        DisplayRect g = x.Geometry(xb);
        return g.x == 200 && g.y == 150 && g.width == 300 && g.height == 200;
    }));
    DisplayRect g = x.Geometry(xb);
    EXPECT_EQ(g.x, 200);
    EXPECT_EQ(g.y, 150);
    EXPECT_EQ(g.width, 300);
    EXPECT_EQ(g.height, 200);
    DisplayRect outer{};
    ASSERT_EQ(WindowGetRect(b, &outer), 0);
    EXPECT_EQ(outer.x, 200);
    EXPECT_EQ(outer.width, 300);
}

// A shaped window over a red one: its rectangles read back as the same pixels, and the screen shows its
// picture inside them and the red window through the holes.
TEST_F(WindowX11, ShapeReadsBackAndTheScreenShowsItsHoles)
{
    XReader x;
    ASSERT_NE(x.d, nullptr);
    const int below = Make("below", 100, 100, 120, 90), top = Make("shaped", 100, 100, 120, 90);
    ASSERT_TRUE(below && top);
    Window xt = 0;
    ASSERT_TRUE(Eventually(x, [&] { return (xt = x.Named("shaped")) && x.Named("below"); }));
    // A ring: rows 0..29 whole, rows 30..59 without columns 40..79, rows 60..89 whole.
    std::vector<WindowShapeRect> rects;
    for (int y = 0; y < 90; y++) {
        if (y >= 30 && y < 60) {
            rects.push_back({0, y, 40, y + 1});
            rects.push_back({80, y, 120, y + 1});
        } else {
            rects.push_back({0, y, 120, y + 1});
        }
    }
    WindowSetShape(top, rects.data(), int(rects.size()));
    std::set<std::pair<int, int>> expected;
    for (const WindowShapeRect& r : rects)
        for (int y = r.top; y < r.bottom; y++)
            for (int xx = r.left; xx < r.right; xx++) expected.insert({xx, y});
    EXPECT_TRUE(Eventually(x, [&] { return x.ShapePixels(xt) == expected; }));

    // The pictures: red below, blue on top; the screen at the hole's centre shows red, elsewhere blue.
    Paint(below, 120, 90, 0xFF0000);
    Paint(top, 120, 90, 0x0000FF);
    auto screen = [&](int cx, int cy) { return x.ScreenPixel(100 + cx, 100 + cy); };
    EXPECT_TRUE(Eventually(x, [&] {
        Paint(below, 120, 90, 0xFF0000);
        Paint(top, 120, 90, 0x0000FF);
        return screen(60, 45) == 0xFF0000u && screen(10, 10) == 0x0000FFu;
    })) << "hole " << std::hex << screen(60, 45) << ", body " << screen(10, 10);
    for (auto [cx, cy] : std::vector<std::pair<int, int>>{{0, 0}, {39, 45}, {80, 45}, {119, 89}, {60, 10}, {60, 70}})
        EXPECT_EQ(screen(cx, cy), 0x0000FFu) << cx << "," << cy;
    for (auto [cx, cy] : std::vector<std::pair<int, int>>{{40, 30}, {79, 59}, {50, 40}})
        EXPECT_EQ(screen(cx, cy), 0xFF0000u) << cx << "," << cy;

    // A count of -1 gives the whole window back.
    WindowSetShape(top, nullptr, -1);
    std::set<std::pair<int, int>> whole;
    for (int y = 0; y < 90; y++)
        for (int xx = 0; xx < 120; xx++) whole.insert({xx, y});
    EXPECT_TRUE(Eventually(x, [&] { return x.ShapePixels(xt) == whole; }));
}

// A frame presented whole and then in changed bands on the software renderer, where the rows go into the
// texture as they go into the backing image: the screen shows each band's new rows and keeps the rest;
// a clear presented between (which leaves the backing image no longer the frame's) is shown, and the
// next changed present puts the whole frame back. The alpha byte of the frame never shows.
TEST_F(WindowX11, ChangedPresentsShowTheirRowsAndKeepTheRest)
{
    setenv("SDL_RENDER_DRIVER", "software", 1);
    XReader x;
    ASSERT_NE(x.d, nullptr);
    constexpr int W = 120, H = 90;
    const int window = Make("changed", 100, 100, W, H);
    unsetenv("SDL_RENDER_DRIVER");
    ASSERT_TRUE(window);
    ASSERT_TRUE(Eventually(x, [&] { return x.Named("changed") != 0; }));
    auto colour = [](int cx, int cy, int gen) {
        return uint32_t((cx * 2 + gen * 40) & 0xFF) | uint32_t((cy * 2) & 0xFF) << 8 | uint32_t(gen * 50) << 16;
    };
    std::vector<uint8_t> frame(size_t(W) * H * 4);
    std::vector<int> gens(H, 1);
    auto paintRows = [&](int top, int rows, int gen) {
        for (int cy = top; cy < top + rows; cy++) {
            gens[size_t(cy)] = gen;
            for (int cx = 0; cx < W; cx++) {
                uint32_t v = colour(cx, cy, gen) | 0x80000000u;
                std::memcpy(&frame[(size_t(cy) * W + size_t(cx)) * 4], &v, 4);
            }
        }
    };
    const BlitSource src{frame.data(), W, H, W * 4};
    auto showsFrame = [&](int clearTop, int clearRows) {
        for (int cy = 0; cy < H; cy += 3)
            for (int cx = 0; cx < W; cx += 7) {
                bool cleared = cy >= clearTop && cy < clearTop + clearRows && cx >= 10 && cx < 30;
                if (x.ScreenPixel(100 + cx, 100 + cy) != (cleared ? 0u : colour(cx, cy, gens[size_t(cy)])))
                    return false;
            }
        return true;
    };
    paintRows(0, H, 1);
    WindowPresentChanged(window, src, 0, 0, {0, 0, W, H});
    EXPECT_TRUE(Eventually(x, [&] { return showsFrame(0, 0); })) << "the whole frame";
    paintRows(30, 20, 2);
    EXPECT_EQ(WindowPresentChanged(window, src, 0, 0, {0, 30, W, 20}).h, 20);
    EXPECT_TRUE(Eventually(x, [&] { return showsFrame(0, 0); })) << "a band of new rows";
    PresentRect clear{10, 12, 20, 6};
    WindowClearRect(window, clear.x, clear.y, clear.w, clear.h);
    WindowPresent(window, &clear);
    EXPECT_TRUE(Eventually(x, [&] { return showsFrame(12, 6); })) << "the cleared rectangle";
    paintRows(60, 10, 3);
    EXPECT_EQ(WindowPresentChanged(window, src, 0, 0, {0, 60, W, 10}).h, H);
    EXPECT_TRUE(Eventually(x, [&] { return showsFrame(0, 0); })) << "the whole frame again";
}

// The first child of the root that is an override-redirect window shown on the screen (the popup's own).
Window FindPopup(XReader& x)
{
    for (Window w : x.Stack()) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x.d, w, &a) && a.override_redirect && a.map_state == IsViewable) return w;
    }
    return 0;
}

// The SDL window of the popup's own window (SDL_WINDOW_POPUP_MENU), 0 when there is none. Read from the
// test's thread while the popup runs on the main thread and no window is being made or destroyed.
Uint32 PopupSdlWindow()
{
    for (Uint32 id = 1; id < 256; id++)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && (SDL_GetWindowFlags(w) & SDL_WINDOW_POPUP_MENU)) return id;
    return 0;
}

// Window 0 hidden, a popup asked for: it shows in a window of its own at the point, cut to the menu (its
// submenu is not open); a left press on its first item chooses it, and its window goes. The press is put
// in SDL's queue for the popup's window, as SDL's x11 driver would put a press of the pointer there.
TEST_F(WindowX11, AJapaneseTitleReadsBackFromWmName)
{
    XReader x;
    XWindowGrab byNetName;
    ASSERT_TRUE(x.d && byNetName.d);
    const int window = Make("ゲーム　起動 ソ", 40, 40, 160, 120);
    ASSERT_NE(window, 0);
    const std::string made = U8(u8"ゲーム　起動 ソ"), changed = U8(u8"インストール～表示 (2)");
    Window xw = 0;
    ASSERT_TRUE(Eventually(x, [&] { return (xw = byNetName.Named(made)) != 0; })) << "no window of that _NET_WM_NAME";
    EXPECT_EQ(WmNameUtf8(x.d, xw), made) << "the title the window was made with";
    WindowSetTitle(window, "インストール～表示 (2)");
    EXPECT_TRUE(Eventually(x, [&] { return WmNameUtf8(x.d, xw) == changed; }))
        << "WM_NAME after the change reads \"" << WmNameUtf8(x.d, xw) << "\"";
}

TEST_F(WindowX11, AMessageBoxsJapaneseCaptionReadsBackFromWmName)
{
    if (FontUiFace() == 0) GTEST_SKIP() << "no font to draw the box with";
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 8, 8, SDL_WINDOW_HIDDEN);
    const Uint32 box = SDL_GetWindowID(probe) + 1;  // the id SDL gives the box's window
    SDL_DestroyWindow(probe);
    const std::string caption = U8(u8"確認　ソフト");
    std::string read;
    bool found = false;
    std::thread user([&] {
        XReader x;
        XWindowGrab byNetName;
        for (int i = 0; i < 6000 && x.d && byNetName.d && read != caption; i++) {
            XSync(x.d, False);
            if (Window w = byNetName.Named(caption)) {
                found = true;
                read = WmNameUtf8(x.d, w);
            }
            if (read != caption) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Found or not, Enter ends the box so that the test ends.
        SDL_Event enter{};
        enter.type = SDL_KEYDOWN;
        enter.key.windowID = box;
        enter.key.state = SDL_PRESSED;
        enter.key.keysym.sym = SDLK_RETURN;
        enter.key.keysym.scancode = SDL_SCANCODE_RETURN;
        SDL_PushEvent(&enter);
    });
    EXPECT_EQ(DialogMessageBox("確認　ソフト", "text", DIALOG_OK, DIALOG_ICON_NONE), DIALOG_ANSWER_OK);
    user.join();
    ASSERT_TRUE(found) << "no box of that _NET_WM_NAME";
    EXPECT_EQ(read, caption);
}

TEST_F(WindowX11, APopupOfAHiddenWindowShowsInAWindowOfItsOwn)
{
    const int main = Make("main", 50, 50, 320, 240);
    ASSERT_NE(main, 0);
    WindowShow(main, false);
    const int menu = MenuCreate(), sub = MenuCreate();
    MenuAppendItem(sub, {"deeper", 9, 0, 0});
    MenuAppendItem(menu, {"open", 41, 0, 0});
    MenuAppendItem(menu, {"more", 42, 0, sub});
    std::atomic<bool> seen{false}, pressed{false}, ended{false};
    DisplayRect where{};
    size_t shapePixels = 0;
    std::thread user([&] {
        XReader x;
        Window popup = 0;
        for (int i = 0; i < 3000 && x.d && !popup; i++) {
            XSync(x.d, False);
            popup = FindPopup(x);
            if (!popup) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Uint32 sdlWindow = 0;
        if (popup) {
            seen = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            where = x.Geometry(popup);
            const std::set<std::pair<int, int>> shape = x.ShapePixels(popup);
            shapePixels = shape.size();
            sdlWindow = PopupSdlWindow();
            if (sdlWindow && !shape.empty()) {
                // Inside the first item, below the menu's top border: the menu's box starts at its shape's
                // top-left corner.
                int left = shape.begin()->first, top = shape.begin()->second;
                for (const auto& [px, py] : shape) left = std::min(left, px), top = std::min(top, py);
                SDL_Event press{};
                press.type = SDL_MOUSEBUTTONDOWN;
                press.button.windowID = sdlWindow;
                press.button.button = SDL_BUTTON_LEFT;
                press.button.state = SDL_PRESSED;
                press.button.clicks = 1;
                press.button.x = left + 10;
                press.button.y = top + 10;
                pressed = SDL_PushEvent(&press) == 1;
            }
        }
        // Without a press, or when the press does not end the popup in a minute, the program is asked to
        // end: that dismisses it, so that the test ends.
        for (int i = 0; i < 6000 && pressed && !ended; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!ended) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    const uint32_t answer = MenuTrackPopup(main, menu, 400, 300);
    ended = true;
    user.join();
    ASSERT_TRUE(seen) << "no popup window appeared";
    EXPECT_EQ(where.x, 400);
    EXPECT_EQ(where.y, 300);
    EXPECT_GT(where.width, 0);
    EXPECT_LT(shapePixels, size_t(where.width) * size_t(where.height)) << "cut to the menu, the submenu's room empty";
    ASSERT_TRUE(pressed) << "no SDL window of the popup";
    EXPECT_EQ(answer, 41u) << "the first item chosen";
    XReader x;
    ASSERT_NE(x.d, nullptr);
    EXPECT_TRUE(Eventually(x, [&] { return FindPopup(x) == 0; })) << "its window is gone";
}

}  // namespace
