// The real program on a generated project whose script makes window 2 with a Japanese title and binds a
// layer folder holding a picture to it, moves it, changes its game and displayed sizes, retitles, hides,
// shows and raises it above all, shapes window 0 from a layer with a black hole, shows the tray icon with
// a layer, a tooltip and a menu path, queries each property and ends at once when all match (after a long
// wait otherwise). Headless, the run report's clock, window and tray lines and the captured frames of both
// windows say what happened; under an Xvfb of the test's own on the sdl backend, window 2 stands where it
// was put with its title and its picture, and window 0 shows its picture around the hole of its shape.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>  // with the clocks: <chrono> itself cannot be read in the Shift-JIS build

#include "platform/text.h"
#include "tests/support/child_process.h"
#include "tests/support/config_writers.h"
#include "tests/support/error_text_writer.h"
#include "tests/support/game_folder.h"
#include "tests/support/image_writers.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"
#include "tests/support/x_window_grab.h"
#include "tests/support/xvfb_display.h"

namespace {

using C = ExprCode;
constexpr uint16_t PASSED = 1000, OUT = 1001, TEXT_OUT = 1002;
constexpr int FAIL_WAIT_FRAMES = 3000;
constexpr int MAIN_W = 320, MAIN_H = 240, PIC_W = 200, PIC_H = 150;
// The hole of window 0's shape: opaque black columns 100..219 of rows 80..159.
constexpr int HOLE_L = 100, HOLE_T = 80, HOLE_R = 220, HOLE_B = 160;
constexpr uint32_t BACKGROUND = 0x00C000;  // window 0's picture: green

uint32_t PictureAt(int x, int y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x * 3 + y) & 0xFF); }

Bytes Bmp(int w, int h, uint32_t (*at)(int, int))
{
    BmpImage image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) image.pixels.push_back(0xFF000000u | at(x, y));
    return BuildBmp(image);
}

uint32_t ShapeAt(int x, int y)
{
    return x >= HOLE_L && x < HOLE_R && y >= HOLE_T && y < HOLE_B ? 0 : 0xFFFFFF;
}
uint32_t BackgroundAt(int, int) { return BACKGROUND; }
uint32_t IconAt(int x, int y) { return uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x40; }

int g_checks = 0;
// Each query's check sets its own bit of PASSED.
void Check(ScriptAssembler& s, const C& condition)
{
    s.Set(C().Var(PASSED), C(condition).Num(int64_t(1) << g_checks++).Op('*'), 1);
}

// Queries window n's property (the query's argument id) into OUT and checks it against `want`.
void Query(ScriptAssembler& s, int n, uint8_t id, int64_t want)
{
    s.Emit(90, {IntArg(0, n), ExprArg(1, C().Out(OUT)), IntArg(id, 1)});
    Check(s, C().Var(OUT).Num(want).Op('='));
}

// The game: it ends at once when every query matched, after a long wait otherwise; `endless` keeps it
// running after the checks instead (for a look at the screen).
ScriptAssembler Game(bool endless)
{
    g_checks = 0;
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    // Each window shows a folder of its own: window 0 "main/", window 2 "w2/".
    s.Emit(1, {TextArg(0, "main/"), IntArg(5, MAIN_W), IntArg(6, MAIN_H), IntArg(7, 1)});
    s.Emit(1, {TextArg(0, "main/bg"), TextArg(29, "bg.bmp"), IntArg(7, 1)});
    s.Emit(88, {IntArg(0, 0), TextArg(21, "main/")});
    s.Emit(1, {TextArg(0, "w2/"), IntArg(5, PIC_W), IntArg(6, PIC_H), IntArg(7, 2)});
    s.Emit(1, {TextArg(0, "w2/pic"), TextArg(29, "pic.bmp"), IntArg(7, 1)});
    s.Emit(1, {TextArg(0, "shape"), TextArg(29, "shape.bmp"), IntArg(7, 3), IntArg(1, 0)});
    s.Emit(1, {TextArg(0, "icon"), TextArg(29, "icon.bmp"), IntArg(7, 4), IntArg(1, 0)});
    s.Emit(88, {IntArg(0, 2), TextArg(1, "窓二"), IntArg(7, 160), IntArg(8, 120)});
    s.Emit(88, {IntArg(0, 2), IntArg(7, PIC_W), IntArg(8, PIC_H)});
    s.Emit(88, {IntArg(0, 2), IntArg(9, 2 * PIC_W)});
    s.Emit(88, {IntArg(0, 2), IntArg(10, PIC_H)});
    s.Emit(88, {IntArg(0, 2), TextArg(21, "w2/")});
    s.Emit(88, {IntArg(0, 2), IntArg(4, 300), IntArg(5, 200)});
    s.Emit(88, {IntArg(0, 2), TextArg(1, "二番目"), IntArg(3, 0)});
    s.Wait(1);
    s.Emit(88, {IntArg(0, 2), IntArg(3, 1), IntArg(6, 1)});
    s.Emit(88, {IntArg(0, 0), TextArg(23, "shape")});
    s.Emit(82, {IntArg(0, 1), TextArg(1, "ヒント"), TextArg(2, "icon"), TextArg(3, "traymenu")});
    s.Wait(3);
    Query(s, 2, 2, 1);             // exists
    Query(s, 2, 4, 1);             // visible
    Query(s, 2, 7, 300);           // left edge
    Query(s, 2, 8, 200);           // top edge
    Query(s, 2, 10, PIC_W);        // game size
    Query(s, 2, 11, PIC_H);
    Query(s, 2, 12, PIC_W);        // client size
    Query(s, 2, 13, PIC_H);
    Query(s, 2, 17, 0);            // not minimised
    Query(s, 0, 15, 0);            // not full screen
    Query(s, 3, 2, 0);             // window 3 does not exist
    s.Emit(90, {IntArg(0, 2), ExprArg(1, C().Out(TEXT_OUT)), IntArg(6, 1)});
    Check(s, C().Var(TEXT_OUT).Text("二番目").Op('='));
    if (endless) {
        s.Label("IDLE").Wait(1).Goto("IDLE");
        return s;
    }
    s.If(C().Var(PASSED).Num((int64_t(1) << g_checks) - 1).Op('=')).Exit().EndIf();
    s.Wait(FAIL_WAIT_FRAMES).Exit();
    return s;
}

// The project in a fresh folder.
void WriteGame(GameFolder& folder, bool endless)
{
    CompiledProject project = OneScriptProject(Game(endless));
    project.initialValues = {DeclaredVariable(PASSED, 1), DeclaredVariable(OUT, 1), DeclaredVariable(TEXT_OUT, 3)};
    WriteProject(folder, project);
    ProjectConfigFile config;
    config.width = MAIN_W;
    config.height = MAIN_H;
    config.sound = 0;
    config.title = "main";
    WriteProjectConfig(folder, config);
    // Error texts that name their codes, so that a dialog says which error it was.
    ErrorTextFile texts;
    AddNumberedTexts(texts, 100000, 160020);
    WriteErrorTextFile(folder, texts);
    folder.Write("pic.bmp", Bmp(PIC_W, PIC_H, PictureAt));
    folder.Write("bg.bmp", Bmp(MAIN_W, MAIN_H, BackgroundAt));
    folder.Write("shape.bmp", Bmp(MAIN_W, MAIN_H, ShapeAt));
    folder.Write("icon.bmp", Bmp(16, 16, IconAt));
}

// The frame's pixels whose R, G and B are not those `want` gives.
int DifferentPixels(const PpmFrame& frame, uint32_t (*want)(int, int))
{
    int differing = 0;
    for (int y = 0; y < frame.height; y++)
        for (int x = 0; x < frame.width; x++) {
            const uint8_t* p = frame.At(x, y);
            const uint32_t w = want(x, y);
            differing += p[0] != uint8_t(w >> 16) || p[1] != uint8_t(w >> 8) || p[2] != uint8_t(w);
        }
    return differing;
}

bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(WindowCommandsRun, WindowTwoTheShapeTheTrayAndTheQueries)
{
    GameFolder folder{false};
    WriteGame(folder, false);
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = "window-commands-run";
    run.capture = "frame";
    // Window 0 never reaches its last number, so the script ends the run.
    run.captureAt = "1,2,3,4,5,6,7,8,100000";
    const ProgramResult result = RunProgram(folder, run);
    ASSERT_EQ(result.status, 0);
    const RunReport& report = result.report;
    ASSERT_TRUE(report.complete);
    EXPECT_TRUE(report.dialogs.empty()) << report.dialogs.front().text;
    EXPECT_LT(report.clock, 5000) << "a query did not match: the run waited";
    const std::vector<std::string>& ops = report.windowOps;
    EXPECT_TRUE(Has(ops, "_sub_2 create 160x120"));
    EXPECT_TRUE(Has(ops, "_sub_2 title \"" + TextCp932ToUtf8("窓二") + "\""));
    EXPECT_TRUE(Has(ops, "_sub_2 title \"" + TextCp932ToUtf8("二番目") + "\""));
    EXPECT_TRUE(Has(ops, "_sub_2 rect 300 200 "));
    EXPECT_TRUE(Has(ops, " 406 329")) << "the displayed width 400 with the frame";
    EXPECT_TRUE(Has(ops, "_sub_2 show 0"));
    EXPECT_TRUE(Has(ops, "_sub_2 show 1"));
    EXPECT_TRUE(Has(ops, "_sub_2 topmost 1"));
    EXPECT_TRUE(Has(ops, " shape 320")) << "window 0: one run a row, two beside the hole";
    EXPECT_TRUE(Has(ops, "tray add icon layer tip \"" + TextCp932ToUtf8("ヒント") + "\""));
    EXPECT_TRUE(Has(ops, "tray remove")) << "window 0 going takes the icon away";
    // Window 2's last captured frame is its picture at its size (a window shown again after it was hidden
    // is composed and presented whole).
    PpmFrame frame, next;
    int last = 0;
    for (int n = 1; n <= 8; n++)
        if (result.Frame(n, &next, "_sub_2_")) frame = next, last = n;
    ASSERT_GT(last, 0) << "no frame of window 2 was captured";
    ASSERT_EQ(frame.width, PIC_W);
    ASSERT_EQ(frame.height, PIC_H);
    EXPECT_EQ(DifferentPixels(frame, PictureAt), 0) << "window 2's frame " << last << " is not its picture";
    // Every frame window 0 presented shows its green picture, before the shape and after it.
    int mainFrames = 0;
    for (int n = 1; n <= 8; n++) {
        if (!result.Frame(n, &next)) continue;
        mainFrames++;
        ASSERT_EQ(next.width, MAIN_W);
        EXPECT_EQ(DifferentPixels(next, BackgroundAt), 0) << "window 0's frame " << n;
    }
    EXPECT_GT(mainFrames, 1);
}

// ---- The same project on the sdl backend under Xvfb.

// The started program, killed at the end of the test however it ends, so that no child outlives a failed
// assertion (and holds the test's output open).
struct ChildGuard {
    int pid = -1;
    ~ChildGuard()
    {
        if (pid > 0) KillChild(pid);
    }
};

// Polls every 50 ms until the test holds or `seconds` of real time passed: generous, for a loaded machine.
bool PollFor(int seconds, const std::function<bool()>& test)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!test()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

struct XLook : XWindowGrab {
    // Where the window's top-left corner is on the screen, and its size.
    void Place(Window w, int* x, int* y, int* width, int* height) const
    {
        Window root = 0, child = 0;
        int wx = 0, wy = 0;
        unsigned ww = 0, wh = 0, border = 0, depth = 0;
        XGetGeometry(d, w, &root, &wx, &wy, &ww, &wh, &border, &depth);
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, x, y, &child);
        *width = int(ww);
        *height = int(wh);
    }
    // What the screen shows over the window's area (with `at` given window coordinates): the pixels that
    // differ from the colour `want` gives them by more than 2 in a channel, or -1 when the screen cannot be
    // read. Points where `skip` holds are not looked at.
    long Differing(Window w, uint32_t (*want)(int, int), const std::function<bool(int, int)>& skip) const
    {
        int x = 0, y = 0, width = 0, height = 0;
        Place(w, &x, &y, &width, &height);
        XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image) return -1;
        long differing = 0;
        for (int py = 0; py < height; py += 3)
            for (int px = 0; px < width; px += 3) {
                if (skip(px, py)) continue;
                const uint32_t got = uint32_t(XGetPixel(image, px, py)), wanted = want(px, py);
                for (int shift = 0; shift < 24; shift += 8)
                    if (std::abs(int(got >> shift & 0xFF) - int(wanted >> shift & 0xFF)) > 2) {
                        differing++;
                        break;
                    }
            }
        XDestroyImage(image);
        return differing;
    }
};

// The area of the window's bounding shape, and whether it covers a point inside the hole.
void ShapeArea(Display* d, Window w, long* area, bool* holeCovered)
{
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(d, w, ShapeBounding, &count, &ordering);
    *area = 0;
    *holeCovered = false;
    for (int i = 0; i < count; i++) {
        *area += long(rects[i].width) * rects[i].height;
        *holeCovered |= rects[i].x <= HOLE_L + 5 && rects[i].x + rects[i].width > HOLE_L + 5 &&
                        rects[i].y <= HOLE_T + 5 && rects[i].y + rects[i].height > HOLE_T + 5;
    }
    if (rects) XFree(rects);
}

TEST(WindowCommandsRun, UnderXWindowTwoIsPlacedAndWindow0HasItsHole)
{
    ScopedXvfb xvfb("1024x768x24");
    if (!xvfb.ok) GTEST_SKIP() << "Xvfb is not installed or does not start";
    GameFolder folder{false};
    WriteGame(folder, true);
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = "window-commands-x11";
    run.backend = "sdl";
    run.report = false;
    ChildGuard child{StartProgram(folder, run)};
    ASSERT_GT(child.pid, 0);
    XLook x;
    ASSERT_NE(x.d, nullptr);
    const std::string title2 = TextCp932ToUtf8("二番目");
    Window w2 = 0, w0 = 0;
    int x2 = 0, y2 = 0, width2 = 0, height2 = 0, x0 = 0, y0 = 0, width0 = 0, height0 = 0;
    // The windows come where they were put, at their sizes.
    const bool shown = PollFor(240, [&] {
        if (!ChildRunning(child.pid)) return true;
        w2 = x.Named(title2);  // looked up afresh: SDL may make a window anew
        w0 = x.Named("main");
        if (!w2 || !w0) return false;
        x.Place(w2, &x2, &y2, &width2, &height2);
        x.Place(w0, &x0, &y0, &width0, &height0);
        return width2 == PIC_W && height2 == PIC_H && width0 == MAIN_W;
    });
    ASSERT_TRUE(ChildRunning(child.pid)) << "the program ended";
    ASSERT_TRUE(shown) << "window 2 " << w2 << " at " << x2 << "," << y2 << " " << width2 << "x" << height2
                       << ", window 0 " << w0;
    EXPECT_EQ(x2, 300) << "no window manager: no frame, the client where the outer rectangle was put";
    EXPECT_EQ(y2, 200);
    // Window 0: its bounding shape leaves out the hole.
    const long open = long(MAIN_W) * MAIN_H - long(HOLE_R - HOLE_L) * (HOLE_B - HOLE_T);
    long area = 0;
    bool holeCovered = true;
    EXPECT_TRUE(PollFor(120, [&] {
        ShapeArea(x.d, w0, &area, &holeCovered);
        return area == open && !holeCovered;
    })) << "shape area " << area << ", hole covered " << holeCovered;
    // The pictures on the screen: window 2's own, window 0's green around the hole and beside window 2,
    // which lies over its lower right corner.
    long differing2 = -1, differing0 = -1;
    const int left2 = x2 - x0, top2 = y2 - y0;
    EXPECT_TRUE(PollFor(120, [&] {
        differing2 = x.Differing(w2, PictureAt, [](int, int) { return false; });
        differing0 = x.Differing(w0, BackgroundAt, [&](int px, int py) {
            return (px >= HOLE_L && px < HOLE_R && py >= HOLE_T && py < HOLE_B) || (px >= left2 && py >= top2);
        });
        return differing2 == 0 && differing0 == 0;
    })) << "pixels unlike the pictures: window 2 " << differing2 << ", window 0 " << differing0;
    EXPECT_TRUE(ChildRunning(child.pid));
}

}  // namespace
