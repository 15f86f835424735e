// The engine's windows: window 0 is the main window, 1 to 3 are made by scripts.
#pragma once
#include <cstdint>

constexpr int WINDOW_COUNT = 4;

struct WindowRecord {
    int32_t number = 0;
    int32_t width = 0, height = 0;  // game size: the picture the window's layer tree is composed to
    uint8_t visible = 0;
};

extern WindowRecord* g_windowRecords[WINDOW_COUNT];
extern int32_t g_windowSlotState[WINDOW_COUNT];

// Allocates the four records and marks every slot as not existing. 0, or -1 when memory runs out.
int AllocWindowRecords();
