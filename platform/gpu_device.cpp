/*
 * Decides which table of function pointers the GPU calls go through. Gpu() answers the installed
 * driver while there is one, and otherwise a default that is picked on first need and then kept
 * for the run. That default is the OpenGL driver or a table whose calls all fail, which lets
 * callers run the same code on a machine without a device and see failures instead of null
 * pointers.
 */
#include "gpu_device.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// The driver without a device: no context can be made, so nothing else is ever called with a handle of
// ours; every call still answers as a failure.
GpuHandle NoHandle() { return 0; }
int Fail() { return -1; }

// Entries follow the order of GpuDriver's members, as designated initialisers must. The helpers
// give each lambda the exact return type of its pointer: a bare 0 would make it int, which does
// not convert where a GpuHandle is returned.
const GpuDriver kNoDevice = {
    .createContext = [] { return NoHandle(); },
    .getDisplayMode = [](GpuHandle, int32_t, GpuDisplayMode*) { return Fail(); },
    .createDevice = [](GpuHandle, int32_t, int, uint32_t, const GpuPresentParams&) { return NoHandle(); },
    .deviceState = [](GpuHandle) { return int(GPU_DEVICE_LOST); },
    .getCaps = [](GpuHandle, GpuCaps*) { return Fail(); },
    .createTexture = [](GpuHandle, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t) { return NoHandle(); },
    .createSurface = [](GpuHandle, int32_t, int32_t, int32_t, int32_t) { return NoHandle(); },
    .textureLevel = [](GpuHandle, int32_t) { return NoHandle(); },
    .backBuffer = [](GpuHandle, int32_t) { return NoHandle(); },
    .lockSurface = [](GpuHandle, GpuLockedRect*) { return Fail(); },
    .unlockSurface = [](GpuHandle) { return Fail(); },
    .updateSurface = [](GpuHandle, GpuHandle, GpuHandle) { return Fail(); },
    .createRenderTarget = [](GpuHandle, int32_t, int32_t, int32_t) { return NoHandle(); },
    .setRenderTarget = [](GpuHandle, int32_t, GpuHandle) { return Fail(); },
    .readSurface = [](GpuHandle, const GpuRect&, uint8_t*, int32_t) { return Fail(); },
    .beginScene = [](GpuHandle) { return Fail(); },
    .endScene = [](GpuHandle) { return Fail(); },
    .clear = [](GpuHandle, uint32_t, float, uint32_t) { return Fail(); },
    .setRenderState = [](GpuHandle, int32_t, uint32_t) { return Fail(); },
    .setSamplerState = [](GpuHandle, int32_t, int32_t, uint32_t) { return Fail(); },
    .setTextureStageState = [](GpuHandle, int32_t, int32_t, uint32_t) { return Fail(); },
    .setTexture = [](GpuHandle, int32_t, GpuHandle) { return Fail(); },
    .setPixelShader = [](GpuHandle, GpuHandle) { return Fail(); },
    .setVertexFormat = [](GpuHandle, uint32_t) { return Fail(); },
    .createVertexLayout = [](GpuHandle, const GpuVertexElement*) { return NoHandle(); },
    .setVertexLayout = [](GpuHandle, GpuHandle) { return Fail(); },
    .drawTriangleStrip = [](GpuHandle, int32_t, const void*, int32_t) { return Fail(); },
    .present = [](GpuHandle, const GpuRect*, const GpuRect*) { return Fail(); },
    .createEffect = [](GpuHandle, const uint8_t*, size_t, uint32_t) { return NoHandle(); },
    .effectSetTechnique = [](GpuHandle, const char*) { return Fail(); },
    .effectBegin = [](GpuHandle) { return Fail(); },
    .effectBeginPass = [](GpuHandle, int32_t) { return Fail(); },
    .effectEndPass = [](GpuHandle) { return Fail(); },
    .effectEnd = [](GpuHandle) { return Fail(); },
    .effectSetTexture = [](GpuHandle, const char*, GpuHandle) { return Fail(); },
    .effectSetFloat2 = [](GpuHandle, const char*, float, float) { return Fail(); },
    .release = [](GpuHandle) {},
};

std::atomic<const GpuDriver*> g_installed{nullptr};

// The backends' own driver, chosen once: ORVANE_GPU=none gives the one without a device.
const GpuDriver* BackendDriver()
{
    // The environment is read once, on the first call, and later changes to it have no effect.
    // Only the exact text "none" selects the empty table; "None" or an unset variable gives
    // OpenGL.
    static const GpuDriver* chosen = [] {
        const char* choice = std::getenv("ORVANE_GPU");
        return choice && std::strcmp(choice, "none") == 0 ? &kNoDevice : GpuGlDriver();
    }();
    return chosen;
}

}  // namespace

const GpuDriver& Gpu()
{
    // Read once into a local, so that an install on another thread cannot turn the pointer null
    // between the test and its use. While a driver is installed, the default is not even chosen.
    const GpuDriver* driver = g_installed;
    return driver ? *driver : *BackendDriver();
}

const GpuDriver* GpuNoDeviceDriver() { return &kNoDevice; }

// Only the pointer is kept, so the table must outlive its use. A reference already taken from
// Gpu() still names the former driver.
void GpuInstallDriver(const GpuDriver* driver) { g_installed = driver; }
