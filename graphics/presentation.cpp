#include "graphics/presentation.h"

#include "core/config.h"

std::atomic<uint8_t> g_deviceResetRequested{0};

// Nothing is presented yet.
int PresentWindow(WindowRecord* /*record*/) { return 0; }
int PresentRootLayer(WindowRecord* /*record*/) { return 0; }

void RequestDeviceReset()
{
    if (g_useGpu) g_deviceResetRequested = 1;
}
