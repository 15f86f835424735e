// Cost of the full-screen menu strip, which is drawn over every presented frame while it is shown: the
// present of a 1920 x 1080 frame with the strip shown, as a ratio to the same present without it.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/headless/control.h"
#include "platform/menus.h"
#include "platform/platform.h"
#include "platform/present.h"

namespace {

constexpr int WIDTH = 1920, HEIGHT = 1080;

void Present(benchmark::State& state, bool stripShown)
{
    PlatformInitWith(PLATFORM_HEADLESS);
    WindowDesc desc{"bench", 0, 0, WIDTH, HEIGHT, WINDOW_VISIBLE};
    int window = WindowCreate(desc);
    int menu = MenuCreate();
    for (const char* title : {"ファイル(&F)", "編集(&E)", "表示(&V)", "ヘルプ(&H)"})
        MenuAppendItem(menu, {title, 1, 0, 0});
    int strip = MenuStripCreate(window);
    MenuStripSetMenu(strip, menu);
    MenuStripShow(strip, stripShown);
    std::vector<uint8_t> frame(size_t(WIDTH) * HEIGHT * 4, 0x40);
    BlitSource source{frame.data(), WIDTH, HEIGHT, WIDTH * 4};
    for (auto _ : state) {
        WindowBlit(window, source, 0, 0, WIDTH, HEIGHT, 0, 0, WIDTH, HEIGHT, PRESENT_NEAREST);
        WindowPresent(window);
    }
    PlatformShutdown();
}

void BM_PresentWithStrip(benchmark::State& state) { Present(state, true); }
void BM_PresentBaseline(benchmark::State& state) { Present(state, false); }

}  // namespace

BENCHMARK(BM_PresentWithStrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentBaseline)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](RatioReporter& r) {
        r.PrintRatio("present 1920x1080 with the strip / without", "BM_PresentWithStrip", "BM_PresentBaseline");
    });
}
