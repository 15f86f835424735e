// Cost of the JPEG-set container: 32 parts of 800 x 600 (picture-like, quality 90, each with an alpha
// picture) shown one after another into one layer with alpha flag 0 and 1, against the same streams
// decoded by libjpeg alone (a decompressor made per picture, output B, G, R, A, the alpha pictures to
// grey); and the load of the container against LoadWholeFile of the same file. Ratios at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "graphics/jpeg_set.h"
#include "graphics/layer.h"
#include "resource/loader.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/jpeg_set_writer.h"

namespace {

// A colour picture is 480,000 pixels or 1,440,000 bytes, so showing all 32 parts decodes
// 15,360,000 colour pixels, and as many alpha pixels when the flag is 1.
constexpr uint32_t WIDTH = 800, HEIGHT = 600;
constexpr int PARTS = 32;

// A picture-like image: smooth gradients with some noise; `components` 1 or 3.
Bytes Picture(int seed, int components)
{
    // Seeding with the picture's number makes the pictures differ from one another yet stay the
    // same from run to run.
    std::mt19937 rng{uint32_t(seed)};
    Bytes data;
    data.reserve(size_t(WIDTH) * HEIGHT * size_t(components));
    for (uint32_t y = 0; y < HEIGHT; y++)
        for (uint32_t x = 0; x < WIDTH; x++) {
            const int noise = int(rng() % 9) - 4;
            for (int c = 0; c < components; c++)
                data.push_back(uint8_t(((x * (c + 1) + y * (2 - c % 2) + uint32_t(seed) * 17) / 4 + noise) & 0xFF));
        }
    return data;
}

// Keeps the spec after the files are written, because BM_LibjpegAlone decodes the very streams
// that were packed into the containers.
struct JpegSetFixture {
    HeadlessPlatform platform;
    GameFolder folder;
    JpegSetSpec spec;
    Bytes file0, file1;

    JpegSetFixture()
    {
        g_baseFolderNative = folder.native;
        InitPathSpecialChars();
        for (int i = 0; i < PARTS; i++)
            spec.parts.push_back({BuildJpeg(WIDTH, HEIGHT, 3, Picture(i, 3), 90),
                                  BuildJpeg(WIDTH, HEIGHT, 1, Picture(i + 100, 1), 90), 0, {}, {}, {}});
        // The same parts are packed twice with only the flag changed. Any difference between the
        // two ShowParts times therefore comes from the alpha handling and not from other pictures.
        spec.alphaFlag = 0;
        file0 = BuildJpegSet(spec).bytes;
        spec.alphaFlag = 1;
        file1 = BuildJpegSet(spec).bytes;
        folder.Write("set0.dat", file0);
        folder.Write("set1.dat", file1);
    }
};

JpegSetFixture& Fixture()
{
    static JpegSetFixture fixture;
    return fixture;
}

void BM_ShowParts(benchmark::State& state)
{
    // Has to come before the load, since the first call writes the set files and points the loader
    // at their folder.
    Fixture();
    const std::string name = "set" + std::to_string(state.range(0)) + ".dat";
    // The set is loaded once, outside the timed loop, into state shared by the whole process;
    // ShowJpegSetPart takes just a node and a part number and works on that set. The argument 0 or
    // 1 picks the file with that alpha flag.
    if (LoadJpegSet(name.c_str()) != 0) state.SkipWithError("load failed");
    ObjectNode node;
    LayerRecord record;
    // The node only points at the record; both live on this function's stack and outlast the loop.
    // All 32 parts go into the same layer in turn.
    node.payload = &record;
    for (auto _ : state) {
        for (int i = 0; i < PARTS; i++) ShowJpegSetPart(&node, i);
        benchmark::DoNotOptimize(record.pixels.get());
    }
    // Drops the shared set, so the benchmarks that follow do not start with it loaded.
    ReleaseJpegSet();
}

// Builds and destroys a decompressor for each picture, so its setup cost is part of the baseline.
// `out` sets the pixel size: four bytes for BGRA, one for grey.
void LibjpegDecode(const Bytes& stream, J_COLOR_SPACE out, std::vector<uint8_t>& pixels)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, stream.data(), stream.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = out;
    jpeg_start_decompress(&cinfo);
    // output_components is known only once decompression has started. A BGRA row is 800 x 4 =
    // 3,200 bytes and a grey one 800, giving 1,920,000 or 480,000 bytes per picture.
    const size_t stride = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

void BM_LibjpegAlone(benchmark::State& state)
{
    const JpegSetFixture& f = Fixture();
    // Both buffers are kept across parts and passes; as the pictures are all of one size, they are
    // allocated on the first decode only.
    std::vector<uint8_t> colour, alpha;
    for (auto _ : state) {
        for (const JpegSetPartSpec& part : f.spec.parts) {
            LibjpegDecode(part.colour, JCS_EXT_BGRA, colour);
            // With argument 0 the alpha streams are left out, to match the set whose flag is 0;
            // the alpha buffer then stays empty.
            if (state.range(0) == 1) LibjpegDecode(part.alpha, JCS_GRAYSCALE, alpha);
        }
        benchmark::DoNotOptimize(colour.data());
        benchmark::DoNotOptimize(alpha.data());
    }
}

// Reads set1.dat, the same file as BM_LoadWholeFile, so the ratio shows what the container adds to
// a plain read.
void BM_LoadContainer(benchmark::State& state)
{
    Fixture();
    for (auto _ : state) {
        if (LoadJpegSet("set1.dat") != 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(g_jpegSetData);
    }
    ReleaseJpegSet();
}

void BM_LoadWholeFile(benchmark::State& state)
{
    Fixture();
    for (auto _ : state) {
        // The record lives for one pass, so releasing the file's bytes is timed along with reading
        // them.
        FileRecord file;
        if (LoadWholeFile(&file, "set1.dat", 1, 1) != 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(file.data.data());
    }
}

}  // namespace

BENCHMARK(BM_ShowParts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadContainer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWholeFile)->Unit(benchmark::kMillisecond);

namespace {

void PrintFigures(RatioReporter& reporter)
{
    // Row /0 is set against /0 and /1 against /1, so the baseline decodes alpha pictures exactly
    // when the set's flag asks for them.
    reporter.Row("JPEG set: 32 parts 800x600 shown, no alpha / libjpeg alone", "BM_ShowParts/0", "BM_LibjpegAlone/0",
                 RatioReporter::CPU, 1e3, "ms", "<= 1.05");
    reporter.Row("JPEG set: 32 parts 800x600 shown with alpha / libjpeg alone", "BM_ShowParts/1",
                 "BM_LibjpegAlone/1", RatioReporter::CPU, 1e3, "ms", "<= 1.05");
    reporter.Row("JPEG set: container load / LoadWholeFile", "BM_LoadContainer", "BM_LoadWholeFile",
                 RatioReporter::CPU, 1e3, "ms", "<= 1.5");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
