// Creation of the engine windows and the state their procedure keeps.
#include "shell/engine_window.h"

#include <cstdio>

#include "core/config.h"
#include "shell/project_config.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "graphics/layer.h"
#include "graphics/presentation.h"
#include "platform/display.h"
#include "platform/window.h"

std::atomic<int32_t> g_lastKeyDown{0};
std::atomic<int32_t> g_lastMouseButton{0};
std::atomic<int64_t> g_lastMenuCommand{0};
std::atomic<uint8_t> g_windowRequests[4] = {0, 0, 0, 0};

std::atomic<uint8_t> g_mainRedrawPending{0};
std::atomic<uint8_t> g_mainRecomposePending{0};
std::atomic<uint8_t> g_dragRequestWindow{0};
std::atomic<uint32_t> g_dragRequestPoint{0};

int32_t g_mainMaximized = 0;
uint8_t g_restorePending = 0;
int32_t g_savedDisplaySize[2] = {0, 0};
int32_t g_savedScaledSize[2] = {0, 0};
uint8_t g_recentrePending = 0;
int32_t g_savedFrameExtent[2] = {0, 0};

namespace {

// Window 0 is OpenGL-capable when the settings choose GPU drawing: the device then shows its picture.
uint32_t WindowFlagsFor(const WindowRecord& record)
{
    uint32_t saver = g_screenSaverMode ? uint32_t(WINDOW_TOPMOST) : 0u;
    uint32_t gl = record.number == 0 && g_useGpu ? uint32_t(WINDOW_GL) : 0u;
    if (record.number == 0 && !g_framedMainWindow) return WINDOW_NO_TASKBAR | gl;
    if (record.number == 0) return WINDOW_FRAMED | saver | gl | (g_resizableMainWindow ? uint32_t(WINDOW_RESIZABLE) : 0u);
    return uint32_t(WINDOW_FRAMED) | (g_framedMainWindow ? saver : 0u);
}

// Windows 1 to 3 of a framed game start at the top-left corner; the others are centred in the work area.
void InitialPosition(const WindowRecord& record, int* x, int* y)
{
    *x = *y = 0;
    if (record.number > 0 && g_framedMainWindow) return;
    DisplayRect area{};
    if (DisplayGetWorkArea(&area) != 0) return;
    *x = area.x + area.width / 2 - record.width / 2;
    *y = area.y + area.height / 2 - record.height / 2;
}

}  // namespace

int32_t CreateEngineWindow(WindowRecord* record, void* /*hInstance*/, const char* className, const char* title)
{
    if (!record->classRegistered) {
        if (WindowRegisterClass(className) != 0) return 0;
        record->classRegistered = 1;
    }
    WindowDesc desc{};
    desc.title = title;
    InitialPosition(*record, &desc.x, &desc.y);
    desc.width = record->width;
    desc.height = record->height;
    desc.flags = WindowFlagsFor(*record);
    desc.className = className;
    int window = WindowCreate(desc);
    if (!window) return 0;
    record->hwnd = window;
    // A left press on a non-black pixel of the drag map moves the window as its title bar would.
    WindowSetDragTest(window, DragMapTest, record);
    ApplySizeLimits(record);
    return 1;
}

void RedrawWindowLayer(WindowRecord* record)
{
    // While the engine thread runs frames, the root layers and the GPU device are the frames' own.
    if (g_engineThreadState == 0 && record->number >= 0 && record->number < WINDOW_COUNT) {
        g_mainRedrawPending.fetch_or(uint8_t(1u << record->number));
        return;
    }
    if (!record->rootLayer) return;
    auto* layer = static_cast<LayerRecord*>(record->rootLayer->payload);
    if (!layer) return;
    layer->updateRect = {0, 0, layer->width - 1, layer->height - 1};
    PresentRootLayer(record, layer);
    layer->changed = 1;
}

void TakeMainRedraw()
{
    const uint8_t windows = g_mainRedrawPending.exchange(0);
    for (int number = 0; number < WINDOW_COUNT; number++) {
        WindowRecord* record = windows & (1u << number) ? g_windowRecords[number] : nullptr;
        auto* layer = record && record->rootLayer ? static_cast<LayerRecord*>(record->rootLayer->payload) : nullptr;
        if (!layer) continue;
        layer->updateRect = {0, 0, layer->width - 1, layer->height - 1};
        layer->changed = 1;
    }
}

void MarkRootLayerFullyChanged(WindowRecord* record)
{
    if (!record || !record->rootLayer || !record->rootLayer->payload) return;
    MarkWholeCanvasChanged(static_cast<LayerRecord*>(record->rootLayer->payload));
}

void MarkRootLayerFullyChangedFromMain(WindowRecord* record)
{
    if (g_engineThreadState == 0 && record && record->number >= 0 && record->number < WINDOW_COUNT) {
        g_mainRecomposePending.fetch_or(uint8_t(1u << record->number));
        return;
    }
    MarkRootLayerFullyChanged(record);
}

void TakeMainRecompose()
{
    const uint8_t windows = g_mainRecomposePending.exchange(0);
    for (int number = 0; number < WINDOW_COUNT; number++)
        if (windows & (1u << number)) MarkRootLayerFullyChanged(g_windowRecords[number]);
}
