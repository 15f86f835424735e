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
#include "../menus.h"
#include "../system.h"
#include "../window.h"

void HeadlessAdvanceClock(uint32_t ms);
// How often the virtual clock moved on after a stall in which no participant changed state although one
// was awake (ClockSleep).
uint32_t HeadlessClockGraces();
// Sets the low 32 bits of the virtual clock (the count never runs backwards).
void HeadlessSetClock(uint32_t now);
// Sets the local time that ClockLocalNow reports at virtual clock 0, given as "YYYY-MM-DD HH:MM:SS.mmm"
// (it advances with the virtual clock); the day of the week follows from the date. An empty text lets the
// environment or the real clock answer again. 0, or -1 for a text not of that form or not a real date and
// time (nothing changes then).
int HeadlessSetLocalTime(const std::string& text);

// The discs SystemDiscs reports; the first `hiddenLooks` calls after this one report none (a disc inserted
// while the user is asked for it).
void HeadlessSetDiscs(const std::vector<SystemDisc>& discs, int hiddenLooks = 0);

// The memory status SystemMemoryStatus reports (bytes).
void HeadlessSetMemoryStatus(uint64_t totalBytes, uint64_t availableBytes);

// Queues an event for the next EventsPump, as the window manager would deliver it.
void HeadlessPushEvent(const PlatformEvent& event);
// How often the main thread's EventsWait was called.
uint32_t HeadlessEventWaits();

// One dialog as it was shown: its texts converted to UTF-8 for reading in tests.
// A choice dialog's text is its buttons' labels, one a line; a note's its text (platform/template_dialogs.h).
enum HeadlessDialogKind { HEADLESS_MESSAGE_BOX = 1, HEADLESS_ERROR_DIALOG = 2, HEADLESS_FOLDER_CHOOSER = 3,
                          HEADLESS_CHOICE_DIALOG = 4, HEADLESS_NOTE_DIALOG = 5, HEADLESS_INPUT_DIALOG = 6 };
struct HeadlessDialogRecord {
    HeadlessDialogKind kind;
    bool hasCaption;
    std::string caption;       // UTF-8; for the error dialog and the folder chooser its title
    std::string text;          // UTF-8; for the folder chooser the native folder chosen (empty: cancelled)
    std::string rawText;       // the Shift-JIS bytes as given
    DialogButtons buttons;
    DialogIcon icon;
    ErrorEditButton editButton;
    int answer;                // message box: the answer given (the error dialog ends by its quit button);
                               // folder chooser: 1 chosen, 2 cancelled
    bool scripted;             // the answer (or the edit presses) came from a queued test answer
    int editPresses;           // error dialog: how often its edit button was pressed
    int defaultButton = 1;     // message box: the default button asked for (1 to 3)
    // The text-input dialog: `text` is its prompt, `answer` 1 (OK) or -1 (no window could be made).
    std::string defaultText;   // UTF-8; for the folder chooser the native folder it starts at
    int limit = 0;             // the limit asked for, 0 or less for none
    std::string typed;         // UTF-8: the field's text at OK
    std::string rawTyped;      // its CP932 bytes
};
// Answers for the next message boxes and choice dialogs, in order. Without one a box answers its first
// button (OK or Yes), a choice dialog its first button's answer.
void HeadlessQueueDialogAnswer(int answer);
// Answers for the next folder choosers, in order: a native folder, or an empty text for a cancel. Without
// one a chooser is cancelled.
void HeadlessQueueFolderAnswer(const std::string& nativeFolder);
// Presses of the edit button for the next error dialog, before its quit button is pressed.
void HeadlessQueueErrorDialogEdits(int presses);
// What the user does in the next text-input dialogs, one list each, in order: each step goes through the
// dialog's own field and keys, and after the last OK is pressed. Without a list the dialog takes its
// default text. A step types text, presses Escape or Backspace, or presses the window's close button.
enum HeadlessInputStepKind { HEADLESS_INPUT_TYPE = 0, HEADLESS_INPUT_ESCAPE, HEADLESS_INPUT_BACKSPACE,
                             HEADLESS_INPUT_CLOSE };
struct HeadlessInputStep {
    HeadlessInputStepKind kind = HEADLESS_INPUT_TYPE;
    std::string text;  // UTF-8, for HEADLESS_INPUT_TYPE
};
void HeadlessQueueInputDialog(const std::vector<HeadlessInputStep>& steps);
// The same for a list of one step: the text typed.
void HeadlessQueueTypedText(const std::string& utf8);
// The next text-input dialog cannot make its window (it answers -1, recorded so).
void HeadlessFailNextInputDialog();
std::vector<HeadlessDialogRecord> HeadlessDialogs();
void HeadlessClearDialogs();

// The desktop that the display module reports (default 1920 x 1080, 32 bits, one monitor).
void HeadlessSetDesktop(int width, int height, int bitsPerPixel);
void HeadlessSetMonitors(const std::vector<DisplayRect>& monitors);
// The modes of a display (by default one: its desktop mode, the monitor's size at the desktop's depth and
// 60 Hz). A display's desktop mode is always that one.
void HeadlessSetDisplayModes(int display, const std::vector<DisplayMode>& modes);
// From now on every switch to a mode other than the desktop's is refused.
void HeadlessRefuseModeChanges(bool refuse);

// A menu as the menus module holds it, submenus included (texts UTF-8).
struct HeadlessMenuItem {
    std::string text;
    uint32_t id;
    bool separator, greyed, checked;
    int submenuId;
    std::vector<HeadlessMenuItem> submenu;
};
std::vector<HeadlessMenuItem> HeadlessMenu(int menu);
// Popups are answered at once: by the next queued id (0 dismisses), else dismissed. Each is recorded.
void HeadlessQueuePopupAnswer(uint32_t id);
struct HeadlessPopupRecord {
    int window;
    int x, y;  // the screen point it was asked for
    std::vector<HeadlessMenuItem> items;
    uint32_t answer;
    bool scripted;
    bool ownWindow = false;  // shown in a window of its own (WINDOW_POPUP_MENU), not inside `window`'s
    DisplayRect outer{};     // where its window stood
};
std::vector<HeadlessPopupRecord> HeadlessPopups();

// A window's backing image after its last WindowPresent, with the menus drawn over it (the strip while
// shown, open drop-downs): B, G, R, X rows. Empty when it never presented.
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
    bool fullScreen;
    int fullDisplay;
    DisplayMode mode;                              // in full screen: the display's mode
    bool desktopMode;                              // in full screen without a mode switch
    int menuBar;                                   // the menu of its bar, 0 none
    int barHeight;                                 // the bar's band, in the frame's top
    int strip, stripMenu;                          // its menu strip and the strip's menu, 0 none
    bool stripShown;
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

// The pointer: shown or hidden, where it is on the virtual screen (pushed pointer events move it), how
// often it was shown and hidden, and how often the program put it somewhere (CursorSetPosition).
struct HeadlessCursorInfo {
    bool shown;
    int x, y;
    int showCalls, hideCalls;
    int warps = 0;
};
HeadlessCursorInfo HeadlessCursor();
void HeadlessSetCursorPosition(int x, int y);

// How often a window class of this name was registered.
int HeadlessClassRegistrations(const std::string& className);

// The clipboard: its UTF-8 text, emptied (no text at all), and what it holds (true with the text).
void HeadlessSetClipboard(const std::string& utf8);
void HeadlessClearClipboard();
bool HeadlessClipboard(std::string* utf8);
// The notification-area icon as the tray module holds it.
struct HeadlessTrayInfo {
    bool shown = false;
    int window = 0, id = 0;
    std::string tooltip;          // UTF-8, as shown (cut to TRAY_TOOLTIP_BYTES - 1 bytes first)
    bool program = false;         // the program's icon is shown
    std::vector<uint8_t> pixels;  // otherwise the picture shown: 16 x 16 BGRA
    int adds = 0, updates = 0, removes = 0;
    int liveIcons = 0;            // icons made and not destroyed
};
HeadlessTrayInfo HeadlessTray();
// The next IconBufferAllocate, or the next IconCreate, fails.
void HeadlessFailNextIconBuffer();
void HeadlessFailNextIconCreate();

// What the engine asked of a window beyond its geometry.
struct HeadlessWindowExtras {
    int stackIndex = -1;           // its place among the windows from the bottom, -1 none
    bool maximizeButton = true;
    int flashCount = 0;            // the last flash request's count (0 cancelled) and timeout
    uint32_t flashTimeout = 0;
    int flashRequests = 0;
    bool shaped = false;           // a shape is set
    std::vector<WindowShapeRect> shape;
    uint64_t iconHash = 0;         // FNV-1a of the icon's pixels, 0 without one
    int iconSide = 0;
};
HeadlessWindowExtras HeadlessWindowExtrasOf(int window);
// The windows from the bottom of the stack to its top.
std::vector<int> HeadlessStacking();

// The cursor a window shows (platform/cursor.h): a system shape, or a picture with its size, hot spot
// (as clamped) and premultiplied B, G, R, A bytes. A window without one, or whose picture was destroyed,
// reads as the arrow shape.
struct HeadlessWindowCursor {
    bool picture = false;
    int shape = 0;                // a CursorShape
    int cursor = 0;               // the picture's number
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<uint8_t> pixels;
};
HeadlessWindowCursor HeadlessCursorOf(int window);
// Pictures made and not destroyed.
int HeadlessLiveCursors();
// The next CursorCreatePicture fails.
void HeadlessFailNextCursorCreate();

// Each change of the screen-saver inhibit, in order, with the virtual clock's time.
struct HeadlessScreenSaverChange {
    bool inhibited;
    uint32_t at;
};
std::vector<HeadlessScreenSaverChange> HeadlessScreenSaverChanges();

// The in-memory registry: sets (or replaces) a value, a root of RegistryRoot; clears every value.
void HeadlessSetRegistryValue(int root, const std::string& key, const std::string& name,
                              const std::vector<uint8_t>& bytes);
void HeadlessClearRegistry();
