// The GPU device of the present module: a context, one device made from it for a window, textures and
// surfaces, fixed-function states, a pre-transformed triangle strip, effects, and the present of the
// back buffer. Objects are handles (0 = none) released with `release`.
//
// The calls go through a driver table. Both backends use the OpenGL device (gpu_gl_*.cpp): an OpenGL
// 3.3 core context of its own on a thread of its own. On an OpenGL-capable window (sdl, WINDOW_GL) a
// present copies the back buffer into the window itself; elsewhere the back buffer is read back into
// the window's backing image at each present. With ORVANE_GPU=none, or where no OpenGL can be had, no
// context can be made and the engine takes its processor drawing. Tests install a driver of their own.
//
// Handles of a released device are dead: release ignores them, every other use fails.
#pragma once
#include <cstddef>
#include <cstdint>

using GpuHandle = uint32_t;

// What a device says of itself before a frame: usable, lost (draws do nothing until it can be reset),
// or lost and ready to be reset.
enum GpuDeviceState { GPU_DEVICE_OK = 0, GPU_DEVICE_LOST = 1, GPU_DEVICE_NOT_RESET = 2 };

// Pixel formats (32-bit B, G, R, A in memory order) and memory pools.
constexpr int32_t GPU_FORMAT_A8R8G8B8 = 21;
constexpr int32_t GPU_POOL_DEFAULT = 0;
constexpr int32_t GPU_POOL_SYSTEM_MEMORY = 2;

// Device-creation flags: vertex processing in hardware, mixed or in software, and the floating-point
// state of the calling thread kept as it is.
constexpr uint32_t GPU_CREATE_FPU_PRESERVE = 0x02;
constexpr uint32_t GPU_CREATE_SOFTWARE_VERTICES = 0x20;
constexpr uint32_t GPU_CREATE_HARDWARE_VERTICES = 0x40;
constexpr uint32_t GPU_CREATE_MIXED_VERTICES = 0x80;

// Fixed-function states the engine sets, and their values.
enum GpuRenderState {
    GPU_RS_CULL_MODE = 1,
    GPU_RS_DEPTH_TEST,
    GPU_RS_DEPTH_WRITE,
    GPU_RS_DEPTH_FUNC,
    GPU_RS_LIGHTING,
    GPU_RS_ALPHA_BLEND,
    GPU_RS_DITHER,
    GPU_RS_SRC_BLEND,
    GPU_RS_DEST_BLEND,
    GPU_RS_BLEND_OP,
    GPU_RS_TEXTURE_FACTOR,  // the colour 0xAARRGGBB that the stages read as the factor argument
};
// Blend factors and operations (the colour written is src * SRC_BLEND op dest * DEST_BLEND, alpha alike).
enum GpuBlend {
    GPU_BLEND_ZERO = 1, GPU_BLEND_ONE, GPU_BLEND_SRC_COLOR, GPU_BLEND_INV_SRC_COLOR, GPU_BLEND_SRC_ALPHA,
    GPU_BLEND_INV_SRC_ALPHA, GPU_BLEND_DEST_ALPHA, GPU_BLEND_INV_DEST_ALPHA, GPU_BLEND_DEST_COLOR,
    GPU_BLEND_INV_DEST_COLOR,
};
enum GpuBlendOp { GPU_BLENDOP_ADD = 1, GPU_BLENDOP_SUBTRACT, GPU_BLENDOP_REV_SUBTRACT, GPU_BLENDOP_MIN, GPU_BLENDOP_MAX };
constexpr uint32_t GPU_CULL_NONE = 1;
constexpr uint32_t GPU_COMPARE_NEVER = 1;
enum GpuSamplerState { GPU_SAMP_ADDRESS_U = 1, GPU_SAMP_ADDRESS_V, GPU_SAMP_MAG_FILTER, GPU_SAMP_MIN_FILTER, GPU_SAMP_MIP_FILTER };
enum GpuFilter { GPU_FILTER_NONE = 0, GPU_FILTER_POINT = 1, GPU_FILTER_LINEAR = 2, GPU_FILTER_ANISOTROPIC = 3 };
constexpr uint32_t GPU_ADDRESS_WRAP = 1;
constexpr uint32_t GPU_ADDRESS_CLAMP = 3;
// Texture stages 0 to 2: each combines two arguments into the colour and the alpha it hands on.
enum GpuStageState {
    GPU_STAGE_COLOR_OP = 1, GPU_STAGE_COLOR_ARG1, GPU_STAGE_COLOR_ARG2,
    GPU_STAGE_ALPHA_OP, GPU_STAGE_ALPHA_ARG1, GPU_STAGE_ALPHA_ARG2,
};
constexpr uint32_t GPU_OP_DISABLE = 1;
constexpr uint32_t GPU_OP_SELECT_ARG1 = 2;
constexpr uint32_t GPU_OP_SELECT_ARG2 = 3;
constexpr uint32_t GPU_OP_MODULATE = 4;
constexpr uint32_t GPU_OP_BLEND_CURRENT_ALPHA = 16;  // arg1 * current alpha + arg2 * (1 - current alpha)
constexpr uint32_t GPU_ARG_DIFFUSE = 0;
constexpr uint32_t GPU_ARG_CURRENT = 1;
constexpr uint32_t GPU_ARG_TEXTURE = 2;
constexpr uint32_t GPU_ARG_TFACTOR = 3;
// Effects are made without validation of their shaders.
constexpr uint32_t GPU_EFFECT_SKIP_VALIDATION = 2;

struct GpuDisplayMode {
    int32_t width = 0, height = 0, refreshRate = 0, format = 0;
};

// How the device presents: its back buffer and how frames reach the window.
struct GpuPresentParams {
    int32_t backBufferWidth = 0, backBufferHeight = 0;
    int32_t backBufferFormat = 0;
    int32_t backBufferCount = 0;
    int32_t swapEffect = 0;        // 3: the back buffer is copied to the window and kept
    uint8_t windowed = 0;
    uint8_t autoDepthStencil = 0;
    uint32_t flags = 0;
    int32_t refreshRate = 0;
    uint32_t presentInterval = 0;  // 0x80000000: at once, without waiting for the display
};

struct GpuCaps {
    int32_t maxTextureWidth = 0, maxTextureHeight = 0;
    uint32_t pixelShaderVersion = 0;  // 0xFFFF0000 | major << 8 | minor
};

struct GpuLockedRect {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;  // bytes a row
};

struct GpuRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One entry of a vertex layout: stream, byte offset, data type, method, usage and usage index. The
// list ends with stream 0xFF and type GPU_DECL_UNUSED.
struct GpuVertexElement {
    uint16_t stream, offset;
    uint8_t type, method, usage, usageIndex;
};
constexpr uint8_t GPU_DECL_FLOAT2 = 1;
constexpr uint8_t GPU_DECL_FLOAT4 = 3;
constexpr uint8_t GPU_DECL_COLOR = 4;
constexpr uint8_t GPU_DECL_UNUSED = 17;
constexpr uint8_t GPU_USAGE_TEXCOORD = 5;
constexpr uint8_t GPU_USAGE_POSITIONT = 9;
constexpr uint8_t GPU_USAGE_COLOR = 10;

struct GpuDriver {
    // The context that enumerates adapters and makes devices; 0 when the machine has no GPU device.
    GpuHandle (*createContext)();
    int (*getDisplayMode)(GpuHandle context, int32_t adapter, GpuDisplayMode* mode);
    // A device for `window` (the platform window) on the adapter; 0 on failure.
    GpuHandle (*createDevice)(GpuHandle context, int32_t adapter, int window, uint32_t flags,
                              const GpuPresentParams& params);
    int (*deviceState)(GpuHandle device);  // a GpuDeviceState
    int (*getCaps)(GpuHandle device, GpuCaps* caps);

    GpuHandle (*createTexture)(GpuHandle device, int32_t width, int32_t height, int32_t levels, uint32_t usage,
                               int32_t format, int32_t pool);
    GpuHandle (*createSurface)(GpuHandle device, int32_t width, int32_t height, int32_t format, int32_t pool);
    GpuHandle (*textureLevel)(GpuHandle texture, int32_t level);  // a surface, released by the caller
    GpuHandle (*backBuffer)(GpuHandle device, int32_t index);     // likewise
    int (*lockSurface)(GpuHandle surface, GpuLockedRect* locked);
    int (*unlockSurface)(GpuHandle surface);
    // Copies the whole source surface (system memory) to the destination's top-left corner.
    int (*updateSurface)(GpuHandle device, GpuHandle source, GpuHandle destination);
    // A surface that draws can go into, holding 0 at first; 0 on failure.
    GpuHandle (*createRenderTarget)(GpuHandle device, int32_t width, int32_t height, int32_t format);
    // Where draws and clears go: a render target or the back buffer surface (index 0 only).
    int (*setRenderTarget)(GpuHandle device, int32_t index, GpuHandle surface);
    // Copies a rectangle of a render target or the back buffer into memory, rows `pitch` bytes apart.
    int (*readSurface)(GpuHandle surface, const GpuRect& area, uint8_t* pixels, int32_t pitch);

    int (*beginScene)(GpuHandle device);
    int (*endScene)(GpuHandle device);
    int (*clear)(GpuHandle device, uint32_t colour, float z, uint32_t stencil);
    int (*setRenderState)(GpuHandle device, int32_t state, uint32_t value);
    int (*setSamplerState)(GpuHandle device, int32_t stage, int32_t state, uint32_t value);
    int (*setTextureStageState)(GpuHandle device, int32_t stage, int32_t state, uint32_t value);
    int (*setTexture)(GpuHandle device, int32_t stage, GpuHandle texture);
    int (*setPixelShader)(GpuHandle device, GpuHandle shader);
    int (*setVertexFormat)(GpuHandle device, uint32_t format);
    GpuHandle (*createVertexLayout)(GpuHandle device, const GpuVertexElement* elements);
    int (*setVertexLayout)(GpuHandle device, GpuHandle layout);
    // A triangle strip of `primitives` triangles from pre-transformed vertices `stride` bytes apart.
    int (*drawTriangleStrip)(GpuHandle device, int32_t primitives, const void* vertices, int32_t stride);
    // Shows the back buffer: the source rectangle onto the destination one, the whole of both for NULL.
    int (*present)(GpuHandle device, const GpuRect* source, const GpuRect* destination);

    GpuHandle (*createEffect)(GpuHandle device, const uint8_t* binary, size_t size, uint32_t flags);
    int (*effectSetTechnique)(GpuHandle effect, const char* name);
    int (*effectBegin)(GpuHandle effect);
    int (*effectBeginPass)(GpuHandle effect, int32_t pass);
    int (*effectEndPass)(GpuHandle effect);
    int (*effectEnd)(GpuHandle effect);
    int (*effectSetTexture)(GpuHandle effect, const char* name, GpuHandle texture);
    int (*effectSetFloat2)(GpuHandle effect, const char* name, float x, float y);

    void (*release)(GpuHandle object);
};

// The driver in use: the installed one, else the backends' own: the OpenGL device, or with
// ORVANE_GPU=none the driver without a device.
const GpuDriver& Gpu();
// Installs a driver (NULL: back to the backends' own). For tests.
void GpuInstallDriver(const GpuDriver* driver);
// The driver that can make no context.
const GpuDriver* GpuNoDeviceDriver();
// The OpenGL driver.
const GpuDriver* GpuGlDriver();
// The OpenGL renderer's name once a context was made ("" before, or without OpenGL).
const char* GpuRendererName();
// How many frames the OpenGL devices presented into windows, and how many devices were made, over the
// run (the run report's "gpu" line).
long GpuDevicePresents();
long GpuDevicesMade();
// The next answers of the OpenGL devices' state query (GpuDeviceState values), before their own. Used by
// the headless control (platform/headless/gpu_states.h).
void GpuQueueDeviceStates(const int* states, int count);
