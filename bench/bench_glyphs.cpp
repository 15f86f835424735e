// Cost of one message-text character: DrawOutlinedGlyph of a 2-byte character at size 24 (the slot's font
// made once, so each call renders the glyph and blits it), smooth and mono, against the smooth blit alone;
// and that blit against a plain copy of the cell's rows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratio_reporter.h"
#include "core/object_tree.h"
#include "graphics/fonts.h"
#include "graphics/glyph_draw.h"
#include "graphics/layer.h"
#include "graphics/span_kernels.h"
#include "platform/fonts.h"
#include "tests/support/headless.h"

namespace {

// The cell is drawn at (8, 8) and is 24 pixels square, so it ends at row and column 31 and lies
// whole within the 256 x 64 layer.
constexpr int SIZE = 24, WIDTH = 256, HEIGHT = 64;

// The platform member is built before the constructor body runs, so the kernels, the font list and
// the tree node are set up on a running headless platform.
struct GlyphWorld {
    HeadlessPlatform platform;
    ObjectNode* node = nullptr;
    GlyphWorld()
    {
        FillSpanKernels(1);
        BuildFontList();
        node = AllocTreeNode("text", 0, 0);
        LayerRecord* r = CreateLayerRecord(node);
        AllocLayerPixels(r->pixels, WIDTH, HEIGHT, nullptr);
        // Clears all 256 x 64 x 4 = 65,536 bytes, so the first glyph is drawn over known pixels.
        std::memset(r->pixels.get(), 0, size_t(WIDTH) * HEIGHT * 4);
        r->width = WIDTH;
        r->height = HEIGHT;
    }
};

// Built on the first call and shared by the drawing benchmarks. Each one fetches the node before
// its timed loop, which keeps the setup out of the figures; later glyphs are drawn over earlier
// ones in the same layer.
GlyphWorld& World()
{
    static GlyphWorld world;
    return world;
}

void Draw(benchmark::State& state, int smooth)
{
    ObjectNode* node = World().node;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DrawOutlinedGlyph(SjisCharAt("永"), 0xFFFFFF, 0xFFFFFFFFu, SIZE, SIZE, 0, smooth, 0, 8, 8, 0, node));
}

void BM_DrawSmooth(benchmark::State& state) { Draw(state, 1); }
void BM_DrawMono(benchmark::State& state) { Draw(state, 0); }

void BM_BlitSmooth(benchmark::State& state)
{
    ObjectNode* node = World().node;
    // BlitGlyphSmooth is given no character, so it works on the glyph that this one untimed smooth
    // draw leaves behind. Without the draw, the result would depend on which benchmark ran before.
    DrawOutlinedGlyph(SjisCharAt("永"), 0xFFFFFF, 0xFFFFFFFFu, SIZE, SIZE, 0, 1, 0, 8, 8, 0, node);
    for (auto _ : state) BlitGlyphSmooth(0xFFFFFF, 0xFFFFFFFFu, SIZE, SIZE, 8, 8, 0, node);
}

void BM_CopyCellRows(benchmark::State& state)
{
    std::vector<uint8_t> source(size_t(WIDTH) * HEIGHT * 4, 7), target(source.size());
    for (auto _ : state) {
        // Each row copies 24 x 4 = 96 bytes, 2,304 for the cell. The target offset puts the block
        // at (8, 8) like the glyph: row 0 starts at 8 x 1,024 + 32 = 8,224, where 32 is 8 pixels
        // of 4 bytes.
        for (int row = 0; row < SIZE; row++)
            std::memcpy(target.data() + size_t(8 + row) * WIDTH * 4 + 32, source.data() + size_t(row) * WIDTH * 4,
                        SIZE * 4);
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as read, so the copies cannot be dropped as
        // dead stores.
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_DrawSmooth);
BENCHMARK(BM_DrawMono);
BENCHMARK(BM_BlitSmooth);
BENCHMARK(BM_CopyCellRows);

int main(int argc, char** argv)
{
    const int status = RunBenchmarks(argc, argv, [](RatioReporter& r) {
        std::printf("\nratios (measured in this run)\n");
        r.PrintRatio("DrawOutlinedGlyph smooth / BlitGlyphSmooth", "BM_DrawSmooth", "BM_BlitSmooth");
        r.PrintRatio("DrawOutlinedGlyph mono / BlitGlyphSmooth", "BM_DrawMono", "BM_BlitSmooth");
        r.PrintRatio("BlitGlyphSmooth / memcpy of the cell's rows", "BM_BlitSmooth", "BM_CopyCellRows");
    });
    // The fonts are closed here because the static world, and the platform in it, is destroyed
    // only after main returns.
    FontsClose();
    return status;
}
