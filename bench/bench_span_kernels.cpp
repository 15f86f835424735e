// Cost of every span kernel slot at level 1 and at the level the processor gets (levels 2 and 3 share
// their routines), on one 1280-pixel row and on a 1280 x 720 image walked row by row as the compositor
// does, against memcpy and memset of the same bytes, the bound that no per-pixel kernel can beat.
// After the usual table it prints nanoseconds per pixel and the ratio of each kernel to both baselines,
// and the table rows of the over family (slots 20 to 23, the layer-to-layer blends) against pixman's OVER
// of the same image bytes (with a solid mask of the opacity for the weighted forms). The alpha kernels
// (slots 5 and 6) and the over family also run on a sprite source (opaque discs with soft edges on
// transparent ground), against pixman's OVER of that source.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "bench/sprite_content.h"
#include "graphics/span_kernels.h"

namespace {

constexpr size_t WIDTH = 1280, HEIGHT = 720;

struct Shape {
    const char* name;
    size_t rows;
};
const Shape SHAPES[] = {{"row", 1}, {"image", HEIGHT}};

// Destination, source and mask images of WIDTH x HEIGHT pixels (the destination reset from `start` before
// each kernel's run), and the doubled source that the 2 x 2 reduction reads, all 64-byte aligned and
// filled with random colours and alphas; and a source of sprite content.
struct Images {
    std::vector<uint8_t> start, dst, src, mask, big, sprite;
    uint8_t *d, *s, *m, *b, *sp;

    static uint8_t* Aligned(std::vector<uint8_t>& v)
    {
        return v.data() + (64 - reinterpret_cast<uintptr_t>(v.data()) % 64) % 64;
    }

    Images()
    {
        std::mt19937 rng(1280720);
        for (auto* v : {&start, &dst, &src, &mask}) {
            v->resize(WIDTH * 4 * HEIGHT + 64);
            for (uint8_t& x : *v) x = uint8_t(rng());
        }
        big.resize(WIDTH * 4 * 4 * HEIGHT + 64);
        for (uint8_t& x : big) x = uint8_t(rng());
        d = Aligned(dst);
        s = Aligned(src);
        m = Aligned(mask);
        b = Aligned(big);
        sprite.resize(WIDTH * 4 * HEIGHT + 64);
        sp = Aligned(sprite);
        PaintSprites(sp, int(WIDTH), int(HEIGHT), 720);
    }
};

Images& TheImages()
{
    static Images images;
    return images;
}

// One kernel call over row `y` of the images (the source from `source`), with weights where the
// arithmetic is not trivial.
void RunRow(int slot, Images& im, size_t y, const uint8_t* source)
{
    const size_t stride = WIDTH * 4, len = stride;
    uint8_t* d = im.d + y * stride;
    const uint8_t* s = source + y * stride;
    const uint8_t* m = im.m + y * stride;
    switch (slot) {
    case SPAN_ZERO: SpanKernel<SPAN_ZERO>()(d, len); break;
    case SPAN_FILL_BYTE: SpanKernel<SPAN_FILL_BYTE>()(d, len, 0x5A); break;
    case SPAN_FILL_DWORD: SpanKernel<SPAN_FILL_DWORD>()(d, len, 0x00808080u); break;
    case SPAN_COPY: SpanKernel<SPAN_COPY>()(d, s, len); break;
    case SPAN_LERP: SpanKernel<SPAN_LERP>()(d, s, 100, len); break;
    case SPAN_ALPHA: SpanKernel<SPAN_ALPHA>()(d, s, len); break;
    case SPAN_ALPHA_OPACITY: SpanKernel<SPAN_ALPHA_OPACITY>()(d, s, 200, len); break;
    case SPAN_MASK: SpanKernel<SPAN_MASK>()(d, s, m, 128, 64, len); break;
    case SPAN_LERP3: SpanKernel<SPAN_LERP3>()(d, s, m, 100, len); break;
    case SPAN_ADD: SpanKernel<SPAN_ADD>()(d, s, len); break;
    case SPAN_ADD_OPACITY: SpanKernel<SPAN_ADD_OPACITY>()(d, s, 200, len); break;
    case SPAN_SUBTRACT: SpanKernel<SPAN_SUBTRACT>()(d, s, len); break;
    case SPAN_MULTIPLY: SpanKernel<SPAN_MULTIPLY>()(d, s, len); break;
    case SPAN_SCREEN: SpanKernel<SPAN_SCREEN>()(d, s, len); break;
    case SPAN_SCREEN_OPACITY: SpanKernel<SPAN_SCREEN_OPACITY>()(d, s, 200, len); break;
    case SPAN_LIGHTEN: SpanKernel<SPAN_LIGHTEN>()(d, s, len); break;
    case SPAN_DARKEN: SpanKernel<SPAN_DARKEN>()(d, s, len); break;
    case SPAN_LINEAR_BURN: SpanKernel<SPAN_LINEAR_BURN>()(d, s, len); break;
    case SPAN_LINEAR_LIGHT: SpanKernel<SPAN_LINEAR_LIGHT>()(d, s, len); break;
    case SPAN_DOWNSCALE_2X2:
        SpanKernel<SPAN_DOWNSCALE_2X2>()(d, im.b + y * 4 * stride, 2 * WIDTH, WIDTH);
        break;
    case SPAN_OVER: SpanKernel<SPAN_OVER>()(d, s, len); break;
    case SPAN_OVER_OPACITY: SpanKernel<SPAN_OVER_OPACITY>()(d, s, 200, len); break;
    case SPAN_FADE_OVER: SpanKernel<SPAN_FADE_OVER>()(d, s, 200, len); break;
    case SPAN_FADE_OVER_OPACITY: SpanKernel<SPAN_FADE_OVER_OPACITY>()(d, s, 200, 200, len); break;
    }
}

void SetPixels(benchmark::State& state, size_t rows)
{
    state.counters["pixels/s"] =
        benchmark::Counter(double(WIDTH * rows), benchmark::Counter::kIsIterationInvariantRate);
}

// A soft mask edge at half progress, as the compositor builds it: a ramp from weights that leave a pixel
// alone to weights that copy the source.
void FillMaskWeights()
{
    const int32_t progress = 128, vague = 64;
    for (int32_t m = 0; m < 256; ++m) {
        int32_t w = ((m * vague) >> 1) + progress * (1 + (vague >> 1)) - 128 * vague;
        g_maskWeights[m] = (w < 255 ? w : 255) + 1;
    }
}

void BenchKernel(benchmark::State& state, int slot, int level, size_t rows, bool sprite = false)
{
    FillSpanKernels(level);
    Images& im = TheImages();
    std::memcpy(im.d, Images::Aligned(im.start), WIDTH * 4 * HEIGHT);  // every kernel starts from the same pixels
    const uint8_t* source = sprite ? im.sp : im.s;
    for (auto _ : state) {
        for (size_t y = 0; y < rows; ++y) RunRow(slot, im, y, source);
        benchmark::ClobberMemory();
    }
    SetPixels(state, rows);
}

void BenchMemcpy(benchmark::State& state, size_t rows)
{
    Images& im = TheImages();
    const size_t stride = WIDTH * 4;
    for (auto _ : state) {
        for (size_t y = 0; y < rows; ++y) std::memcpy(im.d + y * stride, im.s + y * stride, stride);
        benchmark::ClobberMemory();
    }
    SetPixels(state, rows);
}

void BenchMemset(benchmark::State& state, size_t rows)
{
    Images& im = TheImages();
    const size_t stride = WIDTH * 4;
    for (auto _ : state) {
        for (size_t y = 0; y < rows; ++y) std::memset(im.d + y * stride, 0x5A, stride);
        benchmark::ClobberMemory();
    }
    SetPixels(state, rows);
}

// pixman's OVER of the source image onto the destination row by row, through a solid mask of `opacity`
// / 256 when it is below 256.
void BenchPixmanOver(benchmark::State& state, int32_t opacity, size_t rows, bool sprite = false)
{
    Images& im = TheImages();
    std::memcpy(im.d, Images::Aligned(im.start), WIDTH * 4 * HEIGHT);
    const int stride = int(WIDTH * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, int(WIDTH), int(HEIGHT),
                                                   reinterpret_cast<uint32_t*>(im.d), stride);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, int(WIDTH), int(HEIGHT),
                                                   reinterpret_cast<uint32_t*>(sprite ? im.sp : im.s), stride);
    const pixman_color_t colour = {0, 0, 0, uint16_t(opacity >= 256 ? 0xFFFF : opacity * 256)};
    pixman_image_t* mask = opacity < 256 ? pixman_image_create_solid_fill(&colour) : nullptr;
    for (auto _ : state) {
        for (size_t y = 0; y < rows; ++y)
            pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, int(y), 0, 0, 0, int(y), int(WIDTH), 1);
        benchmark::ClobberMemory();
    }
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetPixels(state, rows);
}

// "L<level>/slot<n>_<routine>/<shape>".
std::string KernelName(int slot, int level, const Shape& shape)
{
    char name[96];
    std::snprintf(name, sizeof name, "L%d/slot%d_%s/%s", level, slot, SpanKernelRoutineName(slot, level),
                  shape.name);
    return name;
}

std::string BaselineName(const char* what, const Shape& shape)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s/%s", what, shape.name);
    return name;
}

// The table of each kernel against the baselines, from the fastest run of every benchmark.
void PrintRatios(const RatioReporter& reporter, int topLevel)
{
    auto found = [&](const std::string& name) {
        auto at = reporter.fastest.find(name);
        return at == reporter.fastest.end() ? -1.0 : at->second * 1e9;
    };
    std::printf("\nns per pixel, and the ratio to memcpy and to memset of the same bytes (1.0 = the bound)\n");
    std::printf("%-44s %6s %9s %9s %9s\n", "kernel", "shape", "ns/px", "x memcpy", "x memset");
    for (const Shape& shape : SHAPES) {
        double pixels = double(WIDTH * shape.rows);
        double copy = found(BaselineName("memcpy", shape)), fill = found(BaselineName("memset", shape));
        std::printf("%-44s %6s %9.3f %9.2f %9.2f\n", "memcpy", shape.name, copy / pixels, 1.0, copy / fill);
        std::printf("%-44s %6s %9.3f %9.2f %9.2f\n", "memset", shape.name, fill / pixels, fill / copy, 1.0);
        for (int level : {1, topLevel}) {
            for (int slot = 0; slot < SPAN_KERNEL_COUNT; ++slot) {
                std::string name = KernelName(slot, level, shape);
                double ns = found(name);
                if (ns < 0 || copy <= 0 || fill <= 0) continue;
                std::printf("%-44s %6s %9.3f %9.2f %9.2f\n", name.c_str(), shape.name, ns / pixels,
                            ns / copy, ns / fill);
            }
            if (topLevel == 1) break;
        }
    }
}

// The over family at the processor's level against pixman on the 1280 x 720 image.
void PrintOverRows(const RatioReporter& reporter, int topLevel)
{
    const Shape& image = SHAPES[1];
    const double scale = 1e9 / double(WIDTH * image.rows);
    for (int slot = SPAN_OVER; slot <= SPAN_FADE_OVER_OPACITY; ++slot) {
        const bool weighted = slot == SPAN_OVER_OPACITY || slot == SPAN_FADE_OVER_OPACITY;
        std::string measure = std::string(SpanKernelRoutineName(slot, topLevel)) + " 1280x720 / pixman OVER" +
                              (weighted ? " with a solid mask" : "");
        reporter.Row(measure, KernelName(slot, topLevel, image),
                     BaselineName(weighted ? "pixman_over_mask" : "pixman_over", image), RatioReporter::CPU, scale,
                     "ns/px", "<= 1.00");
    }
}

// The sprite slots: the alpha kernels and the over family.
const int SPRITE_SLOTS[] = {SPAN_ALPHA, SPAN_ALPHA_OPACITY, SPAN_OVER, SPAN_OVER_OPACITY, SPAN_FADE_OVER,
                            SPAN_FADE_OVER_OPACITY};

bool Weighted(int slot) { return slot == SPAN_ALPHA_OPACITY || slot == SPAN_OVER_OPACITY || slot == SPAN_FADE_OVER_OPACITY; }

// The sprite slots at the processor's level on the sprite source against pixman on the same source.
void PrintSpriteRows(const RatioReporter& reporter, int topLevel)
{
    const double scale = 1e9 / double(WIDTH * HEIGHT);
    for (int slot : SPRITE_SLOTS) {
        std::string measure = std::string(SpanKernelRoutineName(slot, topLevel)) +
                              " 1280x720 sprite content / pixman OVER" + (Weighted(slot) ? " with a solid mask" : "");
        reporter.Row(measure, "sprite/" + KernelName(slot, topLevel, SHAPES[1]),
                     Weighted(slot) ? "sprite/pixman_over_mask" : "sprite/pixman_over", RatioReporter::CPU, scale,
                     "ns/px", "<= 1.00");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    SelectSpanKernels();
    FillMaskWeights();
    const int topLevel = ChooseSpanKernelLevel();
    for (const Shape& shape : SHAPES) {
        size_t rows = shape.rows;
        benchmark::RegisterBenchmark(BaselineName("memcpy", shape).c_str(),
                                     [rows](benchmark::State& st) { BenchMemcpy(st, rows); });
        benchmark::RegisterBenchmark(BaselineName("memset", shape).c_str(),
                                     [rows](benchmark::State& st) { BenchMemset(st, rows); });
        for (int level : {1, topLevel}) {
            for (int slot = 0; slot < SPAN_KERNEL_COUNT; ++slot) {
                std::string name = KernelName(slot, level, shape);
                benchmark::RegisterBenchmark(name.c_str(), [slot, level, rows](benchmark::State& st) {
                    BenchKernel(st, slot, level, rows);
                })->MinTime(0.1);
            }
            if (topLevel == 1) break;
        }
    }
    for (const Shape& shape : SHAPES) {
        size_t rows = shape.rows;
        benchmark::RegisterBenchmark(BaselineName("pixman_over", shape).c_str(),
                                     [rows](benchmark::State& st) { BenchPixmanOver(st, 256, rows); })->MinTime(0.1);
        benchmark::RegisterBenchmark(BaselineName("pixman_over_mask", shape).c_str(),
                                     [rows](benchmark::State& st) { BenchPixmanOver(st, 200, rows); })->MinTime(0.1);
    }
    for (int slot : SPRITE_SLOTS) {
        std::string name = "sprite/" + KernelName(slot, topLevel, SHAPES[1]);
        benchmark::RegisterBenchmark(name.c_str(), [slot, topLevel](benchmark::State& st) {
            BenchKernel(st, slot, topLevel, HEIGHT, true);
        })->MinTime(0.1);
    }
    benchmark::RegisterBenchmark("sprite/pixman_over",
                                 [](benchmark::State& st) { BenchPixmanOver(st, 256, HEIGHT, true); })->MinTime(0.1);
    benchmark::RegisterBenchmark("sprite/pixman_over_mask",
                                 [](benchmark::State& st) { BenchPixmanOver(st, 200, HEIGHT, true); })->MinTime(0.1);
    return RunBenchmarks(argc, argv, [topLevel](RatioReporter& reporter) {
        PrintRatios(reporter, topLevel);
        PrintOverRows(reporter, topLevel);
        PrintSpriteRows(reporter, topLevel);
    });
}
