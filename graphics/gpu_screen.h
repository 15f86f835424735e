// The GPU path of window 0: the device with its fixed states, vertex layout and screen effect, the
// screen texture that each frame is uploaded into, the quad that shows it fitted to the display, and
// the recreation after a device reset. Every failure falls back to processor drawing for the rest of
// the run (GPU drawing off, quality level 0, bilinear scaling on).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/gpu_device.h"

// GPU objects; 0 when absent. ReleaseDirect3D releases all of them but the screen texture, which
// RecreateDirect3D releases before a new device is made. The read-back surface of the capture (a
// render target of window 0's game size) and the 1 x 1 auxiliary textures of the tile blend modes
// (white, black) are made by InitDirect3D.
extern GpuHandle g_direct3D;
extern GpuHandle g_d3dDevice;
extern GpuHandle g_backBufferSurface;
extern GpuHandle g_screenTexture;
extern GpuHandle g_screenUploadSurface;
extern GpuHandle g_screenVertexDecl;
extern GpuHandle g_screenEffect;
extern GpuHandle g_captureSurface;
extern GpuHandle g_auxTextures[2];
constexpr int TILE_PIXEL_SHADER_SLOTS = 11;
extern GpuHandle g_tilePixelShaders[TILE_PIXEL_SHADER_SLOTS];

// The next GPU present makes the screen texture and its upload surface (set at start and after a reset).
extern uint8_t g_recreateScreenTexture;
// The capability check runs once a run.
extern uint8_t g_deviceCapsPending;
extern int32_t g_surfaceFormat;
// The device's largest texture; 256 x 256 until the capability check.
extern int32_t g_maxTextureSize[2];

// A pre-transformed vertex: position in back-buffer pixels, depth 0, rhw 1, colour and eight texture
// coordinate pairs. 84 bytes, no padding.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float uv[8][2];
};
static_assert(sizeof(ScreenVertex) == 84, "ScreenVertex is 84 bytes");

// ScreenVertex's layout: position, colour and the eight coordinate pairs in stream 0, then the end.
constexpr int SCREEN_VERTEX_ELEMENT_COUNT = 11;
extern const GpuVertexElement g_screenVertexElements[SCREEN_VERTEX_ELEMENT_COUNT];

// The compiled screen effects: [0] for quality level 3, [1] for level 2.
struct EffectBinary {
    const uint8_t* data;
    size_t size;
};
extern const EffectBinary g_screenEffectBinaries[2];

// Start-up and reset: 0 ready, 1 GPU drawing impossible (objects made before the failure stay until
// ReleaseDirect3D).
int InitDirect3D();
// The context and the device, on the adapter of window 0's monitor. 0, or -1 after a message.
int CreateD3DDevice();
// Pixel shader 2.0 or later, checked once a run. 0, or 1 after a message.
int CheckDeviceCaps();
// The fixed vertex format, render and sampler states, and the back buffer; failures are ignored. 0.
int SetupRenderStates();
// The effect of the quality level (none below 2). 0, or -1 after a message.
int CreateScreenEffect();
// A new device after a reset: 0, or -1 with processor drawing from now on (after a message).
int RecreateDirect3D();
// Releases every object in a fixed order, each only when present. 0.
int ReleaseDirect3D();
// The effect, then the vertex layout. 0.
int ReleaseVertexResources();
// The eleven tile pixel-shader slots. 0.
int ReleaseTilePixelShaders();

// Where the screen quad lies in back-buffer pixels: corners (x0, y0) and (x0 + qw, y0 + qh).
struct ScreenQuad {
    double x0, y0, qw, qh;
};

// One GPU present of window 0's composed frame, width x height pixels (the root layer's size, rows
// width x 4 bytes apart): what lies inside the game size is uploaded, the rest of the game area is 0.
// 0 done or skipped, -1 failed.
int PresentFrameGpu(const uint8_t* frame, int32_t width, int32_t height);
// Draws the screen texture as the quad, through the effect when there is one, into the current target
// (inside a scene). 0, or -1 when the texture or the draw fails.
int DrawScreenTexture(const ScreenQuad& quad);
// Shows the back buffer; a failure is ignored. 0.
int PresentBackBuffer();

// Fills a vertex: position, rhw 1, colour, and the texture coordinates the quality level's effect reads
// around (u, v), one texel of the screen texture apart (none below level 2).
void FillVertex(ScreenVertex* vertex, double x, double y, double z, double u, double v, uint32_t colour);

// Sizes are (width, height): display, picture on screen, game and screen texture. Scaled output is
// full screen or the scaled window; it fits by fitKind (0 centred 1:1, 1 full width, 2 full height,
// 3 stretched, others nothing).
ScreenQuad ComputeScreenQuad(bool scaledOutput, int32_t fitKind, const int32_t display[2], const int32_t scaled[2],
                             const int32_t game[2], const int32_t texture[2]);
// The quad's four vertices in strip order, filled with FillVertex (colour 0xFFFFFFFF, depth 0).
void BuildScreenQuad(ScreenVertex vertices[4], const ScreenQuad& quad);

// Every fall-back from GPU drawing: GPU drawing off, quality level 0, bilinear scaling on.
void SwitchToProcessorDrawing();
