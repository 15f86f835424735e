// Cursors per window: the pictures made, each window's choice, and (sdl) the one current cursor switched
// to the window the pointer is over. The records are kept for both backends; headless reads them back.
#include "cursor.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "desktop_host.h"
#include "headless/control.h"
#include "platform.h"
#include "window_calls.h"

namespace {

// The record holds the premultiplied copy of the pixels. The handle stays null on headless and
// goes back to null once ReleaseHandles has run.
struct Picture {
    HeadlessWindowCursor record;
    void* handle = nullptr;  // sdl's cursor
};

// One mutex guards all the fields. A window's entry is a copy of the picture's record, not a link
// to it, so it can outlive the picture; readers must look its cursor number up in pictures again.
// Numbers start at 1 because 0 means failure to callers.
struct CursorState {
    std::mutex mutex;
    std::map<int, Picture> pictures;
    std::map<int, HeadlessWindowCursor> windows;
    int nextCursor = 1;
    bool failNext = false;
};

CursorState& State()
{
    static CursorState state;
    return state;
}

// Null on headless; callers then skip the desktop work and keep just the records.
const DesktopHostOps* Host() { return PlatformGetBackend() == PLATFORM_SDL ? SdlDesktopHost() : nullptr; }

// Alpha-weighted colour, rounded: what Xcursor takes.
uint8_t Premultiplied(uint8_t colour, uint8_t alpha) { return uint8_t((colour * alpha + 127) / 255); }

// The sdl cursor the window shows (its shape, its picture, else the arrow). Under the state's lock.
void* HandleFor(CursorState& s, const DesktopHostOps& host, int window)
{
    auto w = s.windows.find(window);
    if (w == s.windows.end()) return host.cursorSystem(CURSOR_SHAPE_ARROW);
    if (w->second.picture) {
        auto p = s.pictures.find(w->second.cursor);
        if (p != s.pictures.end() && p->second.handle) return p->second.handle;
        return host.cursorSystem(CURSOR_SHAPE_ARROW);
    }
    return host.cursorSystem(w->second.shape);
}

void ReleaseHandles()
{
    const DesktopHostOps* host = Host();
    if (!host) return;
    CursorState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Handles are nulled but the pictures stay, so a CursorDestroy that comes later finds no
    // handle to free a second time.
    for (auto& [id, p] : s.pictures)
        if (p.handle) host->cursorFree(p.handle), p.handle = nullptr;
    host->release();
}

// Shows the window's cursor when the pointer is over it.
void ApplyIfPointerIn(int window)
{
    const DesktopHostOps* host = Host();
    if (!host) return;
    PlatformAddShutdownStep(ReleaseHandles);
    // Callers must have dropped the state's lock by now: CursorWindowEntered takes it again, and
    // std::mutex cannot be locked twice by one thread.
    OnMainThread([&] {
        if (host->pointerWindow() == window) CursorWindowEntered(window);
    });
}

}  // namespace

int CursorCreatePicture(const uint8_t* bgra, int width, int height, int hotX, int hotY)
{
    CursorState& s = State();
    {
        // The forced failure is used up before the arguments are checked, so even a call with bad
        // arguments consumes it.
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.failNext) {
            s.failNext = false;
            return 0;
        }
    }
    if (!bgra || width <= 0 || height <= 0 || width > CURSOR_MAX_SIDE || height > CURSOR_MAX_SIDE) return 0;
    Picture p;
    p.record.picture = true;
    p.record.width = width;
    p.record.height = height;
    // The last valid column is width - 1: for a width of 32, a hotX of 40 becomes 31 and -5
    // becomes 0.
    p.record.hotX = std::clamp(hotX, 0, width - 1);
    p.record.hotY = std::clamp(hotY, 0, height - 1);
    p.record.pixels.assign(bgra, bgra + size_t(width) * size_t(height) * 4);
    // The inner loop stops before the alpha byte, which has to stay unchanged while the three
    // colours are scaled by it. A colour of 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
    for (size_t i = 0; i < p.record.pixels.size(); i += 4)
        for (size_t c = 0; c < 3; c++) p.record.pixels[i + c] = Premultiplied(p.record.pixels[i + c], p.record.pixels[i + 3]);
    if (const DesktopHostOps* host = Host()) {
        // No lock is held here, since the main thread may itself need it in CursorWindowEntered.
        // The handle is read straight after, so this relies on OnMainThread returning once the
        // lambda has run.
        OnMainThread([&] {
            p.handle = host->cursorCreate(p.record.pixels.data(), width, height, p.record.hotX, p.record.hotY);
        });
        if (!p.handle) return 0;
        PlatformAddShutdownStep(ReleaseHandles);
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    const int id = s.nextCursor++;
    // The number goes into the record before it is stored, because windows copy the record and
    // later find the picture through that number.
    p.record.cursor = id;
    s.pictures[id] = std::move(p);
    return id;
}

// The order matters. The picture leaves the map first, so HandleFor can no longer return its
// handle; then a window under the pointer that showed it is switched to the arrow; the handle is
// freed last, when it is no longer that window's current cursor.
void CursorDestroy(int cursor)
{
    CursorState& s = State();
    void* handle = nullptr;
    std::vector<int> showing;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto p = s.pictures.find(cursor);
        if (p == s.pictures.end()) return;
        handle = p->second.handle;
        s.pictures.erase(p);
        for (const auto& [window, choice] : s.windows)
            if (choice.picture && choice.cursor == cursor) showing.push_back(window);
    }
    // A window still naming it shows the arrow before the cursor goes.
    for (int window : showing) ApplyIfPointerIn(window);
    if (const DesktopHostOps* host = Host(); host && handle) OnMainThread([&] { host->cursorFree(handle); });
}

void CursorSetWindowShape(int window, int shape)
{
    CursorState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        HeadlessWindowCursor choice;
        choice.shape = shape >= 0 && shape < CURSOR_SHAPE_COUNT ? shape : CURSOR_SHAPE_ARROW;
        // Replaces the whole choice, so a picture set earlier is forgotten; the picture itself
        // lives on until CursorDestroy.
        s.windows[window] = choice;
    }
    ApplyIfPointerIn(window);
}

int CursorSetWindowPicture(int window, int cursor)
{
    CursorState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto p = s.pictures.find(cursor);
        if (p == s.pictures.end()) return -1;
        s.windows[window] = p->second.record;
    }
    ApplyIfPointerIn(window);
    return 0;
}

void CursorWindowEntered(int window)
{
    const DesktopHostOps* host = Host();
    if (!host) return;
    PlatformAddShutdownStep(ReleaseHandles);
    CursorState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Lookup and apply share one lock, so CursorDestroy on another thread cannot take the picture
    // out of the map between them.
    if (void* handle = HandleFor(s, *host, window)) host->cursorApply(handle);
}

HeadlessWindowCursor HeadlessCursorOf(int window)
{
    CursorState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto w = s.windows.find(window);
    if (w == s.windows.end()) return {};
    // A picture destroyed since it was chosen shows the arrow.
    if (w->second.picture && !s.pictures.count(w->second.cursor)) return {};
    return w->second;
}

int HeadlessLiveCursors()
{
    CursorState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return int(s.pictures.size());
}

void HeadlessFailNextCursorCreate()
{
    CursorState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failNext = true;
}
