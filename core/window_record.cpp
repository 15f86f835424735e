/*
 * Allocates the window records and takes each through two stages: InitWindowRecord blanks it and
 * ties it to its number, then SetupWindowRecord fills it in for a window about to exist. Width and
 * height must be set before the second stage, which copies them into the bitmap header.
 */
#include "core/window_record.h"

#include <cstring>
#include <new>

#include "core/input_state.h"

WindowRecord* g_windowRecords[WINDOW_COUNT] = {};
std::atomic<int32_t> g_windowSlotState[WINDOW_COUNT] = {-1, -1, -1, -1};

int AllocWindowRecords()
{
    for (int n = 0; n < WINDOW_COUNT; n++) g_windowSlotState[n] = -1;
    for (int n = 0; n < WINDOW_COUNT; n++) {
        // A record that already exists is kept untouched, so a call after a failed one carries on
        // with the missing records.
        if (g_windowRecords[n]) continue;
        // The records live for the whole run.
        g_windowRecords[n] = new (std::nothrow) WindowRecord();
        if (!g_windowRecords[n]) return -1;
        InitWindowRecord(g_windowRecords[n], n);
    }
    return 0;
}

void InitWindowRecord(WindowRecord* record, int n)
{
    record->number = n;
    record->alpha = 0;
    record->visible = 0;
    record->classRegistered = 0;
    record->active = 0;
    record->rootLayer = nullptr;
    record->menuPath[0] = '\0';
    record->presented = 0;
    record->cursorIdleArmed = 0;
    record->cursorIdleStart = 0;
    // These two are shared by all windows, so resetting any one record also drops pending mouse
    // and wheel input.
    g_mouseMoved = 0;
    g_wheelDelta = 0;
}

void InitWindowBitmapHeader(WindowRecord* record)
{
    record->bitmapInfo.width = record->width;
    record->bitmapInfo.height = record->height;
    record->bitmapInfo.bitCount = 32;
}

void SetupWindowRecord(WindowRecord* record, const char* title)
{
    InitWindowBitmapHeader(record);
    // strncpy writes no NUL when the title fills the count, hence the terminator set by hand
    // below.
    std::strncpy(record->title, title ? title : "", sizeof record->title - 1);
    record->title[sizeof record->title - 1] = '\0';
    if (record->number > 0) record->visible = 1;
    record->alpha = 256;
    record->closeMode = 1;
    record->minimizeAllowed = 1;
    record->maximizeAllowed = record->number == 0 ? 1 : 0;
    record->showCursorOnMove = 1;
    record->showCursorOnClick = 1;
    record->showCursorOnWheel = 1;
}
