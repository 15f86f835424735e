// The cursor: queued shows and hides carried out once per frame, and the idle auto-hide.
#include "shell/cursor.h"

#include "shell/frame.h"
#include "core/input_state.h"
#include "core/window_record.h"
#include "platform/clock.h"
#include "platform/input.h"

uint8_t g_cursorAutoHide = 1;
std::atomic<uint8_t> g_cursorShown{1};
std::atomic<uint8_t> g_cursorRequest{0};

void RequestCursorShow()
{
    if (g_cursorShown) return;
    if (g_windowRecords[0]) g_windowRecords[0]->cursorIdleArmed = 0;
    g_cursorRequest = 1;
    g_cursorShown = 1;
}

void ApplyCursorVisibility()
{
    uint8_t request = g_cursorRequest.exchange(0);
    if (request == 1) CursorShow(true);
    if (request == 2) CursorShow(false);
}

uint32_t g_cursorIdleDelay = 2500;

namespace {

bool Held(int slot) { return g_keyCounter[slot] > 0; }

bool ShowsCursorAgain(const WindowRecord& record)
{
    if (record.pointerFarOutside || g_menuStripShown) return true;
    if (Held(KEY_SLOT_MOVEMENT) && record.showCursorOnMove) return true;
    if ((Held(1) || Held(2) || Held(4)) && record.showCursorOnClick) return true;
    return (Held(KEY_SLOT_WHEEL_UP) || Held(KEY_SLOT_WHEEL_DOWN)) && record.showCursorOnWheel;
}

}  // namespace

void UpdateCursorAutoHide()
{
    WindowRecord* record = g_windowRecords[0];
    if (!record) return;
    if (g_cursorAutoHide && !record->cursorIdleArmed && Held(KEY_SLOT_ANY)) {
        record->cursorIdleArmed = 1;
        record->cursorIdleStart = ClockNowMs();
    }
    if (!record->cursorIdleArmed) return;
    // Compared as a signed difference, so the clock's wrap and a frame start just before the arming
    // both read right.
    int32_t idle = int32_t(g_frameStartTime - record->cursorIdleStart);
    if (idle > int32_t(g_cursorIdleDelay) && g_cursorShown == 1) {
        g_cursorRequest = 2;
        g_cursorShown = 0;
    }
    if (g_cursorAutoHide && ShowsCursorAgain(*record)) {
        record->cursorIdleArmed = 0;
        RequestCursorShow();
    }
}
