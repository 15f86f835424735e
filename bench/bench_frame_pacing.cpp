// Pacing jitter of the pacing call alone on the real clock: 600 frames at 60 per second that do nothing
// but pace, each frame's length measured with the monotonic clock. Prints the mean and the
// 99th-percentile frame time as ratios to the ideal 1000 / 60 ms. The real program's frame intervals are
// another measure: this one has no frame work, no window and no presenting.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench/ratio_reporter.h"
#include "shell/frame.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace {

constexpr int FRAMES = 600;
constexpr double IDEAL_MS = 1000.0 / 60.0;

double NowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

void BM_FramePacing600(benchmark::State& state)
{
    std::vector<double> lengths;
    for (auto _ : state) {
        g_framesPerSecond = 60;
        g_frameSkipAllowed = 1;
        g_frameStepFraction = 0;
        g_frameClockRef = ClockNowMs();
        lengths.clear();
        double last = NowMs();
        for (int i = 0; i < FRAMES; i++) {
            benchmark::DoNotOptimize(PaceFrame());
            double now = NowMs();
            lengths.push_back(now - last);
            last = now;
        }
    }
    // The first frame starts wherever the millisecond clock stood; it is left out.
    std::vector<double> sorted(lengths.begin() + 1, lengths.end());
    std::sort(sorted.begin(), sorted.end());
    double mean = 0;
    for (double v : sorted) mean += v;
    mean /= double(sorted.size());
    double p99 = sorted[size_t(double(sorted.size() - 1) * 0.99)];
    state.counters["mean_ms"] = mean;
    state.counters["p99_ms"] = p99;
    state.counters["mean_vs_ideal"] = mean / IDEAL_MS;
    state.counters["p99_vs_ideal"] = p99 / IDEAL_MS;
}

}  // namespace

BENCHMARK(BM_FramePacing600)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The real clock comes with the SDL backend; without a display its dummy video driver serves.
int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (PlatformInitWith(PLATFORM_SDL) != 0) {
        std::fprintf(stderr, "the SDL platform cannot start: no real clock to measure\n");
        return 1;
    }
    const int status = RunBenchmarks(argc, argv);
    PlatformShutdown();
    return status;
}
