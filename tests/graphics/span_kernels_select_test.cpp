// The processor probe and the kernel level: which CPUID bits set which flags, when a leaf is asked at all,
// the level from the flags and the settings switches, the forced-form hook, and AllocZeroed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/config.h"
#include "shell/engine_settings.h"
#include "graphics/span_kernels.h"
#include "platform/system.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"

namespace {

// Flag positions in g_cpuFeatures: MMX, 3DNow!, extended 3DNow!, SSE, SSE2, SSE3, SSSE3, SSE4.1, SSE4.2,
// SSE4a, XOP.
constexpr int MMX = 0, NOW3D = 1, NOW3D_EXT = 2, SSE = 3, SSE2 = 4, SSE3 = 5, SSSE3 = 6, SSE41 = 7, SSE42 = 8,
              SSE4A = 9, XOP = 10, FLAGS = 11;

constexpr uint32_t EDX_MMX = 1u << 23, EDX_SSE = 1u << 25, EDX_SSE2 = 1u << 26;

// A processor whose highest leaves reach 1 and 0x80000001, with the given feature registers.
std::vector<SystemCpuidLeaf> Processor(uint32_t ecx1, uint32_t edx1, uint32_t ecxExt = 0, uint32_t edxExt = 0)
{
    return {{0, 1, 0, 0, 0}, {1, 0, 0, ecx1, edx1}, {0x80000000u, 0x80000001u, 0, 0, 0},
            {0x80000001u, 0, 0, ecxExt, edxExt}};
}

std::vector<int> SetFlags()
{
    std::vector<int> set;
    for (int f = 0; f < FLAGS; ++f)
        if (g_cpuFeatures[f]) set.push_back(f);
    return set;
}

// The level the filled table behaves as: the level-1 cross-fade at 128 adds halves (255, 255 -> 254),
// the level-2 one rounds (-> 255).
int BehavesAsLevel()
{
    alignas(8) uint8_t dst[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    const uint8_t src[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    SpanKernel<SPAN_LERP>()(dst, src, 128, 8);
    return dst[0] == 254 ? 1 : 2;
}

class SpanKernelSelect : public ::testing::Test {
protected:
    // The settings switches start at their defaults.
    void SetUp() override { g_useSseKernels = g_useSse2Kernels = 1; }
    void TearDown() override
    {
        SystemClearCpuidOverride();
        ForceSpanKernelVariant(-1);
    }
};

}  // namespace

TEST_F(SpanKernelSelect, EachCpuidBitSetsItsOwnFlag)
{
    struct Row {
        uint32_t ecx1, edx1, ecxExt, edxExt;
        int flag;
    };
    const Row rows[] = {
        {0, 1u << 23, 0, 0, MMX},    {0, 1u << 25, 0, 0, SSE},     {0, 1u << 26, 0, 0, SSE2},
        {1u << 0, 0, 0, 0, SSE3},    {1u << 9, 0, 0, 0, SSSE3},    {1u << 19, 0, 0, 0, SSE41},
        {1u << 20, 0, 0, 0, SSE42},  {0, 0, 0, 1u << 31, NOW3D},   {0, 0, 0, 1u << 30, NOW3D_EXT},
        {0, 0, 1u << 6, 0, SSE4A},   {0, 0, 1u << 11, 0, XOP},
    };
    for (const Row& row : rows) {
        SystemOverrideCpuid(1, Processor(row.ecx1, row.edx1, row.ecxExt, row.edxExt));
        DetectCpuFeatures();
        EXPECT_EQ(SetFlags(), std::vector<int>{row.flag}) << "flag " << row.flag;
    }
    // Bits of no interest set nothing.
    SystemOverrideCpuid(1, Processor(~((1u << 0) | (1u << 9) | (1u << 19) | (1u << 20)),
                                     ~(EDX_MMX | EDX_SSE | EDX_SSE2), ~((1u << 6) | (1u << 11)),
                                     ~((1u << 31) | (1u << 30))));
    DetectCpuFeatures();
    EXPECT_EQ(SetFlags(), std::vector<int>{});
}

TEST_F(SpanKernelSelect, LeavesPastTheReportedRangeAreNotAsked)
{
    struct Row {
        const char* what;
        int hasCpuid;
        std::vector<SystemCpuidLeaf> leaves;
        std::vector<int> flags;
    };
    const uint32_t all = 0xFFFFFFFFu;
    const Row rows[] = {
        {"no CPUID at all", 0, Processor(all, all, all, all), {}},
        {"highest leaf 0", 1, {{0, 0, 0, 0, 0}, {1, 0, 0, all, all}, {0x80000000u, 0x80000001u, 0, 0, 0},
                               {0x80000001u, 0, 0, all, all}},
         {NOW3D, NOW3D_EXT, SSE4A, XOP}},
        {"highest extended leaf 0x80000000", 1, {{0, 1, 0, 0, 0}, {1, 0, 0, all, all},
                                                 {0x80000000u, 0x80000000u, 0, 0, 0}, {0x80000001u, 0, 0, all, all}},
         {MMX, SSE, SSE2, SSE3, SSSE3, SSE41, SSE42}},
        {"a highest leaf that reads as negative still counts", 1,
         {{0, 0x80000001u, 0, 0, 0}, {1, 0, 0, 0, EDX_SSE}}, {SSE}},
        {"everything", 1, Processor(all, all, all, all),
         {MMX, NOW3D, NOW3D_EXT, SSE, SSE2, SSE3, SSSE3, SSE41, SSE42, SSE4A, XOP}},
    };
    for (const Row& row : rows) {
        for (int f = 0; f < FLAGS; ++f) g_cpuFeatures[f] = 1;  // an earlier probe's answer does not linger
        SystemOverrideCpuid(row.hasCpuid, row.leaves);
        EXPECT_EQ(IsCpuidSupported(), row.hasCpuid) << row.what;
        DetectCpuFeatures();
        EXPECT_EQ(SetFlags(), row.flags) << row.what;
    }
}

TEST_F(SpanKernelSelect, LevelFromTheProcessorAndTheSwitches)
{
    struct Row {
        uint32_t edx;
        uint8_t useSse, useSse2;
        int level;
    };
    const Row rows[] = {
        {0, 1, 1, 1},
        {EDX_MMX, 1, 1, 1},
        {EDX_MMX | EDX_SSE, 1, 1, 2},
        {EDX_MMX | EDX_SSE, 0, 1, 1},
        {EDX_MMX | EDX_SSE, 1, 0, 2},
        {EDX_MMX | EDX_SSE | EDX_SSE2, 1, 1, 3},
        {EDX_MMX | EDX_SSE | EDX_SSE2, 1, 0, 2},
        {EDX_MMX | EDX_SSE | EDX_SSE2, 0, 0, 1},
        // The SSE2 test stands apart from the SSE one.
        {EDX_MMX | EDX_SSE | EDX_SSE2, 0, 1, 3},
        {EDX_MMX | EDX_SSE2, 1, 1, 3},
        {EDX_MMX | EDX_SSE2, 1, 0, 1},
    };
    for (const Row& row : rows) {
        SystemOverrideCpuid(1, Processor(0, row.edx));
        g_useSseKernels = row.useSse;
        g_useSse2Kernels = row.useSse2;
        SelectSpanKernels();
        EXPECT_EQ(ChooseSpanKernelLevel(), row.level) << "edx " << row.edx << " switches " << int(row.useSse)
                                                      << int(row.useSse2);
        EXPECT_EQ(BehavesAsLevel(), row.level == 1 ? 1 : 2);
        for (int slot = 0; slot < SPAN_KERNEL_COUNT; ++slot) {
            int last = SpanKernelVariantCount(slot, row.level) - 1;
            while (last > 0 && !SpanKernelVariantRunnable(slot, row.level, last)) --last;
            EXPECT_EQ(g_spanKernels[slot], SpanKernelVariantEntry(slot, row.level, last)) << "slot " << slot;
        }
    }
    // No CPUID: level 1 whatever the switches say.
    SystemOverrideCpuid(0, {});
    g_useSseKernels = g_useSse2Kernels = 1;
    SelectSpanKernels();
    EXPECT_EQ(ChooseSpanKernelLevel(), 1);
    EXPECT_EQ(BehavesAsLevel(), 1);
}

// Words 2 and 3 of ovcfg.dat switch the SSE and SSE2 levels off and on.
TEST_F(SpanKernelSelect, SettingsWordsDecideTheLevelOnAnSse2Processor)
{
    struct Row {
        uint32_t word2, word3;
        int level;
    };
    const Row rows[] = {{0, 0, 1}, {0, 1, 3}, {1, 0, 2}, {1, 1, 3}, {7, 0, 2}};
    for (const Row& row : rows) {
        GameFolder folder;
        std::vector<uint32_t> words = NeutralEngineSettingWords();
        words[2] = row.word2;
        words[3] = row.word3;
        WriteEngineSettings(folder, words);
        g_useSseKernels = g_useSse2Kernels = 1;
        ASSERT_EQ(LoadEngineConfigDat(), 0);
        SystemOverrideCpuid(1, Processor(0, EDX_MMX | EDX_SSE | EDX_SSE2));
        SelectSpanKernels();
        EXPECT_EQ(ChooseSpanKernelLevel(), row.level) << "words " << row.word2 << ", " << row.word3;
    }
}

#if defined(__x86_64__)
// Every x86-64 processor has MMX, SSE and SSE2, so the real probe picks level 3 by default.
TEST_F(SpanKernelSelect, RealProcessorReachesLevel3)
{
    EXPECT_EQ(IsCpuidSupported(), 1);
    SelectSpanKernels();
    EXPECT_EQ(g_cpuHasMmx, 1);
    EXPECT_EQ(g_cpuHasSse, 1);
    EXPECT_EQ(g_cpuHasSse2, 1);
    EXPECT_EQ(ChooseSpanKernelLevel(), 3);
}
#endif

TEST_F(SpanKernelSelect, ForcedFormAndTheQueries)
{
    SystemOverrideCpuid(1, Processor(0, EDX_MMX | EDX_SSE | EDX_SSE2));
    DetectCpuFeatures();
    ForceSpanKernelVariant(0);
    FillSpanKernels(2);
    for (int slot = 0; slot < SPAN_KERNEL_COUNT; ++slot) {
        EXPECT_EQ(g_spanKernels[slot], SpanKernelVariantEntry(slot, 2, 0)) << "slot " << slot;
        EXPECT_STREQ(SpanKernelVariantName(slot, 2, 0), "scalar");
    }
    // A form that does not exist is not forced: the last runnable one is taken.
    ForceSpanKernelVariant(99);
    FillSpanKernels(1);
    for (int slot = 0; slot < SPAN_KERNEL_COUNT; ++slot) {
        int last = SpanKernelVariantCount(slot, 1) - 1;
        while (last > 0 && !SpanKernelVariantRunnable(slot, 1, last)) --last;
        EXPECT_EQ(g_spanKernels[slot], SpanKernelVariantEntry(slot, 1, last)) << "slot " << slot;
    }
    // Levels 2 and 3 hold the same routines; the level-1 routine names differ where the table says so.
    EXPECT_STREQ(SpanKernelRoutineName(SPAN_LERP, 1), "LerpSpanMmx");
    EXPECT_STREQ(SpanKernelRoutineName(SPAN_LERP, 2), "LerpSpanSse");
    EXPECT_STREQ(SpanKernelRoutineName(SPAN_FILL_DWORD, 3), "FillSpanDwordsAligned");
    EXPECT_STREQ(SpanKernelRoutineName(SPAN_OVER, 3), "OverSpan");
    for (int slot = 0; slot < SPAN_KERNEL_COUNT; ++slot)
        EXPECT_STREQ(SpanKernelRoutineName(slot, 2), SpanKernelRoutineName(slot, 3));
    EXPECT_EQ(SpanKernelVariantEntry(SPAN_KERNEL_COUNT, 1, 0), nullptr);
    EXPECT_EQ(SpanKernelVariantEntry(-1, 1, 0), nullptr);
    EXPECT_EQ(SpanKernelVariantEntry(SPAN_COPY, 0, 0), nullptr);
    EXPECT_EQ(SpanKernelVariantEntry(SPAN_COPY, 4, 0), nullptr);
    EXPECT_EQ(SpanKernelVariantEntry(SPAN_COPY, 1, -1), nullptr);
    EXPECT_EQ(SpanKernelVariantEntry(SPAN_COPY, 1, SpanKernelVariantCount(SPAN_COPY, 1)), nullptr);
    EXPECT_EQ(SpanKernelVariantRunnable(SPAN_COPY, 1, 99), 0);
}

namespace {

uint8_t* g_zeroedBlock;
size_t g_zeroedSize;

void RecordingZero(uint8_t* dst, size_t len)
{
    g_zeroedBlock = dst;
    g_zeroedSize = len;
    for (size_t i = 0; i < len; ++i) dst[i] = 0;
}

}  // namespace

// AllocZeroed zeroes through the table's zeroing slot, whatever routine it holds.
TEST_F(SpanKernelSelect, AllocZeroedZeroesThroughSlot0)
{
    SelectSpanKernels();
    for (size_t size : {size_t(1), size_t(7), size_t(4096), size_t(100000)}) {
        auto* block = static_cast<uint8_t*>(AllocZeroed(size));
        ASSERT_NE(block, nullptr);
        size_t nonZero = 0;
        for (size_t i = 0; i < size; ++i) nonZero += block[i] != 0;
        EXPECT_EQ(nonZero, 0u) << size;
        std::free(block);
    }
    g_spanKernels[SPAN_ZERO] = MakeSpanKernelEntry<SPAN_ZERO>(RecordingZero);
    auto* block = static_cast<uint8_t*>(AllocZeroed(24));
    EXPECT_EQ(g_zeroedBlock, block);
    EXPECT_EQ(g_zeroedSize, 24u);
    std::free(block);
}
