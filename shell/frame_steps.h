// The calls a frame makes into the script machine, the compositor, the presentation and the menus, as a
// table filled once with the real functions (a test may put recorders in their place).
#pragma once
#include <cstdint>

struct ObjectNode;
struct WindowRecord;

struct FrameSteps {
    void (*updateInputState)();
    uint8_t (*runScriptThreads)(ObjectNode* root);
    int (*composeWindowLayers)(WindowRecord* record);
    uint8_t (*paceFrame)();
    void (*updateMenuBarAutoShow)();
    int (*presentWindow)(WindowRecord* record);
    int (*resetLayerDirtyRects)(ObjectNode* node);
    int32_t (*trackPopupMenuSet)(int set, int32_t x, int32_t y);
};
extern FrameSteps g_frameSteps;
