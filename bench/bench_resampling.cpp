// The scalers and the rotation of the image operations: bicubic and Lanczos-2 from 640 x 360 to
// 1280 x 720 against the nearest scaler on the same bytes; the box reduction by 2 and by 8 of a
// 2048 x 2048 image on one and two render workers against a copy of the source; the rotation of a
// 1280 x 720 image by 45 degrees against a copy of it. Each row is a ratio to its anchor, measured in
// the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_workers.h"
#include "bench/ratio_reporter.h"
#include "graphics/image_ops.h"
#include "graphics/scale_images.h"
#include "graphics/span_kernels.h"

namespace {

// Times image scalers and a rotation on random pixels and relates each timing to simpler work on
// the same source. The pictures are function-local statics, filled once from a seed made of their
// size, so every run sees the same bytes. The benchmarks write into one shared target and
// overwrite each other's output. The scaling bodies choose kernels and workers before their timed
// loop, and PrintFigures later pairs the timings by registered name. Each picture holds four bytes
// per pixel, plus one spare row and four more bytes.
struct Image {
    int32_t w, h;
    std::vector<uint8_t> bytes;
    Image(int32_t width, int32_t height) : w(width), h(height), bytes(size_t(width) * 4 * size_t(height + 1) + 4)
    {
        std::mt19937 random(uint32_t(width * 7 + height));
        for (uint8_t& b : bytes) b = uint8_t(random());
    }
};

Image& Small()
{
    static Image image(640, 360);
    return image;
}
Image& Large()
{
    static Image image(2048, 2048);
    return image;
}
Image& Frame()
{
    static Image image(1280, 720);
    return image;
}

// Sized like the largest picture with its spare row: 2048 * 4 * 2049 + 4 = 16785412 bytes. An
// enlargement to 1280 x 720 fills 3686400 of them, the copy of the large picture 16777216.
std::vector<uint8_t>& Target()
{
    static std::vector<uint8_t> target(size_t(2048) * 4 * 2049 + 4);
    return target;
}

using Scaler = void (*)(uint8_t*, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                        int32_t);

// Fetching the picture before the loop keeps its random fill out of the timing. The scalers share
// one signature, so the three runs differ only in the function pointer.
void Enlarge(benchmark::State& state, Scaler scaler)
{
    FillSpanKernels(1);
    UseWorkers(0);
    Image& s = Small();
    for (auto _ : state) {
        // The source corners are inclusive, hence 639 and 359 for the 640 x 360 picture, while the
        // sizes after them are full counts.
        scaler(Target().data(), s.bytes.data(), 0, 0, s.w - 1, s.h - 1, s.w, s.h, 1280, 720);
        benchmark::ClobberMemory();
    }
}

void BM_Nearest(benchmark::State& state) { Enlarge(state, ScaleImageNearest); }
void BM_Bicubic(benchmark::State& state) { Enlarge(state, ScaleBicubic); }
void BM_Lanczos2(benchmark::State& state) { Enlarge(state, ScaleLanczos2); }

// range(0): the factor; range(1): the workers.
void BM_Box(benchmark::State& state)
{
    FillSpanKernels(2);
    UseWorkers(int(state.range(1)));
    Image& s = Large();
    // The factor divides the width: 2048 / 2 gives a 1024 x 1024 result, 2048 / 8 gives 256 x 256.
    const int32_t side = s.w / int32_t(state.range(0));
    for (auto _ : state) {
        DispatchDownscaleJob(Target().data(), s.bytes.data(), 0, 0, s.w - 1, s.h - 1, s.w, s.h, side, side);
        benchmark::ClobberMemory();
    }
}

void Copy(benchmark::State& state, Image& s)
{
    for (auto _ : state) {
        // Copies the visible pixels only, without the spare row.
        std::memcpy(Target().data(), s.bytes.data(), size_t(s.w) * size_t(s.h) * 4);
        benchmark::ClobberMemory();
    }
}

void BM_CopyLarge(benchmark::State& state) { Copy(state, Large()); }
void BM_CopyFrame(benchmark::State& state) { Copy(state, Frame()); }

void BM_Rotate45(benchmark::State& state)
{
    Image& s = Frame();
    for (auto _ : state) {
        RotateNearestClear(Target().data(), s.bytes.data(), s.w, s.h, 45);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_Nearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bicubic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lanczos2)->Unit(benchmark::kMillisecond);
// Wall time is used because CPU time counts the main thread by default and would miss work done on
// workers. It also adds "/real_time" to the names.
BENCHMARK(BM_Box)->Args({2, 1})->Args({2, 2})->Args({8, 1})->Args({8, 2})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyLarge)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate45)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMillisecond);

namespace {

// The strings must match the registered names exactly: Args({2, 1}) with UseRealTime becomes
// "BM_Box/2/1/real_time".
void PrintFigures(RatioReporter& reporter)
{
    StopWorkers();
    using R = RatioReporter;
    reporter.Row("bicubic 640x360 to 1280x720 / nearest", "BM_Bicubic", "BM_Nearest", R::CPU, 1e3, "ms", "-");
    reporter.Row("Lanczos-2 640x360 to 1280x720 / nearest", "BM_Lanczos2", "BM_Nearest", R::CPU, 1e3, "ms", "-");
    const struct {
        const char* measure;
        const char* engine;
    } boxes[] = {
        {"box by 2 of 2048x2048, 1 worker / memcpy of the source", "BM_Box/2/1/real_time"},
        {"box by 2 of 2048x2048, 2 workers / memcpy of the source", "BM_Box/2/2/real_time"},
        {"box by 8 of 2048x2048, 1 worker / memcpy of the source", "BM_Box/8/1/real_time"},
        {"box by 8 of 2048x2048, 2 workers / memcpy of the source", "BM_Box/8/2/real_time"},
    };
    // The box rows compare wall times, so their anchor is registered with UseRealTime as well.
    for (const auto& b : boxes) reporter.Row(b.measure, b.engine, "BM_CopyLarge/real_time", R::WALL, 1e3, "ms", "-");
    reporter.Row("rotation by 45 of 1280x720 / memcpy", "BM_Rotate45", "BM_CopyFrame", R::CPU, 1e3, "ms", "-");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
