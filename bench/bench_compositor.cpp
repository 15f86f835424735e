// Composition of whole frames, each recomposed whole with two render workers and with one: the mixed
// scenes (a 1280 x 720 frame of 10 full-window layers: opaque, alpha, masked, one of each blend family;
// a 1920 x 1080 frame of 8 of them) against memcpy of every layer's rows (the bandwidth bound), and the
// alpha scene (8 full-size alpha layers at 1920 x 1080) against pixman composing the same layer bytes
// OVER the same canvas with one thread and with two; the sprite scene (8 alpha layers of sprite content at
// 1920 x 1080: opaque discs with soft edges on transparent ground) against pixman the same way. The plain
// alpha span over a 1920 x 1080 frame row by row runs against pixman's OVER of the same rows, on random
// bytes and on sprite content. The table rows are printed after the run.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "bench/ratio_reporter.h"
#include "bench/sprite_content.h"
#include "core/object_tree.h"
#include "shell/root_objects.h"
#include "graphics/span_kernels.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "graphics/blend_tables.h"
#include "graphics/compositor.h"
#include "graphics/layer.h"
#include "graphics/render_worker.h"
#include "platform/platform.h"

namespace {

struct LayerPlan {
    uint8_t mode;
    uint8_t alpha;
    int16_t opacity;
    bool masked;
};

// Normal opaque at the bottom (it covers the frame, so nothing below it is drawn), then alpha, masked
// and the families: additive, darkening, lightening, contrast, inversion.
const LayerPlan kPlans720[] = {
    {BLEND_NORMAL, 0, 256, false},   {BLEND_NORMAL, 1, 256, false},      {BLEND_NORMAL, 0, 256, true},
    {BLEND_NORMAL, 1, 200, true},    {BLEND_ADD, 0, 256, false},         {BLEND_MULTIPLY, 1, 256, false},
    {BLEND_SCREEN, 0, 180, false},   {BLEND_OVERLAY, 1, 256, false},     {BLEND_DIFFERENCE, 0, 256, false},
    {BLEND_SOFT_LIGHT, 0, 256, false},
};
const LayerPlan kPlans1080[] = {
    {BLEND_NORMAL, 0, 256, false}, {BLEND_NORMAL, 1, 256, false}, {BLEND_NORMAL, 0, 256, true},
    {BLEND_ADD, 1, 256, false},    {BLEND_MULTIPLY, 0, 256, false}, {BLEND_SCREEN, 1, 256, false},
    {BLEND_HARD_LIGHT, 0, 256, false}, {BLEND_EXCLUSION, 1, 128, false},
};
const LayerPlan kPlansAlpha[] = {
    {BLEND_NORMAL, 1, 256, false}, {BLEND_NORMAL, 1, 256, false}, {BLEND_NORMAL, 1, 256, false},
    {BLEND_NORMAL, 1, 256, false}, {BLEND_NORMAL, 1, 256, false}, {BLEND_NORMAL, 1, 256, false},
    {BLEND_NORMAL, 1, 256, false}, {BLEND_NORMAL, 1, 256, false},
};

void Paint(LayerRecord* r, uint32_t seed)
{
    std::mt19937 rng(seed);
    size_t bytes = size_t(r->width) * size_t(r->height) * 4;
    for (size_t i = 0; i < bytes; i += 4) {
        uint32_t v = rng();
        std::memcpy(r->pixels.get() + i, &v, 4);
    }
}

ObjectNode* AddImage(const std::string& path, int32_t width, int32_t height, int64_t priority, bool sprites)
{
    ObjectNode* node = CreateNode(g_treeRoots[TREE_LAYERS], path.c_str(), priority, 0);
    LayerRecord* r = CreateLayerRecord(node);
    r->width = width;
    r->height = height;
    AllocLayerPixels(r->pixels, width, height, path.c_str());
    if (sprites)
        PaintSprites(r->pixels.get(), width, height, uint32_t(priority + 1));
    else
        Paint(r, uint32_t(priority + 1));
    return node;
}

struct Scene {
    ObjectNode* group = nullptr;
    std::vector<LayerRecord*> layers;
};

Scene BuildScene(const std::string& name, int32_t width, int32_t height, const LayerPlan* plans, size_t count,
                 bool sprites = false)
{
    Scene scene;
    CreateGroupLayer(name.c_str(), width, height, 0);
    scene.group = FindNodeByPath(g_treeRoots[TREE_LAYERS], name.c_str(), 1);
    ObjectNode* mask = AddImage(name + "mask", width, height, 99, false);  // outside the group: never drawn
    for (size_t i = 0; i < count; i++) {
        ObjectNode* node = AddImage(name + "/l" + std::to_string(i), width, height, int64_t(i), sprites);
        LayerRecord* r = static_cast<LayerRecord*>(node->payload);
        r->blendMode = plans[i].mode;
        r->hasAlpha = plans[i].alpha;
        r->opacity = plans[i].opacity;
        if (plans[i].masked) {
            std::snprintf(r->maskName.get(), LAYER_TEXT_BYTES, ":%s", mask->name);
            r->maskProgress = 128;
            r->maskVague = 64;
        }
        scene.layers.push_back(r);
    }
    return scene;
}

struct World {
    Scene hd, fullHd, alpha, sprite;
    World()
    {
        PlatformInitWith(PLATFORM_HEADLESS);
        SelectSpanKernels();
        InitEngineTables();
        AllocWindowRecords();
        g_windowRecords[0]->width = 64;
        g_windowRecords[0]->height = 48;
        CreateRootObjects();
        hd = BuildScene("hd", 1280, 720, kPlans720, std::size(kPlans720));
        fullHd = BuildScene("fhd", 1920, 1080, kPlans1080, std::size(kPlans1080));
        alpha = BuildScene("alpha", 1920, 1080, kPlansAlpha, std::size(kPlansAlpha));
        sprite = BuildScene("sprite", 1920, 1080, kPlansAlpha, std::size(kPlansAlpha), true);
        g_workerThreadCount = MAX_RENDER_WORKERS;
        for (int i = 0; i < MAX_RENDER_WORKERS; i++) EventSet(g_workerDoneEvent[i]);
        for (int i = 0; i < MAX_RENDER_WORKERS; i++) {
            g_renderJobs[i].workerIndex = i;
            ThreadStart(g_workerThreads[i], RenderWorkerThreadMain, &g_renderJobs[i]);
        }
    }
    ~World()
    {
        g_renderWorkerStop = 1;
        for (int i = 0; i < MAX_RENDER_WORKERS; i++) EventSet(g_workerStartEvent[i]);
        for (int i = 0; i < MAX_RENDER_WORKERS; i++) ThreadJoin(g_workerThreads[i]);
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

// 0: the mixed 1280 x 720 scene; 1: the mixed 1920 x 1080 scene; 2: the alpha scene; 3: the sprite scene.
Scene& SceneOf(int which)
{
    World& w = TheWorld();
    return which == 0 ? w.hd : which == 1 ? w.fullHd : which == 2 ? w.alpha : w.sprite;
}

// A pixman image over a layer's own pixels: B, G, R, A bytes are a8r8g8b8 words on this machine.
pixman_image_t* PixmanImageOf(const LayerRecord* r)
{
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, r->width, r->height,
                                    reinterpret_cast<uint32_t*>(r->pixels.get()), r->width * 4);
}

// An alpha scene composed by pixman: the canvas cleared, then every layer OVER it, each of `threads`
// threads taking its band of rows (the first half and the rest, as the render workers split them).
struct PixmanScene {
    pixman_image_t* canvas = nullptr;
    std::vector<pixman_image_t*> layers;
    int32_t width = 0, height = 0;
    std::binary_semaphore start{0}, done{0};
    std::atomic<bool> stop{false};
    std::thread helper;

    void Band(int32_t top, int32_t rows)
    {
        uint32_t* bits = pixman_image_get_data(canvas);
        std::memset(bits + size_t(top) * size_t(width), 0, size_t(rows) * size_t(width) * 4);
        for (pixman_image_t* layer : layers)
            pixman_image_composite32(PIXMAN_OP_OVER, layer, nullptr, canvas, 0, top, 0, 0, 0, top, width, rows);
    }

    explicit PixmanScene(const Scene& scene)
    {
        const LayerRecord* g = static_cast<LayerRecord*>(scene.group->payload);
        width = g->width;
        height = g->height;
        canvas = PixmanImageOf(g);
        for (const LayerRecord* r : scene.layers) layers.push_back(PixmanImageOf(r));
        helper = std::thread([this] {
            for (;;) {
                start.acquire();
                if (stop) return;
                Band(height / 2, height - height / 2);
                done.release();
            }
        });
    }
    ~PixmanScene()
    {
        stop = true;
        start.release();
        helper.join();
        for (pixman_image_t* layer : layers) pixman_image_unref(layer);
        pixman_image_unref(canvas);
    }

    void Compose(int threads)
    {
        if (threads == 1) {
            Band(0, height);
            return;
        }
        start.release();
        Band(0, height / 2);
        done.acquire();
    }
};

// The alpha scene (2) or the sprite scene (3) for pixman.
PixmanScene& ThePixmanScene(int which)
{
    static PixmanScene alpha(SceneOf(2)), sprite(SceneOf(3));
    return which == 2 ? alpha : sprite;
}

// The whole canvas recomposed, as after a full-window change.
void BM_Compose(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    g_workerThreadCount = int8_t(state.range(1));
    LayerRecord* g = static_cast<LayerRecord*>(scene.group->payload);
    for (auto _ : state) {
        g->dirtyRect = {0, 0, g->width - 1, g->height - 1};
        g->dirtyRectValid = 1;
        ComposeLayerChildren(scene.group, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.layers.size()) * g->width * g->height * 4);
}

// Two rows of the alpha scene recomposed: what the hand-off of each layer's job to the workers costs
// (every job posted, however small), or, with argument 0, the same rows drawn on this thread as the
// compositor draws so small a change.
void BM_ComposeOneRow(benchmark::State& state)
{
    Scene& scene = SceneOf(2);
    const int workers = int(state.range(0));
    g_workerThreadCount = int8_t(std::max(workers, 1));
    g_composeHandOffPixels = workers == 0 ? COMPOSE_HAND_OFF_PIXELS : 0;
    LayerRecord* g = static_cast<LayerRecord*>(scene.group->payload);
    for (auto _ : state) {
        g->dirtyRect = {0, 540, g->width - 1, 541};
        g->dirtyRectValid = 1;
        ComposeLayerChildren(scene.group, 0);
        benchmark::ClobberMemory();
    }
    g_composeHandOffPixels = COMPOSE_HAND_OFF_PIXELS;
}

// Every layer's rows copied into the canvas: what the frame costs in memory traffic alone.
void BM_MemcpyLayers(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    LayerRecord* g = static_cast<LayerRecord*>(scene.group->payload);
    size_t row = size_t(g->width) * 4;
    for (auto _ : state) {
        for (const LayerRecord* layer : scene.layers)
            for (int32_t y = 0; y < g->height; y++)
                std::memcpy(g->pixels.get() + size_t(y) * row, layer->pixels.get() + size_t(y) * row, row);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.layers.size()) * g->width * g->height * 4);
}

// An alpha scene by pixman, with one thread or two.
void BM_PixmanCompose(benchmark::State& state)
{
    PixmanScene& scene = ThePixmanScene(int(state.range(0)));
    for (auto _ : state) {
        scene.Compose(int(state.range(1)));
        benchmark::ClobberMemory();
    }
}

// The plain alpha span (normal mode, alpha, full opacity) over the 1920 x 1080 frame, row by row, from a
// layer of the alpha scene (2) or of the sprite scene (3).
void BM_AlphaSpan(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    LayerRecord* g = static_cast<LayerRecord*>(scene.group->payload);
    const LayerRecord* src = scene.layers[1];
    size_t row = size_t(g->width) * 4;
    BlendSpanFn span = g_blendSpansAlpha[BLEND_NORMAL * 2 + 1];
    for (auto _ : state) {
        for (int32_t y = 0; y < g->height; y++)
            span(g->pixels.get() + size_t(y) * row, src->pixels.get() + size_t(y) * row, 256, row);
        benchmark::ClobberMemory();
    }
}

// pixman's OVER of the same layer onto the same frame, row by row.
void BM_AlphaSpanPixman(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    LayerRecord* g = static_cast<LayerRecord*>(scene.group->payload);
    pixman_image_t* canvas = PixmanImageOf(g);
    pixman_image_t* src = PixmanImageOf(scene.layers[1]);
    for (auto _ : state) {
        for (int32_t y = 0; y < g->height; y++)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, canvas, 0, y, 0, 0, 0, y, g->width, 1);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(canvas);
}

}  // namespace

// Arguments: the scene (0 = mixed 1280 x 720, 10 layers; 1 = mixed 1920 x 1080, 8 layers; 2 = 8 alpha
// layers at 1920 x 1080; 3 = 8 sprite layers at 1920 x 1080), the workers or threads.
BENCHMARK(BM_Compose)
    ->Args({0, 2})->Args({0, 1})->Args({1, 2})->Args({1, 1})->Args({2, 2})->Args({2, 1})->Args({3, 2})->Args({3, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ComposeOneRow)->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MemcpyLayers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanCompose)
    ->Args({2, 2})->Args({2, 1})->Args({3, 2})->Args({3, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_AlphaSpan)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaSpanPixman)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

namespace {

// The benchmark names of BM_Compose and BM_PixmanCompose with their arguments.
std::string Compose(int scene, int workers)
{
    return "BM_Compose/" + std::to_string(scene) + "/" + std::to_string(workers) + "/process_time/real_time";
}
std::string Pixman(int scene, int threads)
{
    return "BM_PixmanCompose/" + std::to_string(scene) + "/" + std::to_string(threads) + "/process_time/real_time";
}

void PrintFigures(RatioReporter& reporter)
{
    using R = RatioReporter;
    const struct {
        const char* measure;
        std::string engine, anchor;
        R::Clock clock;
        double scale;
        const char* unit;
        const char* goal;
    } rows[] = {
        {"8 alpha layers 1080p, 2 workers / pixman 2 threads", Compose(2, 2), Pixman(2, 2), R::WALL, 1e3, "ms", "<= 1.00"},
        {"8 alpha layers 1080p, 1 worker / pixman 1 thread", Compose(2, 1), Pixman(2, 1), R::WALL, 1e3, "ms", "<= 1.00"},
        {"8 alpha layers 1080p, 2 workers / 1 worker", Compose(2, 2), Compose(2, 1), R::WALL, 1e3, "ms", "<= 0.55"},
        {"8 alpha layers 1080p, 2 workers / pixman 2 threads", Compose(2, 2), Pixman(2, 2), R::PROCESS_CPU, 1e3, "ms",
         "-"},
        {"8 alpha layers 1080p, 1 worker / pixman 1 thread", Compose(2, 1), Pixman(2, 1), R::PROCESS_CPU, 1e3, "ms", "-"},
        {"8 alpha layers 1080p, two rows: 2 workers / 1 worker (the hand-off)", "BM_ComposeOneRow/2/real_time",
         "BM_ComposeOneRow/1/real_time", R::WALL, 1e6, "us", "-"},
        {"8 alpha layers 1080p, two rows: drawn by the composing thread / posted to 2 workers",
         "BM_ComposeOneRow/0/real_time", "BM_ComposeOneRow/2/real_time", R::WALL, 1e6, "us", "-"},
        {"mixed 10 layers 720p, 2 workers / memcpy of the layers", Compose(0, 2), "BM_MemcpyLayers/0/real_time",
         R::WALL, 1e3, "ms", "-"},
        {"mixed 8 layers 1080p, 2 workers / memcpy of the layers", Compose(1, 2), "BM_MemcpyLayers/1/real_time",
         R::WALL, 1e3, "ms", "-"},
        {"mixed 8 layers 1080p, 2 workers / 1 worker", Compose(1, 2), Compose(1, 1), R::WALL, 1e3, "ms", "-"},
        {"8 sprite layers 1080p, 1 worker / pixman 1 thread", Compose(3, 1), Pixman(3, 1), R::WALL, 1e3, "ms",
         "<= 1.00"},
        {"8 sprite layers 1080p, 2 workers / pixman 2 threads", Compose(3, 2), Pixman(3, 2), R::WALL, 1e3, "ms",
         "<= 1.00"},
        {"8 sprite layers 1080p, 2 workers / 1 worker", Compose(3, 2), Compose(3, 1), R::WALL, 1e3, "ms", "<= 0.55"},
        {"alpha span 1080p / pixman OVER a8r8g8b8", "BM_AlphaSpan/2", "BM_AlphaSpanPixman/2", R::CPU,
         1e9 / (1920.0 * 1080.0), "ns/px", "<= 1.00"},
        {"alpha span 1080p on sprite content / pixman OVER a8r8g8b8", "BM_AlphaSpan/3", "BM_AlphaSpanPixman/3", R::CPU,
         1e9 / (1920.0 * 1080.0), "ns/px", "<= 1.00"},
    };
    for (const auto& r : rows) reporter.Row(r.measure, r.engine, r.anchor, r.clock, r.scale, r.unit, r.goal);
}

}  // namespace

int main(int argc, char** argv)
{
    TheWorld();
    return RunBenchmarks(argc, argv, PrintFigures);
}
