// Cost of the Shift-JIS to UTF-8 conversion every message text and file name goes through, against a
// plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/ratio_reporter.h"
#include "platform/text.h"

namespace {

// Repeats the sample line until it holds at least `bytes` bytes, then cuts it, so the last repeat
// may be broken off.
std::string MessageText(size_t bytes)
{
    static const char kLine[] = "今日は晴れ。ソフトの表示テスト、abc 123。";
    std::string text;
    while (text.size() < bytes) text += kLine;
    // An odd length loses one more byte (65 gives 64); the registered sizes, 64 and 4096, stay as
    // they are.
    text.resize(bytes - bytes % 2);
    return text;
}

void BM_Cp932ToUtf8(benchmark::State& state)
{
    const std::string text = MessageText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(TextCp932ToUtf8(text));
    // Throughput counts the input bytes, not the length of the converted text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_CopyBaseline(benchmark::State& state)
{
    const std::string text = MessageText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // A new zero-filled string each round, so the baseline pays for allocation and fill
        // besides the copy.
        std::string copy(text.size(), '\0');
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_Cp932ToUtf8)->Arg(64)->Arg(4096);
BENCHMARK(BM_CopyBaseline)->Arg(64)->Arg(4096);
int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
