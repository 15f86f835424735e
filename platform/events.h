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
    EVENT_BUTTON_DOWN,   // button 1 left, 2 right, 4 middle; x, y
    EVENT_BUTTON_UP,
    EVENT_WHEEL,         // wheel: 120 a notch, positive away from the user
    EVENT_DROP_FILES,    // files: native paths of one drop
};

struct PlatformEvent {
    EventType type = EVENT_NONE;
    int window = 0;
    int key = 0;
    int button = 0;
    int x = 0, y = 0;
    int wheel = 0;
    std::vector<std::string> files;
};

// Serves main-thread requests, then takes the events that are waiting (does not block).
void EventsPump(std::vector<PlatformEvent>& out);
