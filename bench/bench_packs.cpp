// Cost of the pack paths against their plain baselines, each printed as a ratio at the end:
// loading every entry of a 2000-entry pack through the loader against reading the same stored bytes
// (and inflating them) straight from the file; resource-locator misses against one stat call per
// candidate name; building the index of 100000 entries against std::sort of 100000 u32 values.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/locate_misses.h"
#include "bench/ratio_reporter.h"
#include "common/le_load.h"
#include "core/config.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "resource/loader.h"
#include "resource/pack_index.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/pack_writer.h"

namespace {

constexpr int PACK_ENTRIES = 2000;
constexpr int LOCATE_NAMES = 500;
constexpr int INDEX_ENTRIES = 100000;

// The letter keeps the two packs' names apart, since both are indexed together: compression 1 and
// i 7 give cg\z0007.png, compression 0 gives cg\s0007.png. The load benchmark calls this again to
// ask for the same names.
std::string EntryName(int compression, int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "cg\\%c%04d.png", compression ? 'z' : 's', i);
    return name;
}

// One game folder for the whole run: a stored and a zlib pack of 2000 entries each, indexed once.
struct PackFixture {
    // Declared first, so the platform is constructed before the folder and destroyed after it.
    HeadlessPlatform platform;
    GameFolder folder;
    std::vector<PackImage> images;  // [0] stored, [1] zlib
    std::string paths[2];

    PackFixture()
    {
        // BuildPackIndex takes no folder argument, so the base folder must be in this global, and
        // both packs written, before the call at the end.
        g_baseFolderNative = folder.native;
        InitUnscrambleTables();
        InitPathSpecialChars();
        // A fixed seed gives the same entry sizes and bytes in every run, so figures from
        // different runs compare the same work.
        std::mt19937 rng(1);
        for (int compression = 0; compression < 2; compression++) {
            PackSpec spec;
            for (int i = 0; i < PACK_ENTRIES; i++) {
                PackEntrySpec e;
                e.name = EntryName(compression, i);
                e.compression = uint8_t(compression);
                e.repairTrailer = true;
                // Sizes run from 2048 to 10239 bytes.
                e.data.resize(2048 + rng() % 8192);
                // In each block of 64 bytes the first 48 repeat the block's number and the last 16
                // are random, so zlib finds something to compress but not everything. Byte 130 is
                // at offset 2 of block 2 and becomes 2; byte 180 is at offset 52 and is random.
                for (size_t k = 0; k < e.data.size(); k++) e.data[k] = uint8_t(k % 64 < 48 ? k / 64 : rng());
                spec.entries.push_back(std::move(e));
            }
            images.push_back(BuildPack(spec));
            paths[compression] = folder.Write(compression ? "zlib.opf" : "stored.opf", images.back().bytes);
        }
        if (BuildPackIndex() != 0) std::abort();
    }
};

PackFixture& Fixture()
{
    // Built on the first call and kept until exit. Callers fetch it before their timed loop, so
    // writing the packs is not measured.
    static PackFixture fixture;
    return fixture;
}

void BM_LoadPackEntries(benchmark::State& state)
{
    PackFixture& f = Fixture();
    const int compression = int(state.range(0));
    std::vector<std::string> names;
    // The names are formatted ahead of the loop, which leaves only the loading in the measured
    // time.
    for (int i = 0; i < PACK_ENTRIES; i++) names.push_back(EntryName(compression, i));
    for (auto _ : state) {
        for (const std::string& name : names) {
            FileRecord r;
            if (LoadWholeFile(&r, name.c_str(), 1, 1) != 0) std::abort();
            benchmark::DoNotOptimize(r.data.data());
        }
    }
    (void)f;
}

// The same bytes read with one open, seek and read per entry, then inflated.
void BM_ReadAndInflate(benchmark::State& state)
{
    PackFixture& f = Fixture();
    const int compression = int(state.range(0));
    const PackImage& image = f.images[size_t(compression)];
    std::vector<uint32_t> rawSizes;
    for (int i = 0; i < PACK_ENTRIES; i++) {
        // The raw size lies 19 bytes past the entry's position, as a little-endian u32. It is read
        // here, untimed, because uncompress needs a buffer of the full size.
        const uint8_t* p = image.bytes.data() + image.entries[size_t(i)].entryPos + 4 + 1 + 12 + 2;
        rawSizes.push_back(LoadU32Le(p));
    }
    for (auto _ : state) {
        for (int i = 0; i < PACK_ENTRIES; i++) {
            const PackEntryLayout& e = image.entries[size_t(i)];
            std::FILE* file = std::fopen(f.paths[compression].c_str(), "rb");
            std::vector<uint8_t> stored(e.storedSize);
            std::fseek(file, long(e.dataOffset), SEEK_SET);
            if (std::fread(stored.data(), 1, stored.size(), file) != stored.size()) std::abort();
            std::fclose(file);
            if (compression) {
                std::vector<uint8_t> raw(rawSizes[size_t(i)]);
                // uncompress takes the buffer's capacity in this variable and replaces it with the
                // number of bytes written.
                uLongf length = uLongf(raw.size());
                uncompress(raw.data(), &length, stored.data(), uLong(stored.size()));
                benchmark::DoNotOptimize(raw.data());
            }
            benchmark::DoNotOptimize(stored.data());
        }
    }
}

void BM_LocateMisses(benchmark::State& state)
{
    Fixture();
    const uint8_t order[4] = {1, 2, 3, 4};
    std::memcpy(g_imageExtensionOrder, order, 4);
    LocateEveryMiss(state, MissNames(LOCATE_NAMES));
}

// One stat call for each candidate the locator tries (four extensions per name).
void BM_StatMisses(benchmark::State& state)
{
    PackFixture& f = Fixture();
    // 500 names with four extensions make 2000 paths, joined before timing starts so that the loop
    // holds stat calls and no string building.
    std::vector<std::string> paths;
    for (const std::string& name : MissNames(LOCATE_NAMES))
        for (const char* ext : {".png", ".bmp", ".jpg", ".gif"}) paths.push_back(f.folder.native + name + ext);
    for (auto _ : state) {
        for (const std::string& p : paths) {
            struct stat st;
            benchmark::DoNotOptimize(stat(p.c_str(), &st));
        }
    }
}

struct IndexFixture {
    GameFolder folder;
    IndexFixture()
    {
        // Replaces the base folder set by PackFixture; from here on BuildPackIndex works on this
        // folder.
        g_baseFolderNative = folder.native;
        InitUnscrambleTables();
        PackSpec spec;
        // The entries get a name but no data, since this pack is indexed and none of its entries
        // is loaded.
        for (int i = 0; i < INDEX_ENTRIES; i++) {
            PackEntrySpec e;
            e.name = "ovbin\\file" + std::to_string(i) + ".obn";
            spec.entries.push_back(std::move(e));
        }
        WritePack(folder, "big.opf", spec);
    }
};

void BM_BuildIndex(benchmark::State& state)
{
    // PackFixture must be constructed before IndexFixture: its constructor also sets the base
    // folder, and the one that runs last wins.
    Fixture();
    // Static because the library may call this function several times while it settles the
    // iteration count, and the large pack should be written once.
    static IndexFixture index;
    for (auto _ : state) {
        if (BuildPackIndex() != 0) std::abort();
        benchmark::DoNotOptimize(g_packIndex.data());
    }
}

void BM_SortU32(benchmark::State& state)
{
    std::mt19937 rng(5);
    std::vector<uint32_t> values(INDEX_ENTRIES);
    for (uint32_t& v : values) v = uint32_t(rng());
    for (auto _ : state) {
        // Sorting works in place, so each iteration needs a fresh unsorted copy; without it, later
        // iterations would sort sorted values. The copying counts towards the baseline's time.
        std::vector<uint32_t> copy = values;
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}

// Keeps each run's time so the ratios can be printed once everything has run.

}  // namespace

// Benchmarks run in the order of registration by default. BM_BuildIndex has to stay after those
// that use the first two packs, because it changes the base folder and rebuilds the shared index.
// Arg(0) selects the stored pack and Arg(1) the zlib one.
BENCHMARK(BM_LoadPackEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateMisses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatMisses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortU32)->Unit(benchmark::kMillisecond);

namespace {

void PrintFigures(RatioReporter& reporter)
{
    // The run names must match the registered ones exactly, and the library appends the argument:
    // BM_LoadPackEntries with Arg(1) is kept as BM_LoadPackEntries/1.
    const struct {
        const char* what;
        const char* run;
        const char* baseline;
    } ratios[] = {
        {"stored pack entries, loader / read", "BM_LoadPackEntries/0", "BM_ReadAndInflate/0"},
        {"zlib pack entries, loader / read + uncompress", "BM_LoadPackEntries/1", "BM_ReadAndInflate/1"},
        {"locator misses / stat of absent names", "BM_LocateMisses", "BM_StatMisses"},
        {"index of 100000 entries / std::sort of 100000 u32", "BM_BuildIndex", "BM_SortU32"},
    };
    for (const auto& r : ratios) reporter.PrintRatio(r.what, r.run, r.baseline);
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
