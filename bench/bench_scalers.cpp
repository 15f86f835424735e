// Scaling a 1280 x 720 frame to 1920 x 1080, as the presentation does: nearest and SIMD bilinear on one
// and on two render workers, and the plain bilinear form on the calling thread, each against the scalar
// per-pixel reference of the same filter measured in the same run. The ratios (time / reference time)
// are printed after the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_workers.h"
#include "bench/ratio_reporter.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "graphics/render_worker.h"
#include "graphics/scale_images.h"
#include "tests/graphics/scale_reference.h"

namespace {

// Times one enlargement by 1.5 in each direction with several scaler implementations and prints
// each as a ratio to a scalar reference. The nearest and the bilinear runs each have their own
// reference, fed with the same source and geometry. All runs read one shared frame pair, and the
// optimized scalers overwrite its destination. Worker counts come from the benchmark argument and
// are set before the timed loop; PrintFigures then finds the results by registered name.
constexpr int32_t kSrcW = 1280, kSrcH = 720, kDstW = 1920, kDstH = 1080;

struct Frames {
    std::vector<uint8_t> src = PatternedSource(kSrcW, kSrcH);
    std::vector<uint8_t> dst = std::vector<uint8_t>(size_t(kDstW) * kDstH * 4);
};

// Built on first use and kept, so the pattern is generated once, ahead of the first timed loop.
Frames& SharedFrames()
{
    static Frames frames;
    return frames;
}

void BM_NearestReference(benchmark::State& state)
{
    Frames& f = SharedFrames();
    // The reference takes no destination and returns its result, so DoNotOptimize keeps the
    // otherwise unused call from being dropped.
    for (auto _ : state) benchmark::DoNotOptimize(ReferenceScaleNearest(f.src, kSrcW, kSrcH, {0, 0, kSrcW - 1, kSrcH - 1, kDstW, kDstH}));
}

void BM_Nearest(benchmark::State& state)
{
    Frames& f = SharedFrames();
    UseWorkers(int(state.range(0)));
    for (auto _ : state) {
        ScaleImageNearest(f.dst.data(), f.src.data(), 0, 0, kSrcW - 1, kSrcH - 1, kSrcW, kSrcH, kDstW, kDstH);
        benchmark::ClobberMemory();
    }
}

// Bilinear geometry is in hundredths of a pixel: the inclusive last column 1279 becomes 127900 and
// the width 1920 becomes 192000. The reference, SIMD and plain runs all read it, which keeps their
// work the same.
const ReferenceBilinear kBilinear{0, 0, (kSrcW - 1) * 100, (kSrcH - 1) * 100, kDstW * 100, kDstH * 100};

void BM_BilinearReference(benchmark::State& state)
{
    Frames& f = SharedFrames();
    for (auto _ : state) benchmark::DoNotOptimize(ReferenceScaleBilinear(f.src, kSrcW, kSrcH, kBilinear, true));
}

void BM_BilinearSimd(benchmark::State& state)
{
    Frames& f = SharedFrames();
    UseWorkers(int(state.range(0)));
    for (auto _ : state) {
        ScaleImageBilinearSimd(f.dst.data(), f.src.data(), kBilinear.x1c, kBilinear.y1c, kBilinear.x2c,
                               kBilinear.y2c, kSrcW, kSrcH, kBilinear.w100, kBilinear.h100);
        benchmark::ClobberMemory();
    }
}

void BM_BilinearPlain(benchmark::State& state)
{
    Frames& f = SharedFrames();
    for (auto _ : state) {
        ScaleImageBilinear(f.dst.data(), f.src.data(), kBilinear.x1c, kBilinear.y1c, kBilinear.x2c, kBilinear.y2c,
                           kSrcW, kSrcH, kBilinear.w100, kBilinear.h100);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_NearestReference)->Unit(benchmark::kMillisecond);
// The argument is the worker count. Wall time covers work done off the main thread, which the
// default CPU time would leave out.
BENCHMARK(BM_Nearest)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilinearReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilinearSimd)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilinearPlain)->Unit(benchmark::kMillisecond);

namespace {

// Names carry the argument and the time suffix, as in "BM_Nearest/2/real_time"; the references and
// the plain run were registered without either, so theirs are bare.
void PrintFigures(RatioReporter& reporter)
{
    StopWorkers();
    std::printf("ratios to the scalar reference, 1280x720 to 1920x1080\n");
    reporter.PrintRatio("nearest, 1 worker", "BM_Nearest/1/real_time", "BM_NearestReference");
    reporter.PrintRatio("nearest, 2 workers", "BM_Nearest/2/real_time", "BM_NearestReference");
    reporter.PrintRatio("bilinear SIMD, 1 worker", "BM_BilinearSimd/1/real_time", "BM_BilinearReference");
    reporter.PrintRatio("bilinear SIMD, 2 workers", "BM_BilinearSimd/2/real_time", "BM_BilinearReference");
    reporter.PrintRatio("bilinear plain, calling thread", "BM_BilinearPlain", "BM_BilinearReference");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
