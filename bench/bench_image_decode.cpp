// Cost of decoding a 1920 x 1080 PNG and JPEG into a layer through the image loader, against the
// library's own decode of the same file bytes to B, G, R, A (libpng's simplified reader, libjpeg with
// its BGRA output), each printed as a ratio at the end. Both sides read the file through the loader.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "core/config.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "resource/loader.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/image_writers.h"

namespace {

// One picture is 2,073,600 pixels: 6,220,800 bytes as RGB input and 8,294,400 bytes once decoded
// to four bytes per pixel.
constexpr uint32_t WIDTH = 1920, HEIGHT = 1080;

// A picture-like image: smooth gradients with some noise, so neither codec meets a trivial input.
Bytes PictureRgb()
{
    // The fixed seed gives the same picture, and so the same amount of codec work, in every run.
    std::mt19937 rng(7);
    Bytes rgb;
    rgb.reserve(size_t(WIDTH) * HEIGHT * 3);
    for (uint32_t y = 0; y < HEIGHT; y++)
        for (uint32_t x = 0; x < WIDTH; x++) {
            // Gives -4 to 4, one value shared by the three channels of a pixel.
            int noise = int(rng() % 9) - 4;
            // The mask wraps instead of clamping: at x = 0 a noise of -3 gives 253. The sum is
            // unsigned, so a negative result still has the right low byte. At x = 960 with no
            // noise the value is 127.
            rgb.push_back(uint8_t((x * 255 / WIDTH + noise) & 0xFF));
            rgb.push_back(uint8_t((y * 255 / HEIGHT + noise) & 0xFF));
            rgb.push_back(uint8_t(((x + y) / 12 + noise) & 0xFF));
        }
    return rgb;
}

struct DecodeFixture {
    HeadlessPlatform platform;
    GameFolder folder;

    // The folder member already exists when the body runs. Its path must be in g_baseFolderNative
    // before a benchmark loads by bare name, since the names passed to the loader carry no folder.
    DecodeFixture()
    {
        g_baseFolderNative = folder.native;
        InitPathSpecialChars();
        const uint8_t order[8] = {2, 1, 3, 4};
        std::memcpy(g_imageExtensionOrder, order, sizeof order);
        // Both files are encoded from this one pixel buffer, so the PNG and JPEG rows measure the
        // same picture.
        Bytes rgb = PictureRgb();
        PngImage png;
        png.width = WIDTH;
        png.height = HEIGHT;
        png.colourType = PNG_COLOR_TYPE_RGB;
        png.data = rgb;
        folder.Write("bench.png", BuildPng(png));
        folder.Write("bench.jpg", BuildJpeg(WIDTH, HEIGHT, 3, rgb, 90));
    }
};

// Both benchmarks call this ahead of their timed loops. The first call makes the picture and
// encodes both files, which would otherwise swamp the decode times.
DecodeFixture& Fixture()
{
    static DecodeFixture fixture;
    return fixture;
}

const char* NameOf(int64_t format) { return format == 0 ? "bench.png" : "bench.jpg"; }

void BM_LoadIntoLayer(benchmark::State& state)
{
    Fixture();
    // One layer takes the result of every pass, as in a program that loads picture after picture
    // into the same layer.
    LayerRecord layer;
    for (auto _ : state) {
        if (LoadImageIntoLayer(&layer, NameOf(state.range(0))) != 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(layer.pixels.get());
    }
}

// Returns false when libpng refuses the header or the pixel data; `out` is then not a usable
// picture.
bool LibpngToBgra(const Bytes& file, std::vector<uint8_t>& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
    // Must stand between the two read calls: the first fills in the file's own format, the second
    // converts to whatever is set here. PNG_IMAGE_SIZE also depends on it, and gives 1920 x 1080 x
    // 4 bytes.
    image.format = PNG_FORMAT_BGRA;
    out.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for tightly packed rows, top row first, which is what the size
    // computed above allows for.
    bool ok = png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// There is no result to check: the standard error manager ends the process on a fatal libjpeg
// error.
void LibjpegToBgra(const Bytes& file, std::vector<uint8_t>& out)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // Set after the header is read, which puts in a default, and before decompression starts,
    // which fixes the output layout. The value is a libjpeg-turbo extension that writes four bytes
    // per pixel, hence the factor 4 below.
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    out.resize(size_t(cinfo.output_width) * cinfo.output_height * 4);
    // jpeg_read_scanlines advances output_scanline itself, so the row pointer is worked out afresh
    // on each pass and the loop needs no counter.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.data() + size_t(cinfo.output_scanline) * cinfo.output_width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

void BM_LibraryToBgra(benchmark::State& state)
{
    Fixture();
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        // A new record for each pass, so the file is read again every time. LoadImageIntoLayer
        // also starts from a file name, and the ratio then compares like with like.
        FileRecord file;
        if (LoadWholeFile(&file, NameOf(state.range(0)), 1, 1) != 0) state.SkipWithError("read failed");
        if (state.range(0) == 0) {
            if (!LibpngToBgra(file.data, pixels)) state.SkipWithError("libpng failed");
        } else {
            LibjpegToBgra(file.data, pixels);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}

}  // namespace

BENCHMARK(BM_LoadIntoLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryToBgra)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

namespace {

void PrintFigures(RatioReporter& reporter)
{
    // The suffix is the Arg value that NameOf turns into a file: /0 is the PNG and /1 the JPEG. A
    // change to the registered arguments has to be made in these names too.
    reporter.Row("PNG RGB 1080p into a layer / libpng to BGRA", "BM_LoadIntoLayer/0", "BM_LibraryToBgra/0",
                 RatioReporter::CPU, 1e3, "ms", "<= 1.05");
    reporter.Row("JPEG q90 1080p into a layer / libjpeg-turbo to BGRA", "BM_LoadIntoLayer/1", "BM_LibraryToBgra/1",
                 RatioReporter::CPU, 1e3, "ms", "<= 1.05");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
