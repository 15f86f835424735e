// The GPU path on the headless OpenGL device against the processor path, in the same run: a 1920 x 1080
// frame presented 1:1 (upload, the quad through the level 3 and the level 2 effect, the present read
// back into the window, until done) against the processor's 1:1 present; and a 1280 x 720 game shown
// at 1920 x 1080 at level 3 against the processor's bilinear scaling on two render workers. The rows of
// the benchmark table (GPU time / processor time, wall clock: the device works on a thread of its own)
// follow the renderer's name; there is no figure to reach.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_workers.h"
#include "bench/ratio_reporter.h"
#include "core/config.h"
#include "core/object_tree.h"
#include "core/window_record.h"
#include "graphics/display_state.h"
#include "graphics/gpu_screen.h"
#include "graphics/layer.h"
#include "graphics/presentation.h"
#include "graphics/scale_images.h"
#include "graphics/span_kernels.h"
#include "platform/window.h"
#include "tests/support/headless.h"

namespace {

// Window 0 of a game of w x h on a display of dw x dh, its root layer holding a pattern; the GPU device
// made at `level` (0: processor drawing).
struct Scene {
    HeadlessPlatform platform;
    WindowRecord record;
    ObjectNode node;
    LayerRecord layer;

    void Open(int w, int h, int dw, int dh, int level)
    {
        ReleaseDirect3D();
        if (g_screenTexture) Gpu().release(g_screenTexture);
        g_screenTexture = 0;
        g_recreateScreenTexture = 1;
        g_deviceCapsPending = 1;
        SelectSpanKernels();
        node.payload = &layer;
        record.number = 0;
        record.width = w;
        record.height = h;
        record.visible = 1;
        record.rootLayer = &node;
        record.hwnd = WindowCreate({"bench", 0, 0, dw, dh, 0});
        g_windowRecords[0] = &record;
        layer.width = w;
        layer.height = h;
        layer.visible = 1;
        layer.pixels.reset(static_cast<uint8_t*>(std::calloc(size_t(PixelBufferBytes(w, h)), 1)));
        for (size_t i = 0; i < size_t(w) * h * 4; i++) layer.pixels[i] = uint8_t(i * 7 + i / 4096);
        layer.updateRect = {0, 0, w - 1, h - 1};
        HeadlessSetDesktop(dw, dh, 32);
        g_displaySize[0] = dw;
        g_displaySize[1] = dh;
        bool scaled = dw != w || dh != h;
        g_fullScreen = scaled;
        g_fitKind = 3;
        g_aspectMode = 1;
        g_scaledSize[0] = scaled ? dw : w;
        g_scaledSize[1] = scaled ? dh : h;
        ReallocScreenBuffer(g_scaledSize[0], g_scaledSize[1]);
        g_screenTextureSize[0] = w <= 1024 ? 1024 : 2048;
        g_screenTextureSize[1] = h <= 1024 ? 1024 : 2048;
        g_textureFormat = GPU_FORMAT_A8R8G8B8;
        g_useGpu = level > 0;
        g_gpuQualityLevel = level;
        g_bilinearScaling = 1;
        g_gpuMagFilter = g_gpuMinFilter = 1;
        if (level > 0 && InitDirect3D() != 0) std::fprintf(stderr, "no OpenGL device\n");
    }
};

Scene& TheScene()
{
    static Scene* scene = [] {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        return new Scene;
    }();
    return *scene;
}

void BM_Processor1to1(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Open(1920, 1080, 1920, 1080, 0);
    for (auto _ : state) PresentRootLayer(&s.record, &s.layer);
}

void BM_Gpu1to1(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Open(1920, 1080, 1920, 1080, int(state.range(0)));
    for (auto _ : state)
        if (PresentFrameGpu(s.layer.pixels.get(), 1920, 1080) != 0) state.SkipWithError("the GPU present failed");
}

void BM_ProcessorBilinear(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Open(1280, 720, 1920, 1080, 0);
    UseWorkers(2);
    for (auto _ : state) PresentRootLayer(&s.record, &s.layer);
}

void BM_GpuScaled(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Open(1280, 720, 1920, 1080, 3);
    for (auto _ : state)
        if (PresentFrameGpu(s.layer.pixels.get(), 1280, 720) != 0) state.SkipWithError("the GPU present failed");
}

}  // namespace

BENCHMARK(BM_Processor1to1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gpu1to1)->Arg(3)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessorBilinear)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GpuScaled)->UseRealTime()->Unit(benchmark::kMillisecond);

namespace {

void PrintFigures(RatioReporter& reporter)
{
    StopWorkers();
    std::printf("renderer: %s\n", GpuRendererName());
    reporter.Row("GPU present 1920x1080 1:1, level 3 / processor 1:1 present", "BM_Gpu1to1/3/real_time",
                 "BM_Processor1to1/real_time", RatioReporter::WALL, 1e3, "ms", "-");
    reporter.Row("GPU present 1920x1080 1:1, level 2 / processor 1:1 present", "BM_Gpu1to1/2/real_time",
                 "BM_Processor1to1/real_time", RatioReporter::WALL, 1e3, "ms", "-");
    reporter.Row("GPU present 1280x720 at 1920x1080, level 3 / processor bilinear on 2 workers",
                 "BM_GpuScaled/real_time", "BM_ProcessorBilinear/real_time", RatioReporter::WALL, 1e3, "ms", "-");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
