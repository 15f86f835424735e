// The headless backend: windows are records, events come from a queue the test fills, dialogs answer from
// a script and are recorded, presented frames are kept. It acts as a simple window manager would: the
// program's own geometry and state changes come back as events, a shown window takes the focus, a left
// press asks the window's drag test, and the pointer follows the mouse events.
#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "../backend.h"
#include "../clock.h"
#include "../backing_image.h"
#include "../child_area_draw.h"
#include "../dialog_layout.h"
#include "../fonts.h"
#include "../menu_state.h"
#include "../platform.h"
#include "../platform_internal.h"
#include "../present_log.h"
#include "../sync.h"
#include "../text.h"
#include "control.h"
#include "dialog_notes.h"
#include "gpu_states.h"
#include "input_script.h"
#include "run_report.h"

namespace {

// The position is that of the outer rectangle but the size is that of the client area. The outer
// size is not stored: OuterWidth and OuterHeight work it out from the frame, the bar and the
// full-screen flag. The backing image is kept at the client size, so whoever changes width or
// height must resize it too.
struct HeadlessWindow {
    std::string title;
    std::string className;
    int x = 0, y = 0;            // outer position
    int width = 0, height = 0;   // client size
    bool visible = false;
    uint32_t flags = 0;
    FrameExtents frame{};
    // Limits of the client size; zero or less means no limit on that side (see ClampSide).
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    int state = WINDOW_STATE_NORMAL;
    DisplayRect restoreRect{};   // outer rectangle before a maximise
    WindowDragTest dragTest = nullptr;
    void* dragCtx = nullptr;
    int dragStarts = 0;
    int focusRequests = 0;
    BackingImage backing;
    HeadlessFrame lastFrame;
    int barHeight = 0;           // the menu bar's band above the client area
    bool fullScreen = false;
    int fullDisplay = 0;
    DisplayMode fullMode{};
    bool desktopMode = false;    // full screen without a mode switch
    HeadlessWindowExtras extras;
};

// One mutex guards all of it and is not recursive. The helpers that take a HeadlessState& expect
// the caller to hold it, except ScriptedInputWindow, which takes it itself. Engine callbacks such
// as the drag test and the error dialog's edit button must run after it is released, since they
// may call back into the backend.
struct HeadlessState {
    std::mutex mutex;
    std::map<int, HeadlessWindow> windows;
    std::vector<int> stack;  // from the bottom to the top, topmost windows or not
    // Ids start at 1, so that 0 can stand for "no window" in `focused`.
    int nextWindow = 1;
    int focused = 0;
    std::deque<PlatformEvent> events;
    // Shared by message boxes and choice dialogs: each takes the front answer in the order in
    // which the dialogs come up.
    std::deque<int> answers;
    std::deque<std::string> folderAnswers;
    uint32_t eventWaits = 0;
    // One entry for each error dialog: how many times its edit button is pressed.
    std::deque<int> errorEdits;
    std::vector<HeadlessDialogRecord> dialogs;
    std::map<std::string, int> classRegistrations;
    FrameExtents frameOfFramed{3, 26, 3, 3};
    HeadlessCursorInfo cursor{true, 0, 0, 0, 0};
    int desktopWidth = 1920, desktopHeight = 1080, desktopBpp = 32;
    std::vector<DisplayRect> monitors{{0, 0, 1920, 1080}};
    std::map<int, std::vector<DisplayMode>> modes;  // scripted; else each display has its desktop mode
    bool refuseModeChanges = false;
    std::deque<uint32_t> popupAnswers;
    std::vector<HeadlessPopupRecord> popups;
};

// Built on first use, so a test can fill the queues and set the desktop before Init runs; Init
// does not reset anything here.
HeadlessState& State()
{
    static HeadlessState state;
    return state;
}

int Init()
{
    HeadlessLoadInputScript();
    HeadlessLoadGpuStates();
    return 0;
}
// The menus draw with the fonts module's faces.
void Shutdown() { FontsClose(); }

int GetDesktop(int* width, int* height, int* bpp)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    *width = s.desktopWidth;
    *height = s.desktopHeight;
    *bpp = s.desktopBpp;
    return 0;
}

// No task bar or panel is modelled, so the work area is the whole desktop.
int GetWorkArea(DisplayRect* area)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    *area = {0, 0, s.desktopWidth, s.desktopHeight};
    return 0;
}

int GetMonitors(std::vector<DisplayRect>& monitors)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    monitors = s.monitors;
    return 0;
}

// The size comes from the monitor and the depth from the desktop, with a fixed rate of 60. The
// caller must have checked `display` against the monitor list, as it is used as an index
// unchecked.
DisplayMode DesktopModeOf(const HeadlessState& s, int display)
{
    const DisplayRect& m = s.monitors[size_t(display)];
    return {m.width, m.height, s.desktopBpp, 60};
}

// A scripted list replaces the desktop mode instead of adding to it. With a list that lacks the
// desktop mode, asking for that mode by name is refused in WindowSetFullScreenImpl.
std::vector<DisplayMode> ModesOf(const HeadlessState& s, int display)
{
    auto it = s.modes.find(display);
    return it != s.modes.end() ? it->second : std::vector<DisplayMode>{DesktopModeOf(s, display)};
}

int GetModes(int display, std::vector<DisplayMode>& modes)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (display < 0 || display >= int(s.monitors.size())) return -1;
    modes = ModesOf(s, display);
    return 0;
}

int GetDesktopMode(int display, DisplayMode* mode)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (display < 0 || display >= int(s.monitors.size())) return -1;
    *mode = DesktopModeOf(s, display);
    return 0;
}

bool SameMode(const DisplayMode& a, const DisplayMode& b)
{
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
           a.refreshRate == b.refreshRate;
}

// The pointer stays good while other windows are added, as map nodes do not move, but not past the
// window's erase. Use it only while the lock is held, and look the window up again after the lock
// was dropped.
HeadlessWindow* Find(HeadlessState& s, int window)
{
    auto it = s.windows.find(window);
    return it == s.windows.end() ? nullptr : &it->second;
}

// Only appends. It does not wake a waiting main thread, so a caller on another thread has to do
// that itself after leaving the lock, as WindowPresentImpl does.
void Queue(HeadlessState& s, EventType type, int window, int x = 0, int y = 0)
{
    PlatformEvent ev;
    ev.type = type;
    ev.window = window;
    ev.x = x;
    ev.y = y;
    s.events.push_back(std::move(ev));
}

// What lies around the client area: the frame and the menu bar's band; nothing in full screen.
FrameExtents Extents(const HeadlessWindow& w)
{
    // The frame and bar height stay stored during full screen, so they count again as soon as the
    // flag is cleared.
    if (w.fullScreen) return {0, 0, 0, 0};
    FrameExtents e = w.frame;
    // The bar counts as part of the top: a frame top of 26 with a bar of 20 gives 46.
    e.top += w.barHeight;
    return e;
}
int OuterWidth(const HeadlessWindow& w) { return w.width + Extents(w).left + Extents(w).right; }
int OuterHeight(const HeadlessWindow& w) { return w.height + Extents(w).top + Extents(w).bottom; }

// The maximum is applied first, so the minimum wins when the two conflict: side 100 with minimum
// 200 and maximum 150 gives 200. The last step keeps a negative side from reaching the backing
// image.
int ClampSide(int side, int minSide, int maxSide)
{
    if (maxSide > 0) side = std::min(side, maxSide);
    if (minSide > 0) side = std::max(side, minSide);
    return std::max(side, 0);
}

// Moves and sizes the outer rectangle within the client-size limits and reports what changed.
void PlaceWindow(HeadlessState& s, int id, HeadlessWindow& w, int x, int y, int outerWidth, int outerHeight)
{
    // The size limits hold for a window, not for one in full screen.
    FrameExtents e = Extents(w);
    // Callers give the outer size; the frame and bar are taken off before the limits, which are
    // meant for the client area.
    int width = outerWidth - e.left - e.right, height = outerHeight - e.top - e.bottom;
    width = w.fullScreen ? std::max(width, 0) : ClampSide(width, w.minWidth, w.maxWidth);
    height = w.fullScreen ? std::max(height, 0) : ClampSide(height, w.minHeight, w.maxHeight);
    // Both comparisons must come before the fields are overwritten, or no change would ever be
    // seen.
    bool moved = x != w.x || y != w.y;
    bool sized = width != w.width || height != w.height;
    w.x = x;
    w.y = y;
    if (sized) {
        w.width = width;
        w.height = height;
        BackingResize(w.backing, width, height);
    }
    // A call that changes nothing queues nothing. When both change, the move is reported before
    // the size; the move carries the outer position, the resize the client size.
    if (moved) Queue(s, EVENT_MOVED, id, x, y);
    if (sized) Queue(s, EVENT_RESIZED, id, width, height);
}

// Takes the window out and puts it in at `place`, counted from the bottom. The place is clamped
// after the erase, because callers pass the size from before it: with the stack 1, 2, 3, moving
// window 1 to place 3 leaves two entries, so it goes in at 2 and the result is 2, 3, 1.
void StackAt(HeadlessState& s, int id, size_t place)
{
    std::erase(s.stack, id);
    s.stack.insert(s.stack.begin() + std::ptrdiff_t(std::min(place, s.stack.size())), id);
}

// A window that takes the focus comes to the top.
void FocusWindow(HeadlessState& s, int id)
{
    // The raise comes before the focus check, so a window that already has the focus still comes
    // to the top, without new focus events.
    StackAt(s, id, s.stack.size());
    if (s.focused == id) return;
    // The loss is queued before the gain. The old window is looked up because Deliver sets
    // `focused` from pushed events without checking that the window exists.
    if (s.focused && Find(s, s.focused)) Queue(s, EVENT_FOCUS_LOST, s.focused);
    s.focused = id;
    Queue(s, EVENT_FOCUS_GAINED, id);
}

void SetShowState(HeadlessState& s, int id, HeadlessWindow& w, int state)
{
    // Asking for the state the window already has queues no events and moves nothing.
    if (state == w.state) return;
    int old = w.state;
    w.state = state;
    if (state == WINDOW_STATE_MAXIMIZED) {
        // The outer rectangle is noted here, before PlaceWindow below overwrites the position and
        // size.
        if (old == WINDOW_STATE_NORMAL) w.restoreRect = {w.x, w.y, OuterWidth(w), OuterHeight(w)};
        Queue(s, EVENT_MAXIMIZED, id);
        // The outer rectangle gets the desktop's size, so the client area is smaller by the frame:
        // on a 1920 wide desktop with 3 at the left and right it becomes 1914. The size limits
        // still apply.
        PlaceWindow(s, id, w, 0, 0, s.desktopWidth, s.desktopHeight);
    } else if (state == WINDOW_STATE_MINIMIZED) {
        Queue(s, EVENT_MINIMIZED, id);
        // Minimising drops the focus without passing it to another window. Position and size stay
        // as they were, so only state and focus events are queued.
        if (s.focused == id) {
            s.focused = 0;
            Queue(s, EVENT_FOCUS_LOST, id);
        }
    } else {
        Queue(s, EVENT_RESTORED, id);
        if (old == WINDOW_STATE_MAXIMIZED) {
            const DisplayRect& r = w.restoreRect;
            PlaceWindow(s, id, w, r.x, r.y, r.width, r.height);
        }
    }
}

int WindowCreateImpl(const WindowDesc& desc)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Ids count up and are not handed out again after a destroy, so a late event for a destroyed
    // window cannot reach a newer one.
    int id = s.nextWindow++;
    HeadlessWindow& w = s.windows[id];
    w.title = TextCp932ToUtf8(desc.title ? desc.title : "");
    w.className = desc.className ? desc.className : "";
    w.width = std::max(desc.width, 0);
    w.height = std::max(desc.height, 0);
    w.flags = desc.flags;
    // The frame must be set before the position, since centring uses the outer size. With a
    // desktop of 1920, a client width of 640 and a frame of 3 on both sides, x is (1920 - 646) / 2
    // = 637.
    if (desc.flags & WINDOW_FRAMED) w.frame = s.frameOfFramed;
    w.x = desc.x == WINDOW_POS_CENTERED ? (s.desktopWidth - OuterWidth(w)) / 2 : desc.x;
    w.y = desc.y == WINDOW_POS_CENTERED ? (s.desktopHeight - OuterHeight(w)) / 2 : desc.y;
    BackingResize(w.backing, w.width, w.height);
    // A new window goes on top of the stack even when it is hidden or a popup menu's window; each
    // id in the map must also be in the stack.
    s.stack.push_back(id);
    if (desc.flags & WINDOW_VISIBLE) {
        w.visible = true;
        // A popup menu's window must not take the focus from the window that opened it, so it is
        // made visible without FocusWindow.
        if (!(desc.flags & WINDOW_POPUP_MENU)) FocusWindow(s, id);
    }
    return id;
}

// Destroying queues no event and gives the focus to no other window. Events already queued for the
// id stay in the queue, so Deliver has to cope with a window it cannot find.
void WindowDestroyImpl(int window)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.windows.erase(window);
    // The stack must lose the id together with the map: ShownOrder uses the result of Find for
    // every stacked id without a null check.
    std::erase(s.stack, window);
    if (s.focused == window) s.focused = 0;
    MenusForgetWindow(window);
}

// Titles come in as CP932 and are kept as UTF-8; a null title becomes an empty one.
void WindowSetTitleImpl(int window, const char* title)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (HeadlessWindow* w = Find(s, window)) w->title = TextCp932ToUtf8(title ? title : "");
}

void WindowShowImpl(int window, bool visible)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    // Showing a window that is already visible does nothing, so it is not raised either;
    // WindowRaiseImpl and WindowFocusImpl do that.
    if (!w || w->visible == visible) return;
    w->visible = visible;
    // A popup menu's own window shows without taking the focus.
    if (visible && w->state != WINDOW_STATE_MINIMIZED && !(w->flags & WINDOW_POPUP_MENU)) FocusWindow(s, window);
    // Hiding the focused window leaves no window with the focus.
    if (!visible && s.focused == window) {
        s.focused = 0;
        Queue(s, EVENT_FOCUS_LOST, window);
    }
}

bool WindowIsShownImpl(int window)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    return w && w->visible;
}

// As the running copy is raised: a minimised window is restored, then it takes the focus.
void WindowRaiseImpl(int window)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    if (!w) return;
    // Restoring comes first, so that the window is in its normal state when it takes the focus. A
    // hidden window is restored too, but stays hidden and gets no focus.
    if (w->state == WINDOW_STATE_MINIMIZED) SetShowState(s, window, *w, WINDOW_STATE_NORMAL);
    if (w->visible) FocusWindow(s, window);
}

int WindowGetClientSizeImpl(int window, int* width, int* height)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    // For an unknown window the outputs are left untouched, as in the other getters that return
    // -1.
    if (!w) return -1;
    *width = w->width;
    *height = w->height;
    return 0;
}

// Blits come from the thread that presents; the map is only changed on the main thread.
void WindowDrawBackingImpl(int window, void (*draw)(BackingImage&, void*), void* ctx)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // `draw` runs while the lock is held, which keeps the image from being resized or presented
    // under it. It must not call back into backend functions that take the lock.
    if (HeadlessWindow* w = Find(s, window)) draw(w->backing, ctx);
}

// The last frame: the backing image with the child areas and what the menus draw over it.
void ComposeLastFrame(int window, HeadlessWindow& w)
{
    w.lastFrame.width = w.backing.width;
    w.lastFrame.height = w.backing.height;
    // Without overlays the pixels are copied straight from the backing image, which saves the
    // second copy below.
    if (!MenusHaveOverlay(window) && !ChildAreasHave(window)) {
        w.lastFrame.pixels = w.backing.pixels;
        return;
    }
    // The overlays are drawn on a copy, so they never get into the backing image and vanish with
    // the next compose once they are gone. The menus come last and so lie over the child areas.
    BackingImage shown = w.backing;
    ChildAreasDraw(window, shown);
    MenusDrawOverlay(window, shown);
    w.lastFrame.pixels = std::move(shown.pixels);
}

// Composes the frame anew without counting a present, capturing or logging, so redrawing a menu
// does not alter the present count.
void WindowRefreshImpl(int window)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (HeadlessWindow* w = Find(s, window)) ComposeLastFrame(window, *w);
}

// Tells WindowPresentImpl what is left to do once the lock is released.
enum PresentOutcome { PRESENT_NO_WINDOW, PRESENT_SHOWN, PRESENT_SHOWN_AND_CLOSE };

PresentOutcome PresentLocked(HeadlessState& s, int window)
{
    HeadlessWindow* w = Find(s, window);
    if (!w) return PRESENT_NO_WINDOW;
    ComposeLastFrame(window, *w);
    // Counted before the capture, which is given the number: the first present is number 1.
    w->lastFrame.presentCount++;
    HeadlessCountPresent();
    // The capture stands first in the condition so that it is called at every present, script or
    // not. When it returns true and no input script was given, the window is sent a close event,
    // which lets the program end in its usual way.
    if (!HeadlessCaptureFrame(window, w->className, w->lastFrame.presentCount, w->lastFrame.width,
                              w->lastFrame.height, w->lastFrame.pixels) ||
        HeadlessInputScriptGiven())  // a scripted run leaves the closing to its script
        return PRESENT_SHOWN;
    Queue(s, EVENT_CLOSE, window);
    return PRESENT_SHOWN_AND_CLOSE;
}

// The thread that presents may be another than the main thread, whose wait then ends for the close. The
// present log reads the clock, so it is noted outside the state's lock.
void WindowPresentImpl(int window, const PresentRect*)
{
    HeadlessState& s = State();
    PresentOutcome outcome;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        outcome = PresentLocked(s, window);
    }
    if (outcome != PRESENT_NO_WINDOW) PresentLogNote();
    if (outcome == PRESENT_SHOWN_AND_CLOSE && !PlatformIsMainThread()) ClockWakeMain();
}

// Only counts the calls for each name, a null name under the empty string;
// HeadlessClassRegistrations reads the count.
int WindowRegisterClassImpl(const char* className)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.classRegistrations[className ? className : ""]++;
    return 0;
}

int WindowGetFrameExtentsImpl(int window, FrameExtents* extents)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    if (!w) return -1;
    *extents = Extents(*w);
    return 0;
}

int WindowGetRectImpl(int window, DisplayRect* outer)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    if (!w) return -1;
    *outer = {w->x, w->y, OuterWidth(*w), OuterHeight(*w)};
    return 0;
}

// Takes the outer size, not the client size. The program's own moves queue events just as the
// user's do in HeadlessUserSetRect.
void WindowSetRectImpl(int window, int x, int y, int width, int height)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (HeadlessWindow* w = Find(s, window)) PlaceWindow(s, window, *w, x, y, width, height);
}

// The client area begins inside the frame and below the bar: a window at 100, 50 with left 3, top
// 26 and a bar of 20 has its origin at 103, 96. In full screen it is the window's own position.
int WindowGetClientOriginImpl(int window, int* x, int* y)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    if (!w) return -1;
    *x = w->x + Extents(*w).left;
    *y = w->y + Extents(*w).top;
    return 0;
}

// The limits are only stored. A window already outside them keeps its size until the next
// PlaceWindow.
void WindowSetSizeLimitsImpl(int window, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    if (!w) return;
    w->minWidth = minWidth;
    w->minHeight = minHeight;
    w->maxWidth = maxWidth;
    w->maxHeight = maxHeight;
}

void SetFlag(int window, uint32_t flag, bool on)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    if (!w) return;
    w->flags = on ? w->flags | flag : w->flags & ~flag;
}

void WindowSetResizableImpl(int window, bool resizable) { SetFlag(window, WINDOW_RESIZABLE, resizable); }
// The flag does not move the window in the stack; ShownOrder reads it and puts the window in the
// upper group.
void WindowSetTopmostImpl(int window, bool topmost) { SetFlag(window, WINDOW_TOPMOST, topmost); }

int WindowGetShowStateImpl(int window)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    return w ? w->state : -1;
}

void WindowSetShowStateImpl(int window, int state)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (HeadlessWindow* w = Find(s, window)) SetShowState(s, window, *w, state);
}

int WindowSetFullScreenImpl(int window, int display, const DisplayMode* mode)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    // All the checks come before the first change, so a refused call leaves the window as it was.
    if (!w || display < 0 || display >= int(s.monitors.size())) return -1;
    DisplayMode desktop = DesktopModeOf(s, display);
    DisplayMode target = mode ? *mode : desktop;
    // Without a mode the desktop's own is used and nothing has to be looked up. A given mode must
    // match an entry in all four values, including the refresh rate.
    if (mode) {
        std::vector<DisplayMode> modes = ModesOf(s, display);
        if (std::none_of(modes.begin(), modes.end(), [&](const DisplayMode& m) { return SameMode(m, *mode); })) return -1;
        // Refusing stands for a failed mode switch, so the desktop's own mode is still accepted as
        // it needs none.
        if (s.refuseModeChanges && !SameMode(*mode, desktop)) return -1;
    }
    // The flag must be set before PlaceWindow, which reads it to drop the frame and the size
    // limits. The client area then gets the mode's exact size at the monitor's corner.
    w->fullScreen = true;
    w->fullDisplay = display;
    w->fullMode = target;
    w->desktopMode = SameMode(target, desktop);
    const DisplayRect& m = s.monitors[size_t(display)];
    PlaceWindow(s, window, *w, m.x, m.y, target.width, target.height);
    return 0;
}

// The size given is that of the client area. The position is not restored: the window stays at the
// corner it had in full screen until the program moves it.
void WindowLeaveFullScreenImpl(int window, int width, int height)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    if (!w || !w->fullScreen) return;
    // Cleared before Extents is asked, so that the frame and bar count again. A width of 640 with
    // 3 on both sides is passed on as 646, and PlaceWindow takes the 6 off again.
    w->fullScreen = false;
    w->fullMode = {};
    w->desktopMode = false;
    FrameExtents e = Extents(*w);
    PlaceWindow(s, window, *w, w->x, w->y, width + e.left + e.right, height + e.top + e.bottom);
}

// The outer position and the client size stay. Outside full screen the outer size and the client
// origin therefore shift by the frame, and no event is queued for it.
void WindowSetFramedImpl(int window, bool framed)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    if (!w) return;
    w->flags = framed ? w->flags | WINDOW_FRAMED : w->flags & ~uint32_t(WINDOW_FRAMED);
    w->frame = framed ? s.frameOfFramed : FrameExtents{0, 0, 0, 0};
}

// As with the frame, the bar grows the outer height and leaves the client size alone; no event is
// queued.
void WindowSetMenuBarImpl(int window, int height)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (HeadlessWindow* w = Find(s, window)) w->barHeight = height;
}

// Declared ahead because NotedFocus calls it before its definition.
void WindowFocusImpl(int window);

// One line of the run report for an operation on a window: "window <class> <op> <values>". Noted after the
// state's lock is left (the report's lock is taken before it when the report is written).
void NoteOp(int window, const std::string& op)
{
    std::string cls;
    {
        HeadlessState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        HeadlessWindow* w = Find(s, window);
        // An operation on an unknown window leaves no line in the report.
        if (!w) return;
        cls = w->className;
    }
    // The class names carry the instance's folder; its last component keeps the report alike across folders.
    HeadlessNoteWindowOp("window " + HeadlessClassTail(cls) + " " + op);
}

void WindowSetStackingImpl(int window, int order, int sibling)
{
    {
        HeadlessState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!Find(s, window)) return;
        if (order == WINDOW_STACK_TOP) StackAt(s, window, s.stack.size());
        else if (order == WINDOW_STACK_BOTTOM) StackAt(s, window, 0);
        else if (order == WINDOW_STACK_BEHIND && sibling != window && Find(s, sibling)) {
            // The sibling is searched for after the erase, since the erase can shift its place.
            // Inserting at its place puts the window just below it: in the stack 1, 2, 3, putting
            // 3 behind 2 gives 1, 3, 2.
            std::erase(s.stack, window);
            auto at = std::find(s.stack.begin(), s.stack.end(), sibling);
            s.stack.insert(at, window);
        }
    }
    // Indexed by `order`, so the names rely on top, bottom and behind being 0, 1 and 2; a value
    // outside that range is written as "?".
    const char* names[] = {"top", "bottom", "behind"};
    // NoteOp takes the state's lock itself, which is why the change above sits in a block of its
    // own; calling it with the lock held would deadlock.
    NoteOp(window, std::string("stack ") + (order >= 0 && order <= 2 ? names[order] : "?") +
                       (order == WINDOW_STACK_BEHIND ? " " + std::to_string(sibling) : ""));
}

void WindowSetMaximizeButtonImpl(int window, bool shown)
{
    {
        HeadlessState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        HeadlessWindow* w = Find(s, window);
        if (!w) return;
        w->extras.maximizeButton = shown;
    }
    NoteOp(window, std::string("maximize-button ") + (shown ? "1" : "0"));
}

int WindowFlashImpl(int window, uint32_t count, uint32_t timeoutMs)
{
    {
        HeadlessState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        HeadlessWindow* w = Find(s, window);
        if (!w) return -1;
        w->extras.flashCount = int(count);
        w->extras.flashTimeout = timeoutMs;
        // The count and timeout are those of the last call, while the requests add up.
        w->extras.flashRequests++;
    }
    NoteOp(window, "flash " + std::to_string(count) + " " + std::to_string(timeoutMs));
    return 0;
}

void WindowSetShapeImpl(int window, const WindowShapeRect* rects, int count)
{
    {
        HeadlessState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        HeadlessWindow* w = Find(s, window);
        if (!w) return;
        // A negative count removes the shape, whereas zero gives a shape without rectangles. The
        // max below makes the range empty for a negative count, so `rects` is not read then.
        w->extras.shaped = count >= 0;
        w->extras.shape.assign(rects, rects + std::max(count, 0));
    }
    NoteOp(window, "shape " + std::to_string(count));
}

// The stack as it is seen: the topmost windows above the others, each group in its own order.
std::vector<int> ShownOrder(HeadlessState& s)
{
    std::vector<int> order;
    // Pass 0 takes the ordinary windows and pass 1 the topmost ones, so the result runs from
    // bottom to top: with the stack 1, 2, 3 and window 1 topmost it is 2, 3, 1.
    for (int pass = 0; pass < 2; pass++)
        for (int id : s.stack)
            if (bool(Find(s, id)->flags & WINDOW_TOPMOST) == bool(pass)) order.push_back(id);
    return order;
}

// What the run report notes of the geometry, title and visibility calls, after they are made.
int NotedCreate(const WindowDesc& desc)
{
    // The window must exist before NoteOp can find its class. The line gives the size asked for,
    // even where a negative one was raised to 0.
    int id = WindowCreateImpl(desc);
    NoteOp(id, "create " + std::to_string(desc.width) + "x" + std::to_string(desc.height));
    return id;
}
void NotedSetTitle(int window, const char* title)
{
    WindowSetTitleImpl(window, title);
    NoteOp(window, "title \"" + TextCp932ToUtf8(title ? title : "") + "\"");
}
void NotedShow(int window, bool visible)
{
    // The line is written even when the visibility did not change, so the report shows each call
    // on a known window and not just those with an effect.
    WindowShowImpl(window, visible);
    NoteOp(window, std::string("show ") + (visible ? "1" : "0"));
}
void NotedSetRect(int window, int x, int y, int width, int height)
{
    WindowSetRectImpl(window, x, y, width, height);
    NoteOp(window, "rect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                       std::to_string(height));
}
void NotedSetTopmost(int window, bool topmost)
{
    WindowSetTopmostImpl(window, topmost);
    NoteOp(window, std::string("topmost ") + (topmost ? "1" : "0"));
}
void NotedFocus(int window)
{
    // Noted also when the window is hidden or minimised and so does not get the focus.
    WindowFocusImpl(window);
    NoteOp(window, "focus");
}

// 64-bit FNV-1a: each byte is xored in before the multiplication, which wraps around as unsigned
// arithmetic does.
uint64_t Fnv1a(const uint8_t* bytes, size_t n)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < n; i++) h = (h ^ bytes[i]) * 0x100000001b3ull;
    return h;
}

void WindowSetIconImpl(int window, const uint8_t* bgra, int width, int height)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    // Only square icons are taken; anything else leaves the earlier icon in place.
    if (!w || !bgra || width <= 0 || height != width) return;
    // Four bytes a pixel, without row padding: a 32 by 32 icon reads 4096 bytes, which the
    // caller's buffer must hold. The sides are widened before they are multiplied to keep the
    // product out of int range trouble.
    w->extras.iconHash = Fnv1a(bgra, size_t(width) * size_t(height) * 4);
    w->extras.iconSide = width;
}

// Copies a menu and its submenus into plain records, so a test can still read them after the menus
// have changed.
std::vector<HeadlessMenuItem> MenuTree(int menu, int depth)
{
    std::vector<HeadlessMenuItem> out;
    for (const MenuItemView& item : MenusItems(menu)) {
        HeadlessMenuItem h{item.text, item.id, (item.flags & MENU_ITEM_SEPARATOR) != 0,
                           (item.flags & MENU_ITEM_GREYED) != 0, (item.flags & MENU_ITEM_CHECKED) != 0,
                           item.submenu, {}};
        // The depth limit ends the recursion when a menu contains itself. An item at the limit
        // keeps its submenu's id but gets an empty list.
        if (item.submenu && depth < 128) h.submenu = MenuTree(item.submenu, depth + 1);
        out.push_back(std::move(h));
    }
    return out;
}

// A popup is answered at once: by the next queued answer, else dismissed.
uint32_t RunPopupImpl(int window, int menu, int x, int y)
{
    // The record starts with answer 0, the dismissal, and not scripted. The menu tree is built
    // before the lock is taken.
    HeadlessPopupRecord record{window, x, y, MenuTree(menu, 0), 0, false};
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A popup on an unknown window is still recorded and answered, just without the window's
    // details.
    if (HeadlessWindow* w = Find(s, window)) {
        record.ownWindow = (w->flags & WINDOW_POPUP_MENU) != 0;
        record.outer = {w->x, w->y, OuterWidth(*w), OuterHeight(*w)};
    }
    if (!s.popupAnswers.empty()) {
        record.answer = s.popupAnswers.front();
        record.scripted = true;
        s.popupAnswers.pop_front();
    }
    s.popups.push_back(record);
    return record.answer;
}

void WindowFocusImpl(int window)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    if (!w) return;
    // Each request on a known window is counted, even when it cannot be granted; only a visible
    // window that is not minimised gets the focus.
    w->focusRequests++;
    if (w->visible && w->state != WINDOW_STATE_MINIMIZED) FocusWindow(s, window);
}

// The pointer `ctx` is kept as given and handed to the test at each left press, so it must stay
// valid until the test is replaced. A null test turns dragging off.
void WindowSetDragTestImpl(int window, WindowDragTest test, void* ctx)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    if (!w) return;
    w->dragTest = test;
    w->dragCtx = ctx;
}

int CursorGetPositionImpl(int* x, int* y)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    *x = s.cursor.x;
    *y = s.cursor.y;
    return 0;
}

// Counted as a warp, unlike HeadlessSetCursorPosition, and no mouse event is queued for it.
void CursorSetPositionImpl(int x, int y)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cursor.x = x;
    s.cursor.y = y;
    s.cursor.warps++;
}

void CursorShowImpl(bool shown)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A plain flag and not a nesting count: one show after two hides leaves the cursor shown.
    s.cursor.shown = shown;
    (shown ? s.cursor.showCalls : s.cursor.hideCalls)++;
}

// What the window manager makes of one queued event: pointer events move the pointer, focus events move
// the focus, and a left press the window's drag test accepts starts a move. The drag test is engine code:
// it runs without the lock.
void Deliver(PlatformEvent ev, std::vector<PlatformEvent>& out)
{
    HeadlessState& s = State();
    WindowDragTest test = nullptr;
    void* ctx = nullptr;
    int clientWidth = 0, clientHeight = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        HeadlessWindow* w = Find(s, ev.window);
        bool pointer = ev.type == EVENT_MOUSE_MOVE || ev.type == EVENT_BUTTON_DOWN || ev.type == EVENT_BUTTON_UP;
        if (w && pointer) {
            // Event positions are relative to the client area and the pointer's are on the screen,
            // so the window's position, frame and bar are added: x 10 in a window at 100 with 3 at
            // the left gives 113.
            s.cursor.x = w->x + Extents(*w).left + ev.x;
            s.cursor.y = w->y + Extents(*w).top + ev.y;
        }
        if (w) {
            // Copied while the lock is held, since the window may not be touched once it is
            // released.
            clientWidth = w->width;
            clientHeight = w->height;
        }
        // Lets a test move the focus by pushing a focus event alone. A loss counts only for the
        // window that has the focus, so a late one does not take it from another.
        if (ev.type == EVENT_FOCUS_GAINED) s.focused = ev.window;
        if (ev.type == EVENT_FOCUS_LOST && s.focused == ev.window) s.focused = 0;
        if (w && ev.type == EVENT_BUTTON_DOWN && ev.button == 1) {
            test = w->dragTest;
            ctx = w->dragCtx;
        }
    }
    bool redraw = false;
    // The menus see the event before the drag test does. One they take is not passed on by the
    // code below and starts no drag.
    bool taken = MenusTakeEvent(ev, clientWidth, clientHeight, out, &redraw);
    // WindowRefreshImpl takes the lock itself, so this has to stay outside the block above.
    if (redraw) WindowRefreshImpl(ev.window);
    if (taken) return;
    if (test && test(ev.window, ev.x, ev.y, ctx)) {
        // The press is turned into the drag event, so the program gets the one instead of the
        // other.
        ev.type = EVENT_DRAG_STARTED;
        std::lock_guard<std::mutex> lock(s.mutex);
        // Looked up again because the drag test ran without the lock and may have destroyed the
        // window.
        if (HeadlessWindow* w = Find(s, ev.window)) w->dragStarts++;
    }
    out.push_back(std::move(ev));
}

// The window scripted events go to: the focused one, else the first.
int ScriptedInputWindow(HeadlessState& s)
{
    std::lock_guard<std::mutex> lock(s.mutex);
    // The map is ordered by id, so the first is the oldest window still there; 0 when there is
    // none.
    return s.focused ? s.focused : s.windows.empty() ? 0 : s.windows.begin()->first;
}

// Hands out the scripted input's next line when it is due; true when it queued events.
bool QueueScriptedEvents(uint32_t* untilDue)
{
    HeadlessState& s = State();
    std::vector<PlatformEvent> scripted;
    // The window is chosen under a lock that is released again before the script is asked; the
    // lock is taken anew only to queue the events.
    if (!HeadlessTakeScriptedEvents(ClockNowMs(), ScriptedInputWindow(s), scripted, untilDue)) return false;
    std::lock_guard<std::mutex> lock(s.mutex);
    for (PlatformEvent& ev : scripted) s.events.push_back(std::move(ev));
    return true;
}

// Just a snapshot: another thread may queue an event right after it.
bool EventsQueued()
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return !s.events.empty();
}

// A pump that finds nothing queued takes the scripted input's next due line, as a wait does: a program
// that pumps every frame without waiting gets one line a frame.
void PumpEvents(std::vector<PlatformEvent>& out)
{
    HeadlessState& s = State();
    uint32_t untilDue = 0;
    // The script is asked only when the queue is empty, so pushed events go out before the next
    // scripted line.
    if (!EventsQueued()) QueueScriptedEvents(&untilDue);
    std::deque<PlatformEvent> queued;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // The queue is emptied in one step and delivered without the lock, as Deliver takes it
        // again and runs engine code. Events queued during delivery wait for the next pump.
        queued.swap(s.events);
    }
    for (PlatformEvent& ev : queued) Deliver(std::move(ev), out);
}

// The clock's wait ends when an event is queued from another thread (ClockWakeMain). A scripted line
// comes at the wait's start when it is due, else the wait ends when it falls due.
int WaitEventsImpl(uint32_t ms)
{
    {
        HeadlessState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Every call counts, including those that return at once; HeadlessEventWaits reads it.
        s.eventWaits++;
    }
    if (EventsQueued()) return 1;
    // This value stands for "no scripted line to wait for" unless the script sets a time.
    uint32_t untilDue = EVENTS_WAIT_FOREVER;
    if (QueueScriptedEvents(&untilDue)) return 1;
    // The shorter wait wins. With ms 100 and a line due in 40 it waits 40 and then queues the
    // line; with one due in 200 it waits the 100 and leaves the line for later.
    bool lineFirst = untilDue != EVENTS_WAIT_FOREVER && (ms == EVENTS_WAIT_FOREVER || untilDue <= ms);
    ClockWaitWakeable(lineFirst ? untilDue : ms);
    // The wait can also end early for a pushed event, in which case the line stays in the script
    // until the queue is empty again.
    if (lineFirst && !EventsQueued()) QueueScriptedEvents(&untilDue);
    return EventsQueued() ? 1 : 0;
}

void DropInput(int window)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Focus, move, size and close events of the window stay, as do the inputs of other windows.
    std::erase_if(s.events, [window](const PlatformEvent& ev) { return ev.window == window && EventIsKeyOrMouse(ev.type); });
}

// The answer of the button Enter presses: the default one.
int DefaultAnswer(DialogButtons buttons, int defaultButton)
{
    const MessageButtonList list = DialogMessageButtons(buttons);
    return list.buttons[DialogDefaultButtonIndex(defaultButton, list.count)].answer;
}

int MessageBoxImpl(const char* caption, const char* text, DialogButtons buttons, DialogIcon icon, int defaultButton)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessDialogRecord record{};
    record.kind = HEADLESS_MESSAGE_BOX;
    // Kept apart from the text, since a null caption and an empty one both end up as an empty
    // string.
    record.hasCaption = caption != nullptr;
    record.caption = caption ? TextCp932ToUtf8(caption) : "";
    record.text = TextCp932ToUtf8(text ? text : "");
    // The text as it was passed, before the conversion to UTF-8, so that a test can compare the
    // bytes.
    record.rawText = text ? text : "";
    record.buttons = buttons;
    record.icon = icon;
    record.defaultButton = defaultButton;
    record.answer = DefaultAnswer(buttons, defaultButton);
    // A queued answer replaces the default and is not checked against the buttons, so the test
    // must queue one that the box offers.
    if (!s.answers.empty()) {
        record.answer = s.answers.front();
        record.scripted = true;
        s.answers.pop_front();
    }
    s.dialogs.push_back(record);
    return record.answer;
}

void ShowErrorImpl(const ErrorDialogDesc& desc)
{
    HeadlessState& s = State();
    int presses = 0;
    bool scripted = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.errorEdits.empty()) {
            // Taken off before the button's state is looked at, so a dialog whose button cannot be
            // pressed still uses up its entry and is recorded as scripted with 0 presses.
            presses = s.errorEdits.front();
            scripted = true;
            s.errorEdits.pop_front();
        }
    }
    // A disabled or absent edit button cannot be pressed.
    if (desc.editButton != ERROR_EDIT_ENABLED) presses = 0;
    // The callback is engine code and runs between the two locked parts. With 2 queued and the
    // button enabled it is called twice, and the record shows 2 presses.
    for (int i = 0; i < presses; i++)
        if (desc.onEdit) desc.onEdit(desc.ctx);
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessDialogRecord record{};
    record.kind = HEADLESS_ERROR_DIALOG;
    record.hasCaption = desc.title != nullptr;
    record.caption = TextCp932ToUtf8(desc.title ? desc.title : "");
    record.text = TextCp932ToUtf8(desc.text ? desc.text : "");
    record.rawText = desc.text ? desc.text : "";
    record.editButton = desc.editButton;
    record.editPresses = presses;
    record.scripted = scripted;
    s.dialogs.push_back(record);
}

}  // namespace

// Outside the unnamed namespace so that other platform files can link to it. The record is taken
// by value because its answer is filled in before it is stored.
int HeadlessRecordDialog(HeadlessDialogRecord record, int defaultAnswer)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    record.answer = defaultAnswer;
    // Only a choice dialog uses up a queued answer; another kind leaves the queue for the next
    // message box or choice.
    if (record.kind == HEADLESS_CHOICE_DIALOG && !s.answers.empty()) {
        record.answer = s.answers.front();
        record.scripted = true;
        s.answers.pop_front();
    }
    s.dialogs.push_back(record);
    return record.answer;
}

namespace {

// The next scripted folder, recorded with the chooser's title and start; none queued is a cancel.
int ChooseFolderImpl(const char* title, const std::string& start, std::string& chosen)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessDialogRecord record{};
    record.kind = HEADLESS_FOLDER_CHOOSER;
    record.hasCaption = true;
    record.caption = TextCp932ToUtf8(title ? title : "");
    record.rawText = title ? title : "";
    record.defaultText = start;
    // Cleared first, so that a cancel does not leave the caller's earlier text in place.
    chosen.clear();
    if (!s.folderAnswers.empty()) {
        // An empty queued folder is a cancel as well, but one recorded as scripted.
        chosen = s.folderAnswers.front();
        s.folderAnswers.pop_front();
        record.scripted = true;
    }
    record.text = chosen;
    record.answer = chosen.empty() ? DIALOG_ANSWER_CANCEL : DIALOG_ANSWER_OK;
    s.dialogs.push_back(record);
    return chosen.empty() ? 0 : 1;
}

// Windows here need no repaint: only the main-thread requests are served.
void ServeWhileImpl(bool (*done)(void* ctx), void* ctx)
{
    // `done` is asked before each round, so nothing is served when it holds from the start. The
    // state's lock is not held here, so the requests served are free to use the backend.
    while (!done(ctx)) {
        ServeMainThreadRequests();
        std::this_thread::yield();
    }
}

// Designated initialisers must follow the order in which BackendOps declares its members. The
// calls the run report follows go in through their Noted wrappers; putting the plain function here
// would drop its lines from the report.
const BackendOps g_headlessOps = {
    .init = Init,
    .shutdown = Shutdown,
    .getDesktop = GetDesktop,
    .getWorkArea = GetWorkArea,
    .getMonitors = GetMonitors,
    .getModes = GetModes,
    .getDesktopMode = GetDesktopMode,
    .windowCreate = NotedCreate,
    .windowDestroy = WindowDestroyImpl,
    .windowSetTitle = NotedSetTitle,
    .windowShow = NotedShow,
    .windowIsShown = WindowIsShownImpl,
    .windowRaise = WindowRaiseImpl,
    .windowGetClientSize = WindowGetClientSizeImpl,
    .windowDrawBacking = WindowDrawBackingImpl,
    .windowPresent = WindowPresentImpl,
    .windowPresentChanged = nullptr,  // the blit and then the present
    .windowRegisterClass = WindowRegisterClassImpl,
    .windowGetFrameExtents = WindowGetFrameExtentsImpl,
    .windowGetRect = WindowGetRectImpl,
    .windowSetRect = NotedSetRect,
    .windowGetClientOrigin = WindowGetClientOriginImpl,
    .windowSetSizeLimits = WindowSetSizeLimitsImpl,
    .windowSetResizable = WindowSetResizableImpl,
    .windowSetTopmost = NotedSetTopmost,
    .windowGetShowState = WindowGetShowStateImpl,
    .windowSetShowState = WindowSetShowStateImpl,
    .windowFocus = NotedFocus,
    .windowSetDragTest = WindowSetDragTestImpl,
    .windowSetFullScreen = WindowSetFullScreenImpl,
    .windowLeaveFullScreen = WindowLeaveFullScreenImpl,
    .windowSetFramed = WindowSetFramedImpl,
    .windowSetStacking = WindowSetStackingImpl,
    .windowSetMaximizeButton = WindowSetMaximizeButtonImpl,
    .windowFlash = WindowFlashImpl,
    .windowSetShape = WindowSetShapeImpl,
    .windowSetIcon = WindowSetIconImpl,
    .windowSetMenuBar = WindowSetMenuBarImpl,
    .windowRefresh = WindowRefreshImpl,
    .runPopup = RunPopupImpl,
    .cursorGetPosition = CursorGetPositionImpl,
    .cursorSetPosition = CursorSetPositionImpl,
    .cursorShow = CursorShowImpl,
    .pumpEvents = PumpEvents,
    .waitEvents = WaitEventsImpl,
    .wakeWait = ClockWakeMain,
    .dropInput = DropInput,
    .messageBox = MessageBoxImpl,
    .showError = ShowErrorImpl,
    .chooseFolder = ChooseFolderImpl,
    .serveWhile = ServeWhileImpl,
    .inputText = HeadlessInputText,
    // The device reads its back buffer back into the backing image (no window draws with OpenGL here).
    .windowIsGl = nullptr,
    .windowClaimForDevice = nullptr,
    .windowComposed = nullptr,
    .windowCaptureNext = nullptr,
    .windowPresentedByDevice = nullptr,
    .glWindow = nullptr,
};

}  // namespace

const BackendOps* HeadlessBackend() { return &g_headlessOps; }

void HeadlessPushEvent(const PlatformEvent& event)
{
    HeadlessState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.events.push_back(event);
    }
    // The wake comes after the lock is released, so the woken thread does not run straight into
    // it. The main thread needs none for its own push, as it is not waiting then.
    if (!PlatformIsMainThread()) ClockWakeMain();
}

void HeadlessQueueDialogAnswer(int answer)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.answers.push_back(answer);
}

uint32_t HeadlessEventWaits()
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.eventWaits;
}

void HeadlessQueueFolderAnswer(const std::string& nativeFolder)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.folderAnswers.push_back(nativeFolder);
}

// Queue one number for each error dialog expected, 0 for one whose button is to be left alone.
void HeadlessQueueErrorDialogEdits(int presses)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.errorEdits.push_back(presses);
}

std::vector<HeadlessDialogRecord> HeadlessDialogs()
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A copy made under the lock, so the caller can read it while further dialogs are recorded.
    return s.dialogs;
}

void HeadlessNoteDialog(const HeadlessDialogRecord& record)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.dialogs.push_back(record);
}

// Only the records go; answers still queued stay for later dialogs.
void HeadlessClearDialogs()
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.dialogs.clear();
}

// The monitor list is not touched. GetDesktopMode takes its size from that list, so a test that
// changes the desktop's size usually has to call HeadlessSetMonitors too. Windows already placed
// stay where they are.
void HeadlessSetDesktop(int width, int height, int bpp)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.desktopWidth = width;
    s.desktopHeight = height;
    s.desktopBpp = bpp;
}

void HeadlessSetMonitors(const std::vector<DisplayRect>& monitors)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The valid display numbers follow this list at once, while scripted modes stay under the
    // number they were set for.
    s.monitors = monitors;
}

// The frame is the one composed at the last present or refresh, not the backing image as it is
// now.
HeadlessFrame HeadlessLastFrame(int window)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    return w ? w->lastFrame : HeadlessFrame{};
}

std::vector<HeadlessWindowInfo> HeadlessWindows()
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<HeadlessWindowInfo> out;
    // Windows come in the order of their ids, not of the stack; HeadlessStacking gives that.
    for (auto& [id, w] : s.windows) {
        MenuWindowView menus = MenusWindowView(id);
        HeadlessWindowInfo info{.id = id, .title = w.title, .width = w.width, .height = w.height,
                                .visible = w.visible, .flags = w.flags, .className = w.className,
                                .outer = {w.x, w.y, OuterWidth(w), OuterHeight(w)}, .frame = Extents(w),
                                .minWidth = w.minWidth, .minHeight = w.minHeight, .maxWidth = w.maxWidth,
                                .maxHeight = w.maxHeight, .state = w.state, .focused = s.focused == id,
                                .focusRequests = w.focusRequests, .dragStarts = w.dragStarts,
                                .fullScreen = w.fullScreen, .fullDisplay = w.fullDisplay, .mode = w.fullMode,
                                .desktopMode = w.desktopMode, .menuBar = menus.bar, .barHeight = w.barHeight,
                                .strip = menus.strip, .stripMenu = menus.stripMenu,
                                .stripShown = menus.stripShown};
        out.push_back(info);
    }
    return out;
}

// Windows that already have a frame keep it; the new one is for windows created or framed
// afterwards.
void HeadlessSetFrameExtents(const FrameExtents& framed)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.frameOfFramed = framed;
}

// Goes the same way as the program's own call, limits and events included, but leaves no line in
// the run report.
void HeadlessUserSetRect(int window, int x, int y, int width, int height)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (HeadlessWindow* w = Find(s, window)) PlaceWindow(s, window, *w, x, y, width, height);
}

void HeadlessUserSetShowState(int window, int state)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (HeadlessWindow* w = Find(s, window)) SetShowState(s, window, *w, state);
}

HeadlessCursorInfo HeadlessCursor()
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.cursor;
}

void HeadlessSetCursorPosition(int x, int y)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Moves the pointer as the user would: no warp is counted, and no mouse event is queued.
    s.cursor.x = x;
    s.cursor.y = y;
}

int HeadlessClassRegistrations(const std::string& className)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.classRegistrations.find(className);
    return it == s.classRegistrations.end() ? 0 : it->second;
}

void HeadlessSetDisplayModes(int display, const std::vector<DisplayMode>& modes)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Replaces the display's whole list. The number is not checked here, so modes can be set
    // before the monitor is added.
    s.modes[display] = modes;
}

void HeadlessRefuseModeChanges(bool refuse)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.refuseModeChanges = refuse;
}

void HeadlessQueuePopupAnswer(uint32_t id)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.popupAnswers.push_back(id);
}

std::vector<HeadlessPopupRecord> HeadlessPopups()
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.popups;
}

std::vector<HeadlessMenuItem> HeadlessMenu(int menu) { return MenuTree(menu, 0); }

HeadlessWindowExtras HeadlessWindowExtrasOf(int window)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    if (!w) return {};
    HeadlessWindowExtras extras = w->extras;
    std::vector<int> order = ShownOrder(s);
    // Worked out on the copy at each call, since any restacking would make a stored value stale. 0
    // is the bottom, and the topmost windows come after all the others.
    extras.stackIndex = int(std::find(order.begin(), order.end(), window) - order.begin());
    return extras;
}

std::vector<int> HeadlessStacking()
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return ShownOrder(s);
}
