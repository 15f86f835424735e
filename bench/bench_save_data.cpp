// Cost of the save-data file paths against their baselines, each printed as a ratio at the end. On a
// file of 200 layer slots of about 100 KB: appending one slot and rewriting one, against reading the old
// file and writing the new bytes once with one flush (the least any crash-safe write does) and against
// appending in place on a copy without a flush (what the safety costs); building a 1280 x 720 layer slot
// against compress2 at level 1 of its bytes; loading one slot against a positioned read and uncompress
// of its record.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "core/object_tree.h"
#include "graphics/layer.h"
#include "graphics/save_data.h"
#include "platform/files.h"
#include "resource/save_slots.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/save_writer.h"

namespace {

constexpr int FILE_SLOTS = 200;
constexpr int SLOT_SIDE = 160;  // 160 x 160 x 4 = 102400 bytes of noise: about 100 KB compressed
constexpr int WIDE_W = 1280, WIDE_H = 720;
const char SAVE_PATH[] = "save\\bench.sd";

SaveBytes Noise(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    SaveBytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(rng());
    return bytes;
}

struct SaveFixture {
    HeadlessPlatform platform;
    GameFolder folder;
    SaveBytes file;
    SaveBytes slotPayload;
    SaveBytes extraRecord;  // one record of slot 201 as the file holds it
    std::string native;

    SaveFixture()
    {
        SaveFileSpec spec;
        for (int s = 1; s <= FILE_SLOTS; s++)
            spec.records.push_back(
                {uint32_t(s), 1, 1, LayerPayload(SLOT_SIDE, SLOT_SIDE, Noise(SLOT_SIDE * SLOT_SIDE * 4, uint32_t(s)))});
        file = BuildSaveFile(spec);
        slotPayload = LayerPayload(SLOT_SIDE, SLOT_SIDE, Noise(SLOT_SIDE * SLOT_SIDE * 4, 999));
        extraRecord = BuildSaveRecord({201, 1, 1, slotPayload});
        native = folder.native + "save/bench.sd";
        Restore();
    }
    void Restore() { folder.Write(SAVE_PATH, file); }
    void Pend(int32_t slot) const
    {
        FreeSaveSlotBuffers(-1);
        const SavePayloadPart part{slotPayload.data(), slotPayload.size()};
        SerializeSaveSlot(slot, 1, &part, 1, int64_t(slotPayload.size()));
    }
};

SaveFixture& Fixture()
{
    static SaveFixture fixture;
    return fixture;
}

void WriteSlot(benchmark::State& state, int32_t slot)
{
    SaveFixture& f = Fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.Restore();
        f.Pend(slot);
        state.ResumeTiming();
        FileError error;
        if (WriteSaveFile(SAVE_PATH, &error) != SAVE_WRITE_DONE) state.SkipWithError("write failed");
    }
}

void BM_SaveAppend(benchmark::State& state) { WriteSlot(state, 201); }
void BM_SaveRewrite(benchmark::State& state) { WriteSlot(state, 100); }

// Reads the old file and writes the new bytes once: a temporary, one flush, a rename.
void BM_ReadThenWriteOnce(benchmark::State& state)
{
    SaveFixture& f = Fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.Restore();
        state.ResumeTiming();
        SaveBytes bytes;
        if (FilesReadWholeNative(f.native, bytes) != 0) state.SkipWithError("read failed");
        bytes.insert(bytes.end(), f.extraRecord.begin(), f.extraRecord.end());
        const std::string temp = f.native + ".tmp";
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || fsync(fd) != 0)
            state.SkipWithError("write failed");
        close(fd);
        rename(temp.c_str(), f.native.c_str());
    }
}

// Appends in place as "r+b" would: the record at the end, then count and table, without a flush.
void BM_InPlaceAppendNoSync(benchmark::State& state)
{
    SaveFixture& f = Fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.Restore();
        state.ResumeTiming();
        const int fd = open(f.native.c_str(), O_RDWR);
        uint8_t head[4112];
        if (fd < 0 || pread(fd, head, sizeof head, 0) != ssize_t(sizeof head)) state.SkipWithError("read failed");
        const off_t end = lseek(fd, 0, SEEK_END);
        if (write(fd, f.extraRecord.data(), f.extraRecord.size()) != ssize_t(f.extraRecord.size()))
            state.SkipWithError("write failed");
        const uint32_t at = uint32_t(end), count = FILE_SLOTS + 1;
        std::memcpy(head + 8, &count, 4);
        std::memcpy(head + 16 + 4 * 200, &at, 4);
        if (pwrite(fd, head + 8, sizeof head - 8, 8) != ssize_t(sizeof head - 8)) state.SkipWithError("write failed");
        close(fd);
    }
}

struct WideLayer {
    ObjectNode* node = nullptr;
    SaveBytes raw;  // the payload the slot compresses
    WideLayer()
    {
        node = AllocTreeNode("wide", 4, 0);
        LayerRecord* record = CreateLayerRecord(node);
        record->width = WIDE_W;
        record->height = WIDE_H;
        AllocLayerPixels(record->pixels, WIDE_W, WIDE_H, nullptr);
        std::mt19937 rng(5);
        // A picture-like image: smooth rows with a little noise.
        for (int64_t i = 0; i < int64_t(WIDE_W) * WIDE_H * 4; i++)
            record->pixels[size_t(i)] = uint8_t((i / 4 % WIDE_W) / 5 + (i / (4 * WIDE_W)) / 3 + int(rng() % 4));
        raw = LayerPayload(WIDE_W, WIDE_H, SaveBytes(record->pixels.get(), record->pixels.get() + WIDE_W * WIDE_H * 4));
    }
};

WideLayer& Wide()
{
    static WideLayer wide;
    return wide;
}

void BM_BuildLayerSlot(benchmark::State& state)
{
    Fixture();
    SaveTarget target;
    target.layer = Wide().node;
    for (auto _ : state) {
        FreeSaveSlotBuffers(-1);
        if (BuildLayerSaveSlot(target, 1) != 0) state.SkipWithError("build failed");
    }
}

void BM_Compress2Layer(benchmark::State& state)
{
    const SaveBytes& raw = Wide().raw;
    SaveBytes out(compressBound(uLong(raw.size())));
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, raw.data(), uLong(raw.size()), 1);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_LoadSlot(benchmark::State& state)
{
    SaveFixture& f = Fixture();
    f.Restore();
    for (auto _ : state) {
        SaveRecord record;
        std::unique_ptr<uint8_t[]> payload;
        if (ReadSaveSlot(SAVE_PATH, 100, &record, &payload) != SAVE_READ_DONE) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(payload.get());
    }
}

void BM_PreadAndUncompress(benchmark::State& state)
{
    SaveFixture& f = Fixture();
    f.Restore();
    const ParsedSaveFile parsed = ParseSaveFile(f.file);
    const ParsedSaveRecord& r = parsed.records[99];
    std::vector<uint8_t> packed(r.compressedSize), raw(r.rawSize);
    for (auto _ : state) {
        const int fd = open(f.native.c_str(), O_RDONLY);
        if (pread(fd, packed.data(), packed.size(), r.offset + 16) != ssize_t(packed.size())) state.SkipWithError("read");
        close(fd);
        uLongf size = uLongf(raw.size());
        uncompress(raw.data(), &size, packed.data(), uLong(packed.size()));
        benchmark::DoNotOptimize(raw.data());
    }
}

}  // namespace

BENCHMARK(BM_SaveAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRewrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadThenWriteOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InPlaceAppendNoSync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLayerSlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress2Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSlot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreadAndUncompress)->Unit(benchmark::kMicrosecond);

namespace {

void PrintFigures(RatioReporter& reporter)
{
    const struct {
        const char* what;
        const char* run;
        const char* baseline;
    } ratios[] = {
        {"append one slot / read + write once with one flush", "BM_SaveAppend", "BM_ReadThenWriteOnce"},
        {"rewrite one slot / read + write once with one flush", "BM_SaveRewrite", "BM_ReadThenWriteOnce"},
        {"append one slot / in-place append without flush", "BM_SaveAppend", "BM_InPlaceAppendNoSync"},
        {"build a 1280x720 layer slot / compress2 level 1", "BM_BuildLayerSlot", "BM_Compress2Layer"},
        {"load one slot / pread + uncompress of its record", "BM_LoadSlot", "BM_PreadAndUncompress"},
    };
    for (const auto& r : ratios) reporter.PrintRatio(r.what, r.run, r.baseline);
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
