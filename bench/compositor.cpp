// Composition of whole frames: a 1280 x 720 frame of 10 full-window layers (opaque, alpha, masked, and
// one of each blend family) and a 1920 x 1080 frame of 8, each recomposed whole with two render workers
// and with one, against the same frame built by memcpy of every layer's rows (the bandwidth bound); and
// the plain alpha span against memcpy of the same bytes. The ratios are printed after the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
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

// The settings that BuildScene copies into one layer's record. An opacity of 256 is full, and
// `masked` attaches the scene's shared mask image.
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
// Eight layers, again with an opaque normal one at the bottom that covers the whole canvas.
const LayerPlan kPlans1080[] = {
    {BLEND_NORMAL, 0, 256, false}, {BLEND_NORMAL, 1, 256, false}, {BLEND_NORMAL, 0, 256, true},
    {BLEND_ADD, 1, 256, false},    {BLEND_MULTIPLY, 0, 256, false}, {BLEND_SCREEN, 1, 256, false},
    {BLEND_HARD_LIGHT, 0, 256, false}, {BLEND_EXCLUSION, 1, 128, false},
};

// Fills the layer with random pixels, alpha byte included, one draw per pixel. The same seed gives
// the same picture, so runs are comparable. The pixels must already be allocated for the record's
// width and height.
void Paint(LayerRecord* r, uint32_t seed)
{
    std::mt19937 rng(seed);
    size_t bytes = size_t(r->width) * size_t(r->height) * 4;
    for (size_t i = 0; i < bytes; i += 4) {
        uint32_t v = rng();
        std::memcpy(r->pixels.get() + i, &v, 4);
    }
}

// The path decides where the node goes: "hd/l0" lands in the group "hd", while "hdmask" sits
// directly under the layer root. The priority also picks the seed, so layers 0 and 1 are painted
// from seeds 1 and 2 and differ.
ObjectNode* AddImage(const std::string& path, int32_t width, int32_t height, int64_t priority)
{
    ObjectNode* node = CreateNode(g_treeRoots[TREE_LAYERS], path.c_str(), priority, 0);
    LayerRecord* r = CreateLayerRecord(node);
    r->width = width;
    r->height = height;
    AllocLayerPixels(r->pixels, width, height, path.c_str());
    Paint(r, uint32_t(priority + 1));
    return node;
}

// Points at the group node and at the records of its image layers, bottom first as in the plan.
// The mask is not in `layers`, so the memcpy baseline does not copy it.
struct Scene {
    ObjectNode* group = nullptr;
    std::vector<LayerRecord*> layers;
};

Scene BuildScene(const std::string& name, int32_t width, int32_t height, const LayerPlan* plans, size_t count)
{
    Scene scene;
    // The group comes first because the layer paths below name it as their parent.
    CreateGroupLayer(name.c_str(), width, height, 0);
    scene.group = FindNodeByPath(g_treeRoots[TREE_LAYERS], name.c_str(), 1);
    ObjectNode* mask = AddImage(name + "mask", width, height, 99);  // outside the group: never drawn
    for (size_t i = 0; i < count; i++) {
        ObjectNode* node = AddImage(name + "/l" + std::to_string(i), width, height, int64_t(i));
        LayerRecord* r = static_cast<LayerRecord*>(node->payload);
        r->blendMode = plans[i].mode;
        r->hasAlpha = plans[i].alpha;
        r->opacity = plans[i].opacity;
        if (plans[i].masked) {
            // The mask is attached by name, not by pointer, so its node has to exist before this
            // loop.
            std::snprintf(r->maskName.get(), LAYER_TEXT_BYTES, ":%s", mask->name);
            // Half progress with a soft edge, so the masked layers need real blending and not just
            // a copy or a skip.
            r->maskProgress = 128;
            r->maskVague = 64;
        }
        scene.layers.push_back(r);
    }
    return scene;
}

// Holds the engine state that the benchmarks share. The constructor builds both scenes before it
// starts the threads, so no worker runs while the tree is still changing; the destructor stops the
// threads before the scenes go.
struct World {
    Scene hd, fullHd;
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
        g_workerThreadCount = MAX_RENDER_WORKERS;
        // Each worker is marked done before its thread starts, since no job is pending yet.
        for (int i = 0; i < MAX_RENDER_WORKERS; i++) EventSet(g_workerDoneEvent[i]);
        for (int i = 0; i < MAX_RENDER_WORKERS; i++) {
            // Written before the thread starts, because the thread receives this job record as its
            // argument.
            g_renderJobs[i].workerIndex = i;
            ThreadStart(g_workerThreads[i], RenderWorkerThreadMain, &g_renderJobs[i]);
        }
    }
    ~World()
    {
        // The stop flag must be set before the start events wake the workers. A worker woken first
        // could miss it and go back to waiting, and the join below would then never return.
        g_renderWorkerStop = 1;
        for (int i = 0; i < MAX_RENDER_WORKERS; i++) EventSet(g_workerStartEvent[i]);
        for (int i = 0; i < MAX_RENDER_WORKERS; i++) ThreadJoin(g_workerThreads[i]);
    }
};

// Created on the first call and destroyed at program exit, which is when the workers are joined.
World& TheWorld()
{
    static World world;
    return world;
}

Scene& SceneOf(int which) { return which == 0 ? TheWorld().hd : TheWorld().fullHd; }

// The whole canvas recomposed, as after a full-window change.
void BM_Compose(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    // Both threads exist in every run; this count sets how many the composition uses.
    g_workerThreadCount = int8_t(state.range(1));
    LayerRecord* g = static_cast<LayerRecord*>(scene.group->payload);
    for (auto _ : state) {
        // The right and bottom edges are inclusive: 1279 and 719 for the 1280 x 720 frame. Set
        // again in every round, so each one recomposes the whole canvas whatever the last one left
        // in the record.
        g->dirtyRect = {0, 0, g->width - 1, g->height - 1};
        g->dirtyRectValid = 1;
        ComposeLayerChildren(scene.group, 0);
        benchmark::ClobberMemory();
    }
    // Counts the bytes of all layers, not of the canvas: 10 x 1280 x 720 x 4 = 36,864,000 a round
    // for the first frame. BM_MemcpyLayers uses the same formula, so the two rates compare
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.layers.size()) * g->width * g->height * 4);
}

// Every layer's rows copied into the canvas: what the frame costs in memory traffic alone.
void BM_MemcpyLayers(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    LayerRecord* g = static_cast<LayerRecord*>(scene.group->payload);
    // One row length serves canvas and layers, since BuildScene gives them the same size.
    size_t row = size_t(g->width) * 4;
    for (auto _ : state) {
        for (const LayerRecord* layer : scene.layers)
            for (int32_t y = 0; y < g->height; y++)
                std::memcpy(g->pixels.get() + size_t(y) * row, layer->pixels.get() + size_t(y) * row, row);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.layers.size()) * g->width * g->height * 4);
}

// The plain alpha span (normal mode, alpha, full opacity) over the 1280 x 720 frame, row by row.
void BM_AlphaSpan(benchmark::State& state)
{
    Scene& scene = SceneOf(0);
    LayerRecord* g = static_cast<LayerRecord*>(scene.group->payload);
    // The second entry of kPlans720: normal mode with alpha at opacity 256.
    const LayerRecord* src = scene.layers[1];
    size_t row = size_t(g->width) * 4;
    // The table is indexed by mode times two, plus one for the entry used here; the calls below
    // pass the matching full opacity, 256.
    BlendSpanFn span = g_blendSpansAlpha[BLEND_NORMAL * 2 + 1];
    for (auto _ : state) {
        // Runs on the calling thread without the workers. The canvas is not reset, so each round
        // blends onto the result of the one before.
        for (int32_t y = 0; y < g->height; y++)
            span(g->pixels.get() + size_t(y) * row, src->pixels.get() + size_t(y) * row, 256, row);
        benchmark::ClobberMemory();
    }
}

// Takes the same source layer, canvas and row length as BM_AlphaSpan, so only the work per byte
// differs.
void BM_AlphaSpanMemcpy(benchmark::State& state)
{
    Scene& scene = SceneOf(0);
    LayerRecord* g = static_cast<LayerRecord*>(scene.group->payload);
    const LayerRecord* src = scene.layers[1];
    size_t row = size_t(g->width) * 4;
    for (auto _ : state) {
        for (int32_t y = 0; y < g->height; y++)
            std::memcpy(g->pixels.get() + size_t(y) * row, src->pixels.get() + size_t(y) * row, row);
        benchmark::ClobberMemory();
    }
}

}  // namespace

// Arguments: the frame (0 = 1280 x 720, 10 layers; 1 = 1920 x 1080, 8 layers), the workers.
BENCHMARK(BM_Compose)->Args({0, 2})->Args({0, 1})->Args({1, 2})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time is measured because the CPU time of the main thread would leave out what the workers
// do. It also adds "/real_time" to the benchmark names.
BENCHMARK(BM_MemcpyLayers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AlphaSpan)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AlphaSpanMemcpy)->Unit(benchmark::kMicrosecond)->UseRealTime();

namespace {

// The names must match the registered ones exactly: function, frame, worker count if there is one,
// then "/real_time". "BM_Compose/0/2/real_time" is the 1280 x 720 frame with two workers.
void PrintFigures(RatioReporter& reporter)
{
    // A perfect split between the workers would give 0.5; 1.0 means that the second one gains
    // nothing.
    reporter.PrintRatio("1280x720, 10 layers: two workers / one worker", "BM_Compose/0/2/real_time", "BM_Compose/0/1/real_time");
    reporter.PrintRatio("1280x720, 10 layers: two workers / memcpy of the layers", "BM_Compose/0/2/real_time",
               "BM_MemcpyLayers/0/real_time");
    reporter.PrintRatio("1280x720, 10 layers: one worker / memcpy of the layers", "BM_Compose/0/1/real_time",
               "BM_MemcpyLayers/0/real_time");
    reporter.PrintRatio("1920x1080, 8 layers: two workers / one worker", "BM_Compose/1/2/real_time", "BM_Compose/1/1/real_time");
    reporter.PrintRatio("1920x1080, 8 layers: two workers / memcpy of the layers", "BM_Compose/1/2/real_time",
               "BM_MemcpyLayers/1/real_time");
    reporter.PrintRatio("1920x1080, 8 layers: one worker / memcpy of the layers", "BM_Compose/1/1/real_time",
               "BM_MemcpyLayers/1/real_time");
    reporter.PrintRatio("alpha span / memcpy (1280x720 frame)", "BM_AlphaSpan/real_time", "BM_AlphaSpanMemcpy/real_time");
}

}  // namespace

int main(int argc, char** argv)
{
    // Builds the scenes and starts the workers up front, so that this is not done inside the first
    // benchmark.
    TheWorld();
    return RunBenchmarks(argc, argv, PrintFigures);
}
