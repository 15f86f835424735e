// The display globals and the processor screen buffer.
#include "graphics/display_state.h"

#include <new>

#include "core/errors.h"
#include "graphics/layer.h"
#include "graphics/render_worker.h"
#include "resource/error_codes.h"

// Holds the display state shared across threads and resizes the processor screen buffer; a resize
// reports failure by its return value, and the OrReport form adds the error message.
MonitorEntry g_monitors[MONITOR_SLOTS];
int32_t g_monitorCount = 0;
ScreenBuffer g_screenBuffer;
std::atomic<uint8_t> g_fullScreen{0};
std::atomic<uint8_t> g_scaledWindow{0};
// Each half is atomic by itself; the pair is not updated as one.
std::atomic<int32_t> g_displaySize[2] = {0, 0};
std::atomic<int32_t> g_scaledSize[2] = {0, 0};
std::atomic<uint8_t> g_fitKind{0};
std::atomic<int32_t> g_letterboxOffset[2] = {0, 0};

namespace {
ScreenBufferFailureHook g_screenBufferFailureHook = nullptr;
}  // namespace

void SetScreenBufferFailureHook(ScreenBufferFailureHook hook) { g_screenBufferFailureHook = hook; }

int ReallocScreenBuffer(int32_t width, int32_t height)
{
    // Not while a present scales into the buffer or blits it.
    std::lock_guard<std::recursive_mutex> lock(g_renderPostLock);
    int64_t bytes = PixelBufferBytes(width, height);
    // Tested before the cast to size_t, which would turn a negative count into a huge one.
    if (bytes < 0) return -1;
    if (g_screenBufferFailureHook && g_screenBufferFailureHook(width, height) != 0) return -1;
    try {
        // Bytes that fit are kept, not cleared, so after a width change old rows sit at the wrong
        // stride until redrawn.
        g_screenBuffer.pixels.resize(size_t(bytes));
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (const std::length_error&) {
        return -1;
    }
    // Set only after resize succeeds, so a failure leaves the old size matching the old pixels.
    g_screenBuffer.width = width;
    g_screenBuffer.height = height;
    return 0;
}

int ReallocScreenBufferOrReport(int32_t width, int32_t height)
{
    if (ReallocScreenBuffer(width, height) == 0) return 0;
    ReportErrorF(ERR_NO_MEMORY_TO_LOAD, 1, "");
    return -1;
}
