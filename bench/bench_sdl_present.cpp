// The 1:1 present of a 1920 x 1080 frame on the sdl backend under an Xvfb display of its own, with SDL's
// software renderer (SDL_RENDER_DRIVER=software, SDL_FRAMEBUFFER_ACCELERATION=0): the engine's
// PresentRootLayer of window 0's root layer with the whole frame changed, shown at once as the main thread
// shows it, against what a plain SDL program does with the same frame (update a streaming texture, clear,
// copy, present) in a window of its own in the same process; the window not measured is hidden, so that
// neither covers the other. A partial change (a 240-row band) is printed beside it for information. Without Xvfb or SDL's x11 driver it prints a note and no row.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/ratio_reporter.h"
#include "core/object_tree.h"
#include "core/window_record.h"
#include "graphics/display_state.h"
#include "graphics/layer.h"
#include "graphics/presentation.h"
#include "graphics/span_kernels.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "tests/support/xvfb_display.h"

namespace {

constexpr int WIDTH = 1920, HEIGHT = 1080, BAND_ROWS = 240;

// Window 0 with a root layer of the frame's size holding random bytes, in window mode at that size.
struct EngineWindow {
    WindowRecord record;
    ObjectNode node;
    LayerRecord layer;

    bool Open()
    {
        record.number = 0;
        record.width = WIDTH;
        record.height = HEIGHT;
        record.visible = 1;
        record.rootLayer = &node;
        node.payload = &layer;
        record.hwnd = WindowCreate({"engine", 0, 0, WIDTH, HEIGHT, WINDOW_VISIBLE});
        if (record.hwnd <= 0) return false;
        g_windowRecords[0] = &record;
        layer.width = WIDTH;
        layer.height = HEIGHT;
        layer.visible = 1;
        layer.changed = 1;
        AllocLayerPixels(layer.pixels, WIDTH, HEIGHT, "root");
        std::mt19937 rng(1080);
        for (size_t i = 0; i < size_t(WIDTH) * HEIGHT * 4; i += 4) {
            uint32_t v = rng();
            std::memcpy(layer.pixels.get() + i, &v, 4);
        }
        g_displaySize[0] = g_scaledSize[0] = WIDTH;
        g_displaySize[1] = g_scaledSize[1] = HEIGHT;
        return ReallocScreenBuffer(WIDTH, HEIGHT) == 0;
    }
};

EngineWindow* g_engine = nullptr;

// The plain SDL program's window, renderer and streaming texture, and the same frame without alpha.
struct AnchorWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint8_t> frame;

    bool Open(const uint8_t* pixels)
    {
        window = SDL_CreateWindow("anchor", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_SHOWN);
        if (!window) return false;
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) return false;
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, WIDTH, HEIGHT);
        frame.assign(pixels, pixels + size_t(WIDTH) * HEIGHT * 4);
        return texture != nullptr;
    }
    void Present()
    {
        SDL_UpdateTexture(texture, nullptr, frame.data(), WIDTH * 4);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_Rect dst{0, 0, WIDTH, HEIGHT};
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
        SDL_RenderPresent(renderer);
    }
    ~AnchorWindow()
    {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

AnchorWindow* g_anchor = nullptr;

// The engine's present of the whole frame, or of a band of rows moving down the frame.
void BM_EnginePresent(benchmark::State& state)
{
    LayerRecord& layer = g_engine->layer;
    const bool band = state.range(0) != 0;
    int64_t top = 0;
    SDL_HideWindow(g_anchor->window);
    WindowShow(g_engine->record.hwnd, true);
    PresentRootLayer(&g_engine->record, &layer);  // the window holds the frame from here on
    for (auto _ : state) {
        if (band) {
            top = (top + BAND_ROWS) % (HEIGHT - BAND_ROWS);
            layer.updateRect = {0, top, WIDTH - 1, top + BAND_ROWS - 1};
        } else {
            layer.updateRect = {0, 0, WIDTH - 1, HEIGHT - 1};
        }
        PresentRootLayer(&g_engine->record, &layer);
    }
}

void BM_AnchorPresent(benchmark::State& state)
{
    WindowShow(g_engine->record.hwnd, false);
    SDL_ShowWindow(g_anchor->window);
    for (auto _ : state) g_anchor->Present();
}

BENCHMARK(BM_EnginePresent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AnchorPresent)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void PrintFigures(RatioReporter& reporter)
{
    reporter.Row("1:1 present 1080p, whole frame / SDL texture update, copy, present (sdl under Xvfb, software)",
                 "BM_EnginePresent/0", "BM_AnchorPresent", RatioReporter::WALL, 1e3,
                 "ms", "<= 1.20");
    reporter.Row("1:1 present 1080p, whole frame / SDL texture update, copy, present (sdl under Xvfb, software)",
                 "BM_EnginePresent/0", "BM_AnchorPresent", RatioReporter::CPU, 1e3, "ms", "<= 1.20");
    reporter.Row("1:1 present 1080p, a 240-row band changed / the anchor's whole frame (sdl under Xvfb, software)",
                 "BM_EnginePresent/1", "BM_AnchorPresent", RatioReporter::WALL, 1e3,
                 "ms", "-");
}

}  // namespace

int main(int argc, char** argv)
{
    ScopedXvfb xvfb("1920x1080x24");
    if (!xvfb.ok) {
        std::printf("# no Xvfb display: no sdl present rows\n");
        return 0;
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    if (PlatformInitWith(PLATFORM_SDL) != 0) {
        std::printf("# SDL's x11 driver does not start on Xvfb: no sdl present rows\n");
        return 0;
    }
    SelectSpanKernels();
    int status = 1;
    {
        EngineWindow engine;
        AnchorWindow anchor;
        if (engine.Open() && anchor.Open(engine.layer.pixels.get())) {
            g_engine = &engine;
            g_anchor = &anchor;
            status = RunBenchmarks(argc, argv, PrintFigures);
        } else {
            std::printf("# the windows could not be made: %s\n", SDL_GetError());
        }
        WindowDestroy(engine.record.hwnd);
        g_windowRecords[0] = nullptr;
    }
    PlatformShutdown();
    return status;
}
