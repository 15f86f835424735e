#include "core/window_record.h"

#include <new>

WindowRecord* g_windowRecords[WINDOW_COUNT] = {};
int32_t g_windowSlotState[WINDOW_COUNT] = {-1, -1, -1, -1};

int AllocWindowRecords()
{
    for (int n = 0; n < WINDOW_COUNT; n++) {
        g_windowSlotState[n] = -1;
        if (g_windowRecords[n]) continue;
        // The records live for the whole run.
        g_windowRecords[n] = new (std::nothrow) WindowRecord();
        if (!g_windowRecords[n]) return -1;
        g_windowRecords[n]->number = n;
    }
    return 0;
}
