// The headless backend: windows are records, events come from a queue the test fills, dialogs answer from
// a script and are recorded, presented frames are kept.
#include <deque>
#include <map>
#include <mutex>

#include "../backend.h"
#include "../backing_image.h"
#include "../text.h"
#include "control.h"

namespace {

struct HeadlessWindow {
    std::string title;
    int width = 0, height = 0;
    bool visible = false;
    uint32_t flags = 0;
    BackingImage backing;
    HeadlessFrame lastFrame;
};

struct HeadlessState {
    std::mutex mutex;
    std::map<int, HeadlessWindow> windows;
    int nextWindow = 1;
    std::deque<PlatformEvent> events;
    std::deque<int> answers;
    std::deque<int> errorEdits;
    std::vector<HeadlessDialogRecord> dialogs;
    int desktopWidth = 1920, desktopHeight = 1080, desktopBpp = 32;
    std::vector<DisplayRect> monitors{{0, 0, 1920, 1080}};
};

HeadlessState& State()
{
    static HeadlessState state;
    return state;
}

int Init() { return 0; }
void Shutdown() {}

int GetDesktop(int* width, int* height, int* bpp)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    *width = s.desktopWidth;
    *height = s.desktopHeight;
    *bpp = s.desktopBpp;
    return 0;
}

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

int WindowCreateImpl(const WindowDesc& desc)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    int id = s.nextWindow++;
    HeadlessWindow& w = s.windows[id];
    w.title = TextCp932ToUtf8(desc.title ? desc.title : "");
    w.width = desc.width;
    w.height = desc.height;
    w.visible = (desc.flags & WINDOW_VISIBLE) != 0;
    w.flags = desc.flags;
    BackingResize(w.backing, desc.width, desc.height);
    return id;
}

void WindowDestroyImpl(int window)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.windows.erase(window);
}

HeadlessWindow* Find(HeadlessState& s, int window)
{
    auto it = s.windows.find(window);
    return it == s.windows.end() ? nullptr : &it->second;
}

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
    if (HeadlessWindow* w = Find(s, window)) w->visible = visible;
}

void WindowRaiseImpl(int) {}

int WindowGetClientSizeImpl(int window, int* width, int* height)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    if (!w) return -1;
    *width = w->width;
    *height = w->height;
    return 0;
}

// Blits come from the thread that presents; the map is only changed on the main thread.
BackingImage* WindowBackingImpl(int window)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    return w ? &w->backing : nullptr;
}

void WindowPresentImpl(int window)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessWindow* w = Find(s, window);
    if (!w) return;
    w->lastFrame.width = w->backing.width;
    w->lastFrame.height = w->backing.height;
    w->lastFrame.pixels = w->backing.pixels;
    w->lastFrame.presentCount++;
}

void PumpEvents(std::vector<PlatformEvent>& out)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    while (!s.events.empty()) {
        out.push_back(std::move(s.events.front()));
        s.events.pop_front();
    }
}

int FirstButton(DialogButtons buttons)
{
    return buttons == DIALOG_YES_NO || buttons == DIALOG_YES_NO_CANCEL ? DIALOG_ANSWER_YES : DIALOG_ANSWER_OK;
}

int MessageBoxImpl(const char* caption, const char* text, DialogButtons buttons, DialogIcon icon)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessDialogRecord record{};
    record.kind = HEADLESS_MESSAGE_BOX;
    record.hasCaption = caption != nullptr;
    record.caption = caption ? TextCp932ToUtf8(caption) : "";
    record.text = TextCp932ToUtf8(text ? text : "");
    record.rawText = text ? text : "";
    record.buttons = buttons;
    record.icon = icon;
    record.answer = FirstButton(buttons);
    if (!s.answers.empty()) {
        record.answer = s.answers.front();
        s.answers.pop_front();
    }
    s.dialogs.push_back(record);
    return record.answer;
}

void ShowErrorImpl(const ErrorDialogDesc& desc)
{
    HeadlessState& s = State();
    int presses = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.errorEdits.empty()) {
            presses = s.errorEdits.front();
            s.errorEdits.pop_front();
        }
    }
    // A disabled or absent edit button cannot be pressed.
    if (desc.editButton != ERROR_EDIT_ENABLED) presses = 0;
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
    s.dialogs.push_back(record);
}

const BackendOps g_headlessOps = {
    Init, Shutdown, GetDesktop, GetWorkArea, GetMonitors,
    WindowCreateImpl, WindowDestroyImpl, WindowSetTitleImpl, WindowShowImpl, WindowRaiseImpl,
    WindowGetClientSizeImpl, WindowBackingImpl, WindowPresentImpl,
    PumpEvents, MessageBoxImpl, ShowErrorImpl,
};

}  // namespace

const BackendOps* HeadlessBackend() { return &g_headlessOps; }

void HeadlessPushEvent(const PlatformEvent& event)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.events.push_back(event);
}

void HeadlessQueueDialogAnswer(int answer)
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.answers.push_back(answer);
}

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
    return s.dialogs;
}

void HeadlessClearDialogs()
{
    HeadlessState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.dialogs.clear();
}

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
    s.monitors = monitors;
}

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
    for (auto& [id, w] : s.windows) out.push_back({id, w.title, w.width, w.height, w.visible, w.flags});
    return out;
}
