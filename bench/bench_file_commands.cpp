// Cost of the file-command paths against their baselines in the same run, each printed as a table row:
// - resource-locator misses with the four preload banks full (2048 names, every load asks them first)
//   against the same misses with empty banks;
// - a 2 MB CSV counted and loaded by the CSV commands against reading it and one memchr loop per byte it
//   splits on (comma, LF, CR), finding only those;
// - a 1280 x 720 layer exported as PNG level 5, JPEG quality 90 and BMP (through the atomic write stream:
//   a temporary beside the target, flushed to the disk and renamed) against libpng and libjpeg encoding the
//   same pixels into memory and the BMP's bytes copied into memory, each then written to a file by the
//   same atomic write (FilesWriteAtomic: temporary, flush, rename), so that both sides encode and flush.
#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <png.h>

#include "bench/locate_misses.h"
#include "bench/ratio_reporter.h"
#include "core/config.h"
#include "core/object_tree.h"
#include "graphics/layer.h"
#include "graphics/layer_export.h"
#include "platform/files.h"
#include "resource/loader.h"
#include "resource/memory_sources.h"
#include "script/text_commands.h"
#include "script/variables.h"
#include "tests/support/command_table.h"
#include "tests/support/game_folder.h"
#include "tests/support/image_writers.h"
#include "tests/support/script_world.h"

namespace {

constexpr int LOCATE_NAMES = 200;
constexpr size_t CSV_BYTES = 2 * 1024 * 1024;
constexpr int32_t CSV_ARRAY = 1000, CSV_COUNT = 1001;
constexpr int32_t EXPORT_W = 1280, EXPORT_H = 720;

// A CSV of about 2 MB: short fields, some quoted with commas inside, Shift-JIS text, CR LF line ends.
std::string CsvText()
{
    std::mt19937 rng(3);
    const char* const fields[] = {"name", "\"a,b\"", "ソフト", "表示", "12345", " x", "'q'", ""};
    std::string text;
    while (text.size() < CSV_BYTES) {
        for (int f = 0; f < 8; f++) {
            if (f) text += ',';
            text += fields[rng() % 8];
        }
        text += "\r\n";
    }
    return text;
}

struct FileFixture {
    ScriptWorld world;
    GameFolder folder;
    std::string csv;
    LayerRecord layer;
    int32_t csvElements = 0;

    FileFixture()
    {
        InitPathSpecialChars();
        const uint8_t order[4] = {1, 2, 3, 4};
        std::memcpy(g_imageExtensionOrder, order, sizeof order);
        for (int bank = 0; bank < PRELOAD_BANK_COUNT; bank++)
            for (int slot = 0; slot < PRELOAD_BANK_SLOTS; slot++) {
                PreloadEntry& e = g_preloadBanks[bank].entries[slot];
                e.name = "cg\\bank" + std::to_string(bank) + "_" + std::to_string(slot) + ".png";
                e.data.assign(16, 0);
                e.size = 16;
            }
        csv = CsvText();
        folder.Write("data.csv", csv);
        for (uint8_t slot : {SLOT_CSV_LOAD, SLOT_CSV_COUNT}) {
            const CommandDef& def = CanonicalCommandTable()[slot];
            world.DefineCommand(slot, def.name, def.params);
        }
        world.DeclareInt(CSV_COUNT);
        world.SetInstruction({{0, 1, 0, ExprCode().Text("data.csv")}, {1, 1, 0, ExprCode().Num(1)},
                              {2, 1, 0, ExprCode().Out(uint16_t(CSV_COUNT))}});
        CmdCsvCount();
        csvElements = int32_t(GetVarElementInt(CSV_COUNT, 0));
        world.DeclareText(CSV_ARRAY, {csvElements});
        std::mt19937 rng(9);
        if (!AllocLayerPixels(layer.pixels, EXPORT_W, EXPORT_H, nullptr)) std::abort();
        layer.width = EXPORT_W;
        layer.height = EXPORT_H;
        for (int32_t y = 0; y < EXPORT_H; y++)
            for (int32_t x = 0; x < EXPORT_W; x++) {
                uint8_t* p = layer.pixels.get() + (size_t(y) * EXPORT_W + size_t(x)) * 4;
                const int noise = int(rng() % 9) - 4;
                p[0] = uint8_t((x * 255 / EXPORT_W + noise) & 0xFF);
                p[1] = uint8_t((y * 255 / EXPORT_H + noise) & 0xFF);
                p[2] = uint8_t(((x + y) / 12 + noise) & 0xFF);
                p[3] = 255;
            }
    }
};

FileFixture& Fixture()
{
    static FileFixture fixture;
    return fixture;
}

void SetBankCounts(int32_t count)
{
    for (PreloadBank& b : g_preloadBanks) b.count = count;
}

// Misses of names that are nowhere: four candidates each, every one asked of the banks, then the disk.
void BM_LocateMisses(benchmark::State& state)
{
    Fixture();
    SetBankCounts(int32_t(state.range(0)));
    LocateEveryMiss(state, MissNames(LOCATE_NAMES));
    SetBankCounts(0);
}

void BM_CsvCount(benchmark::State& state)
{
    FileFixture& f = Fixture();
    f.world.SetInstruction({{0, 1, 0, ExprCode().Text("data.csv")}, {1, 1, 0, ExprCode().Num(1)},
                            {2, 1, 0, ExprCode().Out(uint16_t(CSV_COUNT))}});
    for (auto _ : state)
        if (CmdCsvCount() != 0) state.SkipWithError("count failed");
}

void BM_CsvLoad(benchmark::State& state)
{
    FileFixture& f = Fixture();
    f.world.SetInstruction({{0, 1, 0, ExprCode().Text("data.csv")}, {1, 1, 0, ExprCode().Out(uint16_t(CSV_ARRAY))}});
    for (auto _ : state)
        if (CmdCsvLoad() != 0) state.SkipWithError("load failed");
}

// The file read by the loader, then every comma, LF and CR found with memchr.
void BM_CsvMemchr(benchmark::State& state)
{
    Fixture();
    for (auto _ : state) {
        FileRecord r;
        if (LoadWholeFile(&r, "data.csv", 1, 1) != 0) state.SkipWithError("read failed");
        size_t found = 0;
        for (int c : {',', '\n', '\r'}) {
            const uint8_t* p = r.data.data();
            const uint8_t* end = p + r.data.size();
            while ((p = static_cast<const uint8_t*>(std::memchr(p, c, size_t(end - p)))) != nullptr) {
                found++;
                p++;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_ExportPng(benchmark::State& state)
{
    FileFixture& f = Fixture();
    for (auto _ : state)
        if (WriteLayerPng(&f.layer, "shot.png", 5) != LAYER_WRITE_DONE) state.SkipWithError("export failed");
}

void BM_ExportJpeg(benchmark::State& state)
{
    FileFixture& f = Fixture();
    for (auto _ : state)
        if (WriteLayerJpeg(&f.layer, "shot.jpg", 90) != LAYER_WRITE_DONE) state.SkipWithError("export failed");
}

void BM_ExportBmp(benchmark::State& state)
{
    FileFixture& f = Fixture();
    for (auto _ : state)
        if (WriteLayerBmp(&f.layer, "shot.bmp") != LAYER_WRITE_DONE) state.SkipWithError("export failed");
}

void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// The anchor's bytes written to a file as the export writes it: a temporary, flushed and renamed.
void WriteAnchorFile(benchmark::State& state, const char* name, const void* data, size_t size)
{
    if (FilesWriteAtomic(name, data, size) != 0) state.SkipWithError("the anchor's file was not written");
}

// libpng with the export's settings (every filter, level 5, RGBA in B, G, R, A order, gAMA), into memory,
// then into a file.
void BM_LibpngToFile(benchmark::State& state)
{
    FileFixture& f = Fixture();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out.clear();
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) std::abort();
        png_set_write_fn(png, &out, AppendPng, FlushNothing);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        png_set_compression_level(png, 5);
        png_set_IHDR(png, info, EXPORT_W, EXPORT_H, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_gAMA(png, info, 1.0 / 2.2);
        png_write_info(png, info);
        png_set_bgr(png);
        for (int32_t y = 0; y < EXPORT_H; y++) png_write_row(png, f.layer.pixels.get() + size_t(y) * EXPORT_W * 4);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        WriteAnchorFile(state, "anchor.png", out.data(), out.size());
    }
}

// libjpeg at quality 90 from its own B, G, R, A input into memory, then into a file.
void BM_LibjpegToFile(benchmark::State& state)
{
    FileFixture& f = Fixture();
    for (auto _ : state) {
        const Bytes jpeg = BuildJpegFromBgra(EXPORT_W, EXPORT_H, f.layer.pixels.get(), 90);
        WriteAnchorFile(state, "anchor.jpg", jpeg.data(), jpeg.size());
    }
}

// The BMP file's bytes (as the export writes them) copied once into a buffer of their size, then into a
// file.
void BM_BmpBytesToFile(benchmark::State& state)
{
    FileFixture& f = Fixture();
    if (WriteLayerBmp(&f.layer, "reference.bmp") != LAYER_WRITE_DONE) std::abort();
    const std::vector<uint8_t> bytes = f.folder.Read("reference.bmp");
    std::vector<uint8_t> out(bytes.size());
    for (auto _ : state) {
        std::memcpy(out.data(), bytes.data(), bytes.size());
        WriteAnchorFile(state, "anchor.bmp", out.data(), out.size());
    }
}

}  // namespace

BENCHMARK(BM_LocateMisses)->Arg(0)->Arg(PRELOAD_BANK_SLOTS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvMemchr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpBytesToFile)->Unit(benchmark::kMillisecond);

namespace {

void PrintFigures(RatioReporter& reporter)
{
    using R = RatioReporter;
    // Both sides of the exports flush and rename on the disk, so they count in wall time; the rest in
    // processor time.
    const struct {
        const char* measure;
        const char* engine;
        const char* anchor;
        R::Clock clock;
    } rows[] = {
        {"locator misses, 4 full preload banks / empty banks", "BM_LocateMisses/512", "BM_LocateMisses/0", R::CPU},
        {"2 MB CSV counted / read and memchr of its commas and line ends", "BM_CsvCount", "BM_CsvMemchr", R::CPU},
        {"2 MB CSV loaded into an array / read and memchr of its commas and line ends", "BM_CsvLoad", "BM_CsvMemchr",
         R::CPU},
        {"1280x720 PNG level 5 export / libpng, then the same atomic file write", "BM_ExportPng", "BM_LibpngToFile", R::WALL},
        {"1280x720 JPEG q90 export / libjpeg, then the same atomic file write", "BM_ExportJpeg", "BM_LibjpegToFile", R::WALL},
        {"1280x720 BMP export / its bytes copied, then the same atomic file write", "BM_ExportBmp", "BM_BmpBytesToFile", R::WALL},
    };
    for (const auto& r : rows) reporter.Row(r.measure, r.engine, r.anchor, r.clock, 1e3, "ms", "-");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
