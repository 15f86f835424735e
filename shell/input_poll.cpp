// Sampling of the keyboard and the pointer, on the main thread before each frame.
#include "graphics/display_state.h"
#include "shell/frame.h"
#include "core/input_state.h"
#include "core/window_record.h"
#include "platform/input.h"
#include "platform/window.h"

#include <cstring>

namespace {

// Null slots are skipped and the lowest active slot wins; -1 means no window is active, which
// PollInputDevices takes as the sign to clear the keyboard.
int FirstActiveWindow()
{
    for (int n = 0; n < WINDOW_COUNT; n++)
        if (g_windowRecords[n] && g_windowRecords[n]->active) return n;
    return -1;
}

// a * b / c in 64 bits, truncated toward zero; 0 for a divisor of 0.
int32_t ScaleBy(int64_t a, int64_t b, int64_t c) { return c == 0 ? 0 : int32_t(a * b / c); }

void PlacePointer(WindowRecord& record, int screenX, int screenY)
{
    int originX = 0, originY = 0;
    // Without a window or a known origin the position is 0,0, a valid game point, so both outside
    // flags are set to keep it from counting as a hit.
    if (!record.hwnd || WindowGetClientOrigin(record.hwnd, &originX, &originY) != 0) {
        record.mouseX = record.mouseY = 0;
        record.pointerOutside = record.pointerFarOutside = 1;
        return;
    }
    int32_t x = screenX - originX, y = screenY - originY;
    int32_t scaledW = g_scaledSize[0], scaledH = g_scaledSize[1];
    MapClientToGame(record, &x, &y);
    record.mouseX = x;
    record.mouseY = y;
    bool outside = x < 0 || y < 0 || x >= record.width || y >= record.height;
    record.pointerOutside = outside;
    record.pointerFarOutside = 0;
    if (outside) {
        // The letterbox margin in game pixels.
        int32_t mx = ScaleBy(g_letterboxOffset[0], record.width, scaledW);
        int32_t my = ScaleBy(g_letterboxOffset[1], record.height, scaledH);
        // With an offset of 240, a game width of 800 and a scaled width of 1600, mx is 120: x =
        // -100 is outside but not far outside, so UpdateMouseSlots still accepts its presses.
        record.pointerFarOutside = x < -mx || y < -my || x >= record.width + mx || y >= record.height + my;
    }
}

}  // namespace

void MapClientToGame(const WindowRecord& record, int32_t* x, int32_t* y)
{
    // Only record 0 is letterboxed and scaled; for the others client pixels already are game
    // pixels.
    if (record.number != 0) return;
    *x -= g_letterboxOffset[0];
    *y -= g_letterboxOffset[1];
    int32_t scaledW = g_scaledSize[0], scaledH = g_scaledSize[1];
    if (scaledW > 0 && scaledH > 0) {
        *x = ScaleBy(*x, record.width, scaledW);
        *y = ScaleBy(*y, record.height, scaledH);
    }
}

void PollInputDevices()
{
    int active = FirstActiveWindow();
    g_activeWindowIndex = active;
    if (active < 0) {
        // Zeroed entries read as released in UpdateInputState, so no key stays held while the
        // windows are inactive. The pointer fields keep their last values.
        std::memset(g_keyboardState, 0, sizeof g_keyboardState);
        InputResetKeyboardState();
        return;
    }
    InputGetKeyboardState(g_keyboardState);
    int screenX = 0, screenY = 0;
    CursorGetPosition(&screenX, &screenY);
    for (WindowRecord* record : g_windowRecords)
        if (record) PlacePointer(*record, screenX, screenY);
}
