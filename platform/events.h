// Events, pumped on the main thread. Keys are Windows virtual-key numbers (games store them).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum EventType {
    EVENT_NONE = 0,
    EVENT_QUIT,          // the process is asked to end from outside (a signal, the session)
    EVENT_CLOSE,         // the window's close button
    EVENT_FOCUS_GAINED,
    EVENT_FOCUS_LOST,
    EVENT_MOVED,         // x, y: outer position
    EVENT_RESIZED,       // x, y: client size
    EVENT_MINIMIZED,
    EVENT_MAXIMIZED,
    EVENT_RESTORED,
    EVENT_EXPOSED,
    EVENT_KEY_DOWN,      // key
    EVENT_KEY_UP,        // key
    EVENT_MOUSE_MOVE,    // x, y in the client area
    EVENT_BUTTON_DOWN,   // button 1 left, 2 right, 4 middle, 5 and 6 the extra buttons; x, y
    EVENT_BUTTON_UP,
    EVENT_WHEEL,         // wheel: 120 a notch, positive away from the user
    EVENT_DROP_FILES,    // files: native paths of one drop
    EVENT_DRAG_STARTED,  // a left press that the window's drag test accepted: the window manager moves the
                         // window now; x, y: the press in the client area. No EVENT_BUTTON_DOWN comes for it.
    EVENT_TRAY,          // the notification-area icon: key = the icon's id, button = a TrayMouse
    EVENT_MENU_COMMAND,  // a menu item was chosen: key = its command id
    EVENT_MOVIE_NOTIFY,  // the command-driven movie back end finished: key = 1 when it completed normally
    EVENT_MOVIE_GRAPH,   // the graph movie back end has events waiting
    EVENT_POSTED,        // from EventsPost: key = the poster's message number, x and y its parameters
};

// What the mouse did on the notification-area icon.
enum TrayMouse { TRAY_MOUSE_OTHER = 0, TRAY_MOUSE_LEFT_DOWN = 1, TRAY_MOUSE_LEFT_DOUBLE = 2, TRAY_MOUSE_RIGHT_DOWN = 3 };

// Flags of a key event: Alt was held when the key went down (the key itself may be Alt).
constexpr int EVENT_FLAG_ALT = 1;

struct PlatformEvent {
    EventType type = EVENT_NONE;
    int window = 0;
    int key = 0;
    int button = 0;
    int x = 0, y = 0;
    int wheel = 0;
    int flags = 0;
    std::vector<std::string> files{};
};

// Serves main-thread requests, then takes the events that are waiting (does not block): the backend's,
// then the posted ones. Every event has passed the keyboard table of platform/input.h on its way.
void EventsPump(std::vector<PlatformEvent>& out);

// Drops the key and mouse events of one window that wait to be pumped (key down and up, pointer moves, button
// presses and releases; not the wheel); every other event stays, in its order. Main thread.
void EventsDropInput(int window);

// True for the events EventsDropInput drops.
inline bool EventIsKeyOrMouse(EventType type)
{
    return type == EVENT_KEY_DOWN || type == EVENT_KEY_UP || type == EVENT_MOUSE_MOVE || type == EVENT_BUTTON_DOWN ||
           type == EVENT_BUTTON_UP;
}

// Queues an event for the next EventsPump, from any thread; from another thread it ends the main
// thread's EventsWait.
void EventsPost(const PlatformEvent& event);

constexpr uint32_t EVENTS_WAIT_FOREVER = 0xFFFFFFFFu;
// The main thread's wait for its next work, in one wait: it ends as soon as events are waiting for
// EventsPump (the backend's or posted ones) or EventsWake is called (1), or when ms milliseconds of
// ClockNowMs have passed (0); EVENTS_WAIT_FOREVER waits without a limit. Main-thread requests that come
// meanwhile are served without ending it. Headless: with nothing queued the wait sleeps on the virtual
// clock to now + ms, taking part in it as ClockSleep does (so the clock moves to that deadline once no
// other participant is awake), and counts as blocked when it has no limit; a queued event or a wake ends
// it early.
int EventsWait(uint32_t ms);
// Ends the main thread's EventsWait, from any thread; a wake while none runs ends the next one at once.
void EventsWake();
