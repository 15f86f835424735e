// The engine's windows: window 0 is the main window, 1 to 3 are made by scripts.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int WINDOW_COUNT = 4;

struct ObjectNode;

// What the processor presentation needs to know of a window's picture: top-down 32-bit rows.
struct WindowBitmapHeader {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 32;
};

struct WindowRecord {
    int32_t number = 0;
    int32_t x = 0, y = 0;            // outer position last set by the window command
    int32_t width = 0, height = 0;   // game size: the picture the window's layer tree is composed to
    int32_t alpha = 0;               // 0..256, stored and reported only
    uint8_t visible = 0;
    uint8_t classRegistered = 0;
    uint8_t closeMode = 1;           // 0 notify the script, 1 confirm, 2 quit, 3 close only
    uint8_t maximizeAllowed = 0;
    uint8_t minimizeAllowed = 1;
    char title[263] = "";
    ObjectNode* rootLayer = nullptr;
    char menuPath[256] = "";
    uint8_t presented = 0;
    std::atomic<int> hwnd{0};        // the platform window, 0 while the window does not exist; the engine
                                     // thread reads it while the main thread closes the window
    std::atomic<uint8_t> active{0};  // has the focus; read by the sound thread
    int32_t mouseX = 0, mouseY = 0;
    uint8_t pointerOutside = 0, pointerFarOutside = 0;
    uint8_t showCursorOnMove = 1, showCursorOnClick = 1, showCursorOnWheel = 1;
    uint8_t cursorIdleArmed = 0;
    uint32_t cursorIdleStart = 0;
    WindowBitmapHeader bitmapInfo;
};

extern WindowRecord* g_windowRecords[WINDOW_COUNT];
extern std::atomic<int32_t> g_windowSlotState[WINDOW_COUNT];

// Allocates the four records and marks every slot as not existing. 0, or -1 when memory runs out.
int AllocWindowRecords();
// Resets the record to window n before it ever had a window.
void InitWindowRecord(WindowRecord* record, int n);
// Prepares the record for a window about to exist: bitmap header, title, defaults of its settings.
void SetupWindowRecord(WindowRecord* record, const char* title);
// The window's bitmap header from its game size.
void InitWindowBitmapHeader(WindowRecord* record);
