// The plain alpha span (normal mode, child with alpha, full opacity) over a 1280 x 720 frame, against
// memcpy of the same bytes: the ratio of their times is printed as "alpha span / memcpy".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/ratio_reporter.h"
#include "graphics/span_kernels.h"
#include "graphics/blend_tables.h"

namespace {

// A row is 1280 * 4 = 5120 bytes and the frame 3,686,400, a multiple of 8, so the 64-bit words of
// Frame hold it exactly.
constexpr size_t kWidth = 1280, kHeight = 720, kRowBytes = kWidth * 4, kBytes = kRowBytes * kHeight;

struct Frame {
    std::vector<uint64_t> src = std::vector<uint64_t>(kBytes / 8), dst = std::vector<uint64_t>(kBytes / 8);
    // The fixed seed gives the same pixels in every run, so runs can be compared.
    Frame()
    {
        std::mt19937_64 rng(7);
        for (auto& w : src) w = rng();
        for (auto& w : dst) w = rng();
    }
    uint8_t* Dst() { return reinterpret_cast<uint8_t*>(dst.data()); }
    const uint8_t* Src() const { return reinterpret_cast<const uint8_t*>(src.data()); }
};

// Built on the first call, before the timed loops, and used by both benchmarks; what one leaves in
// dst is where the next starts.
Frame& SharedFrame()
{
    static Frame frame;
    return frame;
}

// The library may call a benchmark function several times while it settles the iteration count;
// the flag keeps the set-up to once.
void SetUpTables()
{
    static bool ready = false;
    if (ready) return;
    SelectSpanKernels();
    BuildMulDivTables();
    InitBlendTables();
    ready = true;
}

// Row by row, as the compositor calls it.
void BM_AlphaSpan(benchmark::State& state)
{
    SetUpTables();
    Frame& f = SharedFrame();
    // Two entries per mode, the odd one for a child with alpha; fetched once so that the lookup is
    // not timed.
    BlendSpanFn span = g_blendSpansAlpha[BLEND_NORMAL * 2 + 1];
    for (auto _ : state) {
        // dst is not restored between passes, so each pass blends over the last one's result.
        for (size_t y = 0; y < kHeight; ++y) span(f.Dst() + y * kRowBytes, f.Src() + y * kRowBytes, 256, kRowBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_MemcpyBaseline(benchmark::State& state)
{
    Frame& f = SharedFrame();
    for (auto _ : state) {
        // Copied by rows, not in one call, to match the span's loop.
        for (size_t y = 0; y < kHeight; ++y) std::memcpy(f.Dst() + y * kRowBytes, f.Src() + y * kRowBytes, kRowBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

}  // namespace

BENCHMARK(BM_AlphaSpan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMicrosecond);

namespace {

void PrintFigures(RatioReporter& reporter)
{
    const double span = reporter.seconds["BM_AlphaSpan"], copy = reporter.seconds["BM_MemcpyBaseline"];
    // Without both times there is no ratio to print, as when a filter leaves one benchmark out.
    if (span > 0 && copy > 0) std::printf("alpha span / memcpy (1280x720 frame): %.2f\n", span / copy);
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
