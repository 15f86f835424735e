#include "input.h"

#include <cstring>

#include "backend.h"
#include "window_calls.h"

namespace {

uint8_t g_keyDown[INPUT_KEY_COUNT];

constexpr int VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12;

// The generic entry of a sided modifier, 0 for any other key.
int GenericOf(int key)
{
    switch (key) {
    case 0xA0: case 0xA1: return VK_SHIFT;
    case 0xA2: case 0xA3: return VK_CONTROL;
    case 0xA4: case 0xA5: return VK_MENU;
    default: return 0;
    }
}

void SetKey(int key, bool down)
{
    if (key <= 0 || key >= INPUT_KEY_COUNT) return;
    g_keyDown[key] = down ? INPUT_KEY_DOWN : 0;
    if (int generic = GenericOf(key)) {
        int left = (generic - VK_SHIFT) * 2 + 0xA0;
        g_keyDown[generic] = (g_keyDown[left] | g_keyDown[left + 1]) & INPUT_KEY_DOWN;
    }
}

bool IsAltKey(int key) { return key == VK_MENU || key == 0xA4 || key == 0xA5; }

}  // namespace

void InputGetKeyboardState(uint8_t out[INPUT_KEY_COUNT]) { std::memcpy(out, g_keyDown, sizeof g_keyDown); }

void InputResetKeyboardState() { std::memset(g_keyDown, 0, sizeof g_keyDown); }

void InputFeedEvent(PlatformEvent& event)
{
    switch (event.type) {
    case EVENT_KEY_DOWN:
        if (IsAltKey(event.key) || (g_keyDown[VK_MENU] & INPUT_KEY_DOWN)) event.flags |= EVENT_FLAG_ALT;
        SetKey(event.key, true);
        break;
    case EVENT_KEY_UP:
        SetKey(event.key, false);
        break;
    case EVENT_BUTTON_DOWN:
        SetKey(event.button, true);
        break;
    // A press that starts a window move is not entered: the window manager takes the pointer for the
    // move, and its release never reaches us.
    case EVENT_BUTTON_UP:
        SetKey(event.button, false);
        break;
    default:
        break;
    }
}

int CursorGetPosition(int* x, int* y)
{
    return OnMainThreadValue([&] { return Backend().cursorGetPosition(x, y); });
}

void CursorSetPosition(int x, int y)
{
    OnMainThread([&] { Backend().cursorSetPosition(x, y); });
}

void CursorShow(bool shown)
{
    OnMainThread([&] { Backend().cursorShow(shown); });
}
