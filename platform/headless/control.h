// Control of the headless backend, for tests and for runs without a display: the virtual clock, the event
// queue, scripted dialog answers with the texts they were asked with, the desktop, and what each window
// last presented.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "../dialogs.h"
#include "../display.h"
#include "../events.h"
#include "../window.h"

void HeadlessAdvanceClock(uint32_t ms);
// How often the virtual clock moved on after a stall in which no participant changed state although one
// was awake (ClockSleep).
uint32_t HeadlessClockGraces();
// Sets the low 32 bits of the virtual clock (the count never runs backwards).
void HeadlessSetClock(uint32_t now);
// Fixes the local time that ClockLocalNow reports, given as "YYYY-MM-DD HH:MM:SS.mmm"; the day of the week
// follows from the date. An empty text lets the environment or the real clock answer again. 0, or -1 for a
// text not of that form or not a real date and time (nothing changes then).
int HeadlessSetLocalTime(const std::string& text);

// Queues an event for the next EventsPump, as the window manager would deliver it.
void HeadlessPushEvent(const PlatformEvent& event);

// One dialog as it was shown: its texts converted to UTF-8 for reading in tests.
enum HeadlessDialogKind { HEADLESS_MESSAGE_BOX = 1, HEADLESS_ERROR_DIALOG = 2 };
struct HeadlessDialogRecord {
    HeadlessDialogKind kind;
    bool hasCaption;
    std::string caption;       // UTF-8; for the error dialog its title
    std::string text;          // UTF-8
    std::string rawText;       // the Shift-JIS bytes as given
    DialogButtons buttons;
    DialogIcon icon;
    ErrorEditButton editButton;
    int answer;                // message box: the answer given (the error dialog ends by its quit button)
    bool scripted;             // the answer (or the edit presses) came from a queued test answer
    int editPresses;           // error dialog: how often its edit button was pressed
};
// Answers for the next message boxes, in order. Without one a box answers its first button
// (OK or Yes).
void HeadlessQueueDialogAnswer(int answer);
// Presses of the edit button for the next error dialog, before its quit button is pressed.
void HeadlessQueueErrorDialogEdits(int presses);
std::vector<HeadlessDialogRecord> HeadlessDialogs();
void HeadlessClearDialogs();

// The desktop that the display module reports (default 1920 x 1080, 32 bits, one monitor).
void HeadlessSetDesktop(int width, int height, int bitsPerPixel);
void HeadlessSetMonitors(const std::vector<DisplayRect>& monitors);

// A window's backing image after its last WindowPresent: B, G, R, X rows. Empty when it never presented.
struct HeadlessFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    int presentCount = 0;
};
HeadlessFrame HeadlessLastFrame(int window);
// Windows as the backend holds them.
struct HeadlessWindowInfo {
    int id;
    std::string title;  // UTF-8
    int width, height;  // client size
    bool visible;
    uint32_t flags;
    std::string className;
    DisplayRect outer;
    FrameExtents frame;
    int minWidth, minHeight, maxWidth, maxHeight;  // client-size limits, 0 none
    int state;                                     // a WindowShowState
    bool focused;
    int focusRequests;                             // WindowFocus calls
    int dragStarts;                                // presses the drag test turned into moves
};
std::vector<HeadlessWindowInfo> HeadlessWindows();

// The frame of framed windows made from now on (default left 3, top 26, right 3, bottom 3); windows
// without a frame have none.
void HeadlessSetFrameExtents(const FrameExtents& framed);
// What the user does through the window manager: drags the outer rectangle (the client size is held
// within the window's limits), or maximises, minimises or restores it. The events follow as for the
// program's own changes: EVENT_MOVED, EVENT_RESIZED, EVENT_MAXIMIZED, EVENT_MINIMIZED, EVENT_RESTORED.
// Maximising fills the desktop and restoring from it goes back to the rectangle before.
void HeadlessUserSetRect(int window, int x, int y, int width, int height);
void HeadlessUserSetShowState(int window, int state);

// The pointer: shown or hidden, where it is on the virtual screen (pushed pointer events move it), and
// how often it was shown and hidden.
struct HeadlessCursorInfo {
    bool shown;
    int x, y;
    int showCalls, hideCalls;
};
HeadlessCursorInfo HeadlessCursor();
void HeadlessSetCursorPosition(int x, int y);

// How often a window class of this name was registered.
int HeadlessClassRegistrations(const std::string& className);
