// Cost of the box blur at radius 1, 16 and 256, of saturation 200 and of colour balance on a 1280 x 720
// image, each printed as a ratio to memcpy of the same image measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "graphics/pixel_filters.h"

namespace {

constexpr int32_t WIDTH = 1280, HEIGHT = 720;
// Four bytes a pixel: 1280 * 720 * 4 = 3686400 bytes, the amount the memcpy baseline moves in each
// iteration.
constexpr size_t BYTES = size_t(WIDTH) * HEIGHT * 4;

// One pair of buffers serves the baseline and every filter. The source is filled once with seeded
// random bytes and then only read, so each case starts from the same image; the output is
// overwritten.
struct Images {
    std::vector<uint8_t> src, out;
    Images() : src(BYTES), out(BYTES)
    {
        std::mt19937 rng(1280720);
        for (uint8_t& b : src) b = uint8_t(rng());
    }
};

Images& TheImages()
{
    static Images images;
    return images;
}

// The third and fourth values are the last column and row, inclusive: 1279 and 719, not the width
// and height.
const FilterRegion WHOLE = {0, 0, WIDTH - 1, HEIGHT - 1, WIDTH, HEIGHT, WIDTH, HEIGHT};

void BenchMemcpy(benchmark::State& st)
{
    Images& im = TheImages();
    for (auto _ : st) {
        std::memcpy(im.out.data(), im.src.data(), BYTES);
        benchmark::DoNotOptimize(im.out.data());
    }
}

template <class Fn>
void BenchFilter(benchmark::State& st, Fn run)
{
    Images& im = TheImages();
    for (auto _ : st) {
        // A filter returns 0 on success; any other result marks the run as an error.
        if (run(im.out.data(), im.src.data()) != 0) st.SkipWithError("the filter failed");
        benchmark::DoNotOptimize(im.out.data());
    }
}

// The lambdas in the table capture nothing, which is what lets them convert to this plain function
// pointer.
struct Case {
    const char* name;
    int (*run)(uint8_t* out, const uint8_t* src);
};
const Case CASES[] = {
    {"box blur r1", [](uint8_t* o, const uint8_t* s) { return BoxBlur(o, s, WHOLE, 1, 1); }},
    {"box blur r16", [](uint8_t* o, const uint8_t* s) { return BoxBlur(o, s, WHOLE, 16, 1); }},
    {"box blur r256", [](uint8_t* o, const uint8_t* s) { return BoxBlur(o, s, WHOLE, 256, 1); }},
    {"saturation 200", [](uint8_t* o, const uint8_t* s) { return AdjustSaturation(o, s, WHOLE, 200); }},
    {"colour balance 0x40A0C0", [](uint8_t* o, const uint8_t* s) { return ApplyColorBalance(o, s, WHOLE, 0x40A0C0); }},
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("memcpy", BenchMemcpy)->MinTime(0.2);
    // The pointer is copied into the lambda, which runs later, inside RunBenchmarks, when the
    // loop's reference is gone.
    for (const Case& c : CASES)
        benchmark::RegisterBenchmark(c.name, [run = c.run](benchmark::State& st) { BenchFilter(st, run); })
            ->MinTime(0.2);
    return RunBenchmarks(argc, argv, [](RatioReporter& reporter) {
        std::printf("\n1280 x 720, time as a ratio to memcpy of the same image\n");
        for (const Case& c : CASES) reporter.PrintRatio(c.name, c.name, "memcpy");
    });
}
