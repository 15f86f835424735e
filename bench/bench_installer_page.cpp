// The installer's page drawing: an 800 x 600 page (the background copied to a 24-bit surface, three shaded
// boxes, three box texts) against a memcpy of its pixel bytes, and a text box of a full pane against its
// layout alone through the recording sink.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "installer/markup_text.h"
#include "platform/headless/control.h"
#include "platform/platform.h"
#include "tests/support/installer_picture_writer.h"
#include "tests/support/markup_recorder.h"

namespace {

constexpr int W = 800, H = 600;

// The order of setup matters: the platform must run before the window is created, and the surface
// is made for that window's handle. The pictures and the surface all have the page's 800 x 600
// size.
struct Page {
    Picture background, page;
    Surface surface;
    int window = 0;
    Page()
    {
        PlatformInitWith(PLATFORM_HEADLESS);
        HeadlessSetDesktop(1920, 1080, 32);
        WindowDesc desc{"bench", 0, 0, W, H, WINDOW_VISIBLE};
        window = WindowCreate(desc);
        surface.CreateSurface(window, W, H);
        background.InitPicture();
        page.InitPicture();
        background.CreateBlankPicture(W, H);
        // Replaces the blank pixels with a pattern of the same dimensions, so the size set by
        // CreateBlankPicture still holds.
        background.pixels = PatternPixels(W, H, 3);
        page.CreateBlankPicture(W, H);
    }
};

Page& ThePage()
{
    static Page page;
    return page;
}

const char* PaneText()
{
    static std::string text = [] {
        // Whole lines are added until the text has at least 900 bytes, so it never ends in the
        // middle of a markup code. The limit counts bytes, not characters, and a Japanese
        // character takes several.
        std::string t = "@s018@cffff00タイトル@cffffff@s020@n@s016";
        while (t.size() < 900) t += "インストール先のフォルダを選んで下さい。Setup copies the files.@n";
        return t + "@s020";
    }();
    // The string is static, so the pointer stays valid for the whole run and building the text
    // costs only the first call.
    return text.c_str();
}

// Makes a new TextBox on every call, so BM_Page and BM_PaneTextBox both include the cost of its
// setup.
void DrawBox(Page& p, int x, int y, int w, int h, const char* text)
{
    TextBox box;
    box.InitTextBox(p.surface, p.page, x, y, w, h);
    box.SetTextBoxHanging(1);
    box.DrawTextBox(text);
}

void BM_Page(benchmark::State& state)
{
    Page& p = ThePage();
    for (auto _ : state) {
        // Copying the background first restores the page; otherwise each pass would shade the
        // boxes of the last one again.
        p.background.BlitPictureToPicture(p.page, 0, 0, W, H, 0, 0);
        p.page.ShadeRectangle(16, 16, 144, 204, 0x646464);
        p.page.ShadeRectangle(176, 16, 442, 324, 0x646464);
        p.page.ShadeRectangle(176, 356, 442, 82, 0x646464);
        // The shaded page has to reach the surface before the texts are drawn, because this
        // full-size copy would cover them. Each text box starts 6 pixels inside its shaded box and
        // ends at the same right and bottom edges: 176 + 442 = 182 + 436 = 618.
        p.page.BlitPictureToSurface(p.surface, 0, 0, W, H, 0, 0);
        DrawBox(p, 22, 22, 138, 198, "@s018@cff9933メニュー@cffffff@s020@n@s016 次へ@n 終了@n@s020");
        DrawBox(p, 182, 22, 436, 318, "@s016ようこそ。@n@s020");
        DrawBox(p, 182, 362, 436, 76, "@s016説明@s020");
        benchmark::DoNotOptimize(p.surface.bits.data());
    }
}

// The plain copy moves 800 x 600 x 3 = 1,440,000 bytes, the pixel bytes of one 24-bit page. A row
// is 2,400 bytes, a multiple of 4, so no row padding is left out.
void BM_PageMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t(W) * H * 3, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
}

void BM_PaneTextBox(benchmark::State& state)
{
    Page& p = ThePage();
    for (auto _ : state) DrawBox(p, 182, 22, 436, 318, PaneText());
}

// Uses the same box and text as BM_PaneTextBox, but sends the output to a recorder, so the ratio
// of the two shows what drawing adds to layout. The recorder is new on each pass, so its records
// do not pile up.
void BM_PaneLayout(benchmark::State& state)
{
    Page& p = ThePage();
    TextBox box;
    box.InitTextBox(p.surface, p.page, 182, 22, 436, 318);
    for (auto _ : state) {
        MarkupRecorder rec;
        benchmark::DoNotOptimize(LayoutMarkupText(box, PaneText(), 1, 1, rec.Sink()));
    }
}

}  // namespace

BENCHMARK(BM_Page)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaneTextBox)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaneLayout)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](RatioReporter& reporter) {
        reporter.PrintRatio("800x600 page: draw / memcpy of its pixel bytes", "BM_Page", "BM_PageMemcpy");
        reporter.PrintRatio("full pane: DrawTextBox / its layout alone", "BM_PaneTextBox", "BM_PaneLayout");
    });
}
