// The GPU device: made at start-up (context, adapter, device, capability check, fixed states, vertex
// layout, screen effect), made anew after a reset, and released at shutdown.
#include "core/config.h"
#include "graphics/display_state.h"
#include "core/errors.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "graphics/gpu_screen.h"

// Brings up the objects that GPU drawing needs and keeps them in global handles, where 0 means
// absent. InitDirect3D runs the steps in a fixed order, because everything after the context and
// the device is made on that device. A failing step ends the run at once and leaves what exists to
// ReleaseDirect3D. RecreateDirect3D tears all of it down and takes the same path again, turning to
// processor drawing when that fails.
GpuHandle g_direct3D = 0;
GpuHandle g_d3dDevice = 0;
GpuHandle g_backBufferSurface = 0;
GpuHandle g_screenTexture = 0;
GpuHandle g_screenUploadSurface = 0;
GpuHandle g_screenVertexDecl = 0;
GpuHandle g_screenEffect = 0;
GpuHandle g_captureSurface = 0;
GpuHandle g_auxTextures[2] = {};
GpuHandle g_tilePixelShaders[TILE_PIXEL_SHADER_SLOTS] = {};
uint8_t g_recreateScreenTexture = 1;
uint8_t g_deviceCapsPending = 1;
int32_t g_surfaceFormat = GPU_FORMAT_A8R8G8B8;
int32_t g_maxTextureSize[2] = {256, 256};

namespace {

GpuPresentParams g_presentParams;

// Zeroing the handle makes a second call harmless: RecreateDirect3D releases the back buffer and
// then calls ReleaseDirect3D, which releases it again.
void Release(GpuHandle& object)
{
    if (!object) return;
    Gpu().release(object);
    object = 0;
}

int MainWindow() { return g_windowRecords[0] ? g_windowRecords[0]->hwnd.load() : 0; }

// The adapter of the monitor under window 0's centre; an adapter without a size gives way to the first
// entry with one. g_monitorSize takes the chosen entry's size.
int32_t ChooseAdapter()
{
    EnumerateMonitors();
    int32_t adapter = 0;
    FindWindowMonitorIndex(MainWindow(), &adapter);
    // The index is forced into the table before it reads g_monitors.
    if (adapter < 0 || adapter >= MONITOR_SLOTS) adapter = 0;
    if (g_monitors[adapter].width == 0 || g_monitors[adapter].height == 0) {
        // If no entry has a size, adapter stays as it was and g_monitorSize gets at least one zero
        // side.
        for (int32_t i = 0; i < MONITOR_SLOTS; i++) {
            if (g_monitors[i].width != 0 && g_monitors[i].height != 0) {
                adapter = i;
                break;
            }
        }
    }
    g_monitorSize[0] = g_monitors[adapter].width;
    g_monitorSize[1] = g_monitors[adapter].height;
    return adapter;
}

bool ScaledOutput() { return g_fullScreen || g_scaledWindow; }

// Always windowed: full screen is a change of display mode. The back buffer covers the display for
// scaled output, else the monitor.
GpuPresentParams PresentParams()
{
    GpuPresentParams p;
    p.backBufferFormat = g_surfaceFormat;
    p.swapEffect = 3;
    p.windowed = 1;
    p.presentInterval = 0x80000000u;
    if (ScaledOutput()) {
        p.backBufferWidth = g_displaySize[0];
        p.backBufferHeight = g_displaySize[1];
    } else if (g_useGpu) {
        p.backBufferWidth = g_monitorSize[0];
        p.backBufferHeight = g_monitorSize[1];
    } else if (WindowRecord* main = g_windowRecords[0]) {
        // With GPU drawing off and unscaled output the buffer takes window 0's own size; without a
        // window record the sizes keep the defaults of GpuPresentParams.
        p.backBufferWidth = main->width;
        p.backBufferHeight = main->height;
    }
    return p;
}

// The pixel-shader level: 30, 20, 14 down to 10, or 0.
int32_t PixelShaderLevel(uint32_t version)
{
    // Bits 8 to 15 hold the major and bits 0 to 7 the minor version; higher bits are masked off.
    // So 0xFFFF0200 gives level 20 and 0xFFFF0104 gives 14, while 0xFFFF0105 falls through to 0.
    uint32_t major = (version >> 8) & 0xFF, minor = version & 0xFF;
    if (major >= 3) return 30;
    if (major == 2) return 20;
    if (major == 1 && minor <= 4) return int32_t(10 + minor);
    return 0;
}

// A filter setting as a sampler value: 0 point, 1 linear, 2 anisotropic, and for the mip filter 255
// none; -1 leaves the state alone.
int64_t SamplerFilter(int32_t setting, bool mip)
{
    switch (setting) {
    case 0: return GPU_FILTER_POINT;
    case 1: return GPU_FILTER_LINEAR;
    case 2: return GPU_FILTER_ANISOTROPIC;
    // Only the mip filter has a "none" value; for the other two, -1 makes SetSampler skip the
    // call.
    case 255: return mip ? GPU_FILTER_NONE : -1;
    default: return -1;
    }
}

// The value is 64 bits wide so that -1 stays distinct from the whole uint32_t range.
void SetSampler(int32_t stage, int32_t state, int64_t value)
{
    if (value >= 0) Gpu().setSamplerState(g_d3dDevice, stage, state, uint32_t(value));
}

}  // namespace

int CreateD3DDevice()
{
    // Must come before PresentParams, which reads the g_monitorSize set here.
    int32_t adapter = ChooseAdapter();
    g_direct3D = Gpu().createContext();
    if (!g_direct3D) {
        ShowMessageBoxF(nullptr, "[DX]オブジェクトを生成できませんでした。");
        return -1;
    }
    GpuDisplayMode mode;
    if (Gpu().getDisplayMode(g_direct3D, adapter, &mode) != 0) {
        ShowMessageBoxF(nullptr, "[DX]現在のディスプレイモードを取得できませんでした。(DispNo.%d)", adapter);
        Release(g_direct3D);
        return -1;
    }
    g_presentParams = PresentParams();
    const uint32_t attempts[] = {GPU_CREATE_HARDWARE_VERTICES | GPU_CREATE_FPU_PRESERVE,
                                 GPU_CREATE_MIXED_VERTICES | GPU_CREATE_FPU_PRESERVE,
                                 GPU_CREATE_SOFTWARE_VERTICES | GPU_CREATE_FPU_PRESERVE};
    // Tries hardware, mixed, then software vertex processing and keeps the first device made; with
    // g_skipHardwareVertexProcessing set, i starts at 1, so mixed is tried first.
    for (int i = g_skipHardwareVertexProcessing ? 1 : 0; i < 3; i++) {
        g_d3dDevice = Gpu().createDevice(g_direct3D, adapter, MainWindow(), attempts[i], g_presentParams);
        if (g_d3dDevice) return 0;
    }
    ShowMessageBoxF(nullptr, "[Direct3Dエラー]頂点処理ソフトウェアエミュレーションに失敗しました。");
    Release(g_direct3D);
    return -1;
}

int CheckDeviceCaps()
{
    if (!g_deviceCapsPending) return 0;
    // Cleared before the query, so the check and its message come once; a later call through
    // RecreateDirect3D keeps the g_maxTextureSize found here.
    g_deviceCapsPending = 0;
    GpuCaps caps;
    // After a failed query the sizes and the shader level come from the defaults of GpuCaps, not
    // from a partly filled struct.
    if (Gpu().getCaps(g_d3dDevice, &caps) != 0) caps = GpuCaps{};
    g_maxTextureSize[0] = caps.maxTextureWidth;
    g_maxTextureSize[1] = caps.maxTextureHeight;
    if (PixelShaderLevel(caps.pixelShaderVersion) >= 20) return 0;
    ShowMessageBoxF("環境チェック",
                    "ビデオカードにピクセルシェーダ 2.0以降 が実装されていません。\r\n"
                    "ビデオカードが推奨スペック(※DirectX9.0 に対応したAGP/PCI-E接続ビデオカード、もしくはチップセット)を\r\n"
                    "満たしていない可能性があります。\r\n\r\n"
                    "[velmorin.exe]を起動して頂き、ゲーム画面の描画方法の項目を【 CPU(バイリニア) 】にセットして\r\n"
                    "起動し直していただければ動作いたします。");
    return 1;
}

int SetupRenderStates()
{
    const GpuDriver& gpu = Gpu();
    GpuHandle device = g_d3dDevice;
    if (g_useGpu) gpu.setVertexFormat(device, g_gpuQualityLevel == 3 ? 0x844 : g_gpuQualityLevel == 2 ? 0x444 : 0x144);
    // The screen and the tiles are flat quads at depth 0, so culling, depth and lighting are off.
    // Blending stays on; ApplyMode sets its factors for each tile.
    gpu.setRenderState(device, GPU_RS_CULL_MODE, GPU_CULL_NONE);
    gpu.setRenderState(device, GPU_RS_DEPTH_TEST, 0);
    gpu.setRenderState(device, GPU_RS_DEPTH_WRITE, 0);
    gpu.setRenderState(device, GPU_RS_DEPTH_FUNC, GPU_COMPARE_NEVER);
    gpu.setRenderState(device, GPU_RS_LIGHTING, 0);
    gpu.setRenderState(device, GPU_RS_ALPHA_BLEND, 1);
    gpu.setRenderState(device, GPU_RS_DITHER, 0);
    for (int32_t stage = 0; stage < 3; stage++) {
        SetSampler(stage, GPU_SAMP_MAG_FILTER, SamplerFilter(g_gpuMagFilter, false));
        SetSampler(stage, GPU_SAMP_MIN_FILTER, SamplerFilter(g_gpuMinFilter, false));
        SetSampler(stage, GPU_SAMP_MIP_FILTER, SamplerFilter(g_gpuMipFilter, true));
    }
    // Overwrites the handle without releasing it, so it must be 0 on entry, as ReleaseDirect3D
    // leaves it.
    g_backBufferSurface = gpu.backBuffer(device, 0);
    // Clamping keeps a linear filter at a tile's edge from mixing in texels of the opposite edge.
    for (int32_t stage = 0; stage < 2; stage++) {
        SetSampler(stage, GPU_SAMP_ADDRESS_U, GPU_ADDRESS_CLAMP);
        SetSampler(stage, GPU_SAMP_ADDRESS_V, GPU_ADDRESS_CLAMP);
    }
    return 0;
}

int CreateScreenEffect()
{
    // Other levels count as success with no effect made; DrawScreenTexture then draws the quad
    // without one.
    if (g_gpuQualityLevel != 3 && g_gpuQualityLevel != 2) return 0;
    const EffectBinary& binary = g_screenEffectBinaries[g_gpuQualityLevel == 3 ? 0 : 1];
    g_screenEffect = Gpu().createEffect(g_d3dDevice, binary.data, binary.size, GPU_EFFECT_SKIP_VALIDATION);
    if (g_screenEffect) return 0;
    ShowMessageBoxF("", "[エラー] Shader Init Error.");
    return -1;
}

namespace {

// A 1 x 1 texture of one colour (B, G, R, A bytes); 0 when it cannot be made.
GpuHandle MakeSolidTexture(uint32_t colour)
{
    const GpuDriver& gpu = Gpu();
    GpuHandle texture = gpu.createTexture(g_d3dDevice, 1, 1, 1, 0, g_textureFormat, GPU_POOL_DEFAULT);
    GpuHandle level = texture ? gpu.textureLevel(texture, 0) : 0;
    // A default-pool texture is not written directly: the pixel goes into this system-memory
    // surface, and updateSurface copies it to level 0.
    GpuHandle surface = level ? gpu.createSurface(g_d3dDevice, 1, 1, g_surfaceFormat, GPU_POOL_SYSTEM_MEMORY) : 0;
    GpuLockedRect locked;
    bool ok = surface && gpu.lockSurface(surface, &locked) == 0;
    if (ok) {
        // The low byte goes first: 0xFF000000 is stored as 0, 0, 0, 255, opaque black.
        for (int i = 0; i < 4; i++) locked.bits[i] = uint8_t(colour >> (8 * i));
        ok = gpu.unlockSurface(surface) == 0 && gpu.updateSurface(g_d3dDevice, surface, level) == 0;
    }
    if (surface) gpu.release(surface);
    if (level) gpu.release(level);
    // The surface and the level are released on every path; the texture survives only if each step
    // worked.
    if (!ok && texture) {
        gpu.release(texture);
        texture = 0;
    }
    return texture;
}

// What the capture and the tile blend modes read: the read-back surface of window 0's game size and
// the two auxiliary textures. Without them the capture leaves its layer unchanged.
void CreateCaptureResources()
{
    if (WindowRecord* main = g_windowRecords[0])
        if (main->width > 0 && main->height > 0)
            g_captureSurface = Gpu().createRenderTarget(g_d3dDevice, main->width, main->height, g_surfaceFormat);
    // The order matches the aux index in kTileModes: mode 3 takes slot 0, mode 5 slot 1. A texture
    // that cannot be made leaves 0 in its slot and does not fail InitDirect3D.
    g_auxTextures[0] = MakeSolidTexture(0xFFFFFFFFu);
    g_auxTextures[1] = MakeSolidTexture(0xFF000000u);
}

}  // namespace

int InitDirect3D()
{
    if (CreateD3DDevice() != 0) return 1;
    if (CheckDeviceCaps() != 0) return 1;
    SetupRenderStates();
    g_screenVertexDecl = Gpu().createVertexLayout(g_d3dDevice, g_screenVertexElements);
    if (!g_screenVertexDecl) {
        ShowMessageBoxF("", "CreateVertexDeclaration エラー.");
        return 1;
    }
    // Neither the screen quad nor the tile drawing sets a layout, and both pass ScreenVertex data,
    // so this setting must stay in force as long as the device.
    Gpu().setVertexLayout(g_d3dDevice, g_screenVertexDecl);
    if (CreateScreenEffect() != 0) return 1;
    CreateCaptureResources();
    return 0;
}

int RecreateDirect3D()
{
    // After a success PresentFrameGpu sets g_recreateScreenTexture, which makes this texture again
    // on the new device.
    Release(g_screenTexture);
    Release(g_backBufferSurface);
    ReleaseDirect3D();
    if (InitDirect3D() == 0) return 0;
    // InitDirect3D may have stopped halfway. This clears what it made and leaves g_d3dDevice 0, so
    // later GPU presents return at once.
    ReleaseDirect3D();
    SwitchToProcessorDrawing();
    ShowMessageBoxF("", "GPU描画が出来ませんでした。CPU描画に移行します。");
    return -1;
}

int ReleaseTilePixelShaders()
{
    for (GpuHandle& shader : g_tilePixelShaders) Release(shader);
    return 0;
}

int ReleaseVertexResources()
{
    Release(g_screenEffect);
    Release(g_screenVertexDecl);
    return 0;
}

int ReleaseDirect3D()
{
    ReleaseTilePixelShaders();
    ReleaseVertexResources();
    Release(g_backBufferSurface);
    Release(g_screenUploadSurface);
    Release(g_captureSurface);
    for (GpuHandle& texture : g_auxTextures) Release(texture);
    // The device goes after the objects made from it, and the context that created it goes last.
    Release(g_d3dDevice);
    Release(g_direct3D);
    return 0;
}
