// Cost of the window shape and the drag map, neither on a hot path: the region of a 1920 x 1080 mask with
// a ragged edge (one run a row between black margins that change from row to row) against a loop that
// counts the same mask's pixels that are not opaque black, reading each once as the region does; and
// the drag map's copy that the frame takes for the main thread's hit test while the engine thread runs,
// against memcpy of the map's bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/ratio_reporter.h"
#include "core/object_tree.h"
#include "graphics/layer.h"
#include "shell/engine_window.h"
#include "shell/process_shell.h"
#include "shell/window_script.h"

namespace {

constexpr int WIDTH = 1920, HEIGHT = 1080;

// Opaque black margins of 0 to 299 pixels on either side of each row, a picture between them.
const ShapeBitmap& RaggedMask()
{
    static const ShapeBitmap mask = [] {
        ShapeBitmap m;
        m.width = WIDTH;
        m.height = HEIGHT;
        m.pixels.resize(size_t(WIDTH) * HEIGHT * 4);
        std::mt19937 rng(19201080);
        for (int y = 0; y < HEIGHT; y++) {
            const int left = int(rng() % 300), right = WIDTH - int(rng() % 300);
            uint8_t* row = m.pixels.data() + size_t(y) * WIDTH * 4;
            for (int x = 0; x < WIDTH; x++) {
                const bool inside = x >= left && x < right;
                row[x * 4] = inside ? uint8_t(rng() | 1) : 0;
                row[x * 4 + 1] = inside ? uint8_t(rng()) : 0;
                row[x * 4 + 2] = inside ? uint8_t(rng()) : 0;
                row[x * 4 + 3] = 255;
            }
        }
        return m;
    }();
    return mask;
}

void BM_RegionFromRaggedMask(benchmark::State& state)
{
    const ShapeBitmap& mask = RaggedMask();
    for (auto _ : state) {
        std::unique_ptr<WindowRegion> region = BuildRegionFromBitmap(mask);
        if (!region || region->rects.size() != size_t(HEIGHT)) state.SkipWithError("the region is not one run a row");
        benchmark::DoNotOptimize(region);
    }
}

void BM_CountNonBlackPixels(benchmark::State& state)
{
    const ShapeBitmap& mask = RaggedMask();
    for (auto _ : state) {
        size_t count = 0;
        const uint8_t* p = mask.pixels.data();
        for (size_t i = 0; i < size_t(WIDTH) * HEIGHT; i++, p += 4) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            count += v != 0xFF000000u;
        }
        benchmark::DoNotOptimize(count);
    }
}

// The drag map: a leaf layer of the window's size below the layer root.
struct DragMapFixture {
    ObjectNode root, node;
    LayerRecord layer;
    char name[4] = "map";
    DragMapFixture()
    {
        layer.width = WIDTH;
        layer.height = HEIGHT;
        AllocLayerPixels(layer.pixels, WIDTH, HEIGHT, "map");
        std::memset(layer.pixels.get(), 0x40, size_t(WIDTH) * HEIGHT * 4);
        node.name = name;
        node.nameLength = 3;
        node.parent = &root;
        node.payload = &layer;
    }
};

void BM_DragMapCopy(benchmark::State& state)
{
    static DragMapFixture map;
    g_engineThreadState = 0;  // the copy is taken while the engine thread runs
    SetDragMap(&map.node, &map.layer);
    for (auto _ : state) RefreshDragMapCopy();
    g_engineThreadState = -1;
}

void BM_MemcpyOfTheMap(benchmark::State& state)
{
    static DragMapFixture map;
    std::vector<uint8_t> copy(size_t(WIDTH) * HEIGHT * 4);
    for (auto _ : state) {
        std::memcpy(copy.data(), map.layer.pixels.get(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
}

}  // namespace

BENCHMARK(BM_RegionFromRaggedMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountNonBlackPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragMapCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyOfTheMap)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](RatioReporter& r) {
        r.Row("window shape: region of a 1920x1080 ragged mask vs counting its pixels", "BM_RegionFromRaggedMask",
              "BM_CountNonBlackPixels", RatioReporter::CPU, 1e3, "ms", "<= 2.00");
        r.Row("drag map: the frame's copy of a 1920x1080 map vs memcpy", "BM_DragMapCopy", "BM_MemcpyOfTheMap",
              RatioReporter::CPU, 1e3, "ms", "<= 1.20");
    });
}
