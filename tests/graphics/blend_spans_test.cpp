// The blend spans of every table, mode and column against the independent reference; the spans that hand
// their row to a span kernel against that kernel called directly on the same bytes at the same addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/span_kernels.h"
#include "graphics/blend_tables.h"
#include "tests/graphics/blend_reference.h"

namespace {

using blendref::Table;

void InitTables(int level)
{
    FillSpanKernels(level);
    BuildMulDivTables();
    InitBlendTables();
}

// The spans whose rows go to a span kernel, and that kernel.
struct Forward {
    Table table;
    int mode, column, slot;
};
const Forward kForwards[] = {
    {blendref::OPAQUE, BLEND_NORMAL, 1, SPAN_COPY},
    {blendref::OPAQUE, BLEND_ADD, 1, SPAN_ADD},
    {blendref::OPAQUE, BLEND_SUBTRACT, 1, SPAN_SUBTRACT},
    {blendref::OPAQUE, BLEND_MULTIPLY, 1, SPAN_MULTIPLY},
    {blendref::OPAQUE, BLEND_SCREEN, 1, SPAN_SCREEN},
    {blendref::OPAQUE, BLEND_LIGHTEN, 1, SPAN_LIGHTEN},
    {blendref::OPAQUE, BLEND_DARKEN, 1, SPAN_DARKEN},
    {blendref::OPAQUE, BLEND_LINEAR_BURN, 1, SPAN_LINEAR_BURN},
    {blendref::OPAQUE, BLEND_LINEAR_LIGHT, 1, SPAN_LINEAR_LIGHT},
    {blendref::OPAQUE, BLEND_NORMAL, 0, SPAN_LERP},
    {blendref::OPAQUE, BLEND_ADD, 0, SPAN_ADD_OPACITY},
    {blendref::OPAQUE, BLEND_SCREEN, 0, SPAN_SCREEN_OPACITY},
    {blendref::ALPHA, BLEND_NORMAL, 1, SPAN_ALPHA},
    {blendref::ALPHA, BLEND_NORMAL, 0, SPAN_ALPHA_OPACITY},
    {blendref::MASK, BLEND_NORMAL, 1, SPAN_MASK},
};

const Forward* FindForward(Table table, int mode, int column)
{
    for (const Forward& f : kForwards)
        if (f.table == table && f.mode == mode && f.column == column) return &f;
    return nullptr;
}

// The arguments of one call beyond the rows.
struct Args {
    int32_t opacity = 256;
    int32_t progress = 0, vague = 256;
};

void RunKernel(int slot, uint8_t* dst, const uint8_t* src, const uint8_t* mask, const Args& a, size_t len)
{
    switch (slot) {
    case SPAN_LERP: SpanKernel<SPAN_LERP>()(dst, src, a.opacity, len); return;
    case SPAN_ADD_OPACITY: SpanKernel<SPAN_ADD_OPACITY>()(dst, src, a.opacity, len); return;
    case SPAN_SCREEN_OPACITY: SpanKernel<SPAN_SCREEN_OPACITY>()(dst, src, a.opacity, len); return;
    case SPAN_ALPHA_OPACITY: SpanKernel<SPAN_ALPHA_OPACITY>()(dst, src, a.opacity, len); return;
    case SPAN_MASK: SpanKernel<SPAN_MASK>()(dst, src, mask, a.progress, a.vague, len); return;
    default: reinterpret_cast<SpanBinaryFn>(g_spanKernels[slot])(dst, src, len); return;
    }
}

void RunSpan(Table table, int mode, int column, uint8_t* dst, const uint8_t* src, const uint8_t* mask,
             const Args& a, size_t len)
{
    int slot = mode * 2 + column;
    switch (table) {
    case blendref::OPAQUE: g_blendSpansOpaque[slot](dst, src, a.opacity, len); return;
    case blendref::ALPHA: g_blendSpansAlpha[slot](dst, src, a.opacity, len); return;
    case blendref::MASK: g_blendSpansMask[slot](dst, src, mask, a.progress, a.vague, len); return;
    case blendref::ALPHA_MASK: g_blendSpansAlphaMask[slot](dst, src, mask, a.progress, a.vague, len); return;
    }
}

// What the span must give: the kernel's result for a forwarded span, else the reference rule.
void Expect(Table table, int mode, int column, uint8_t* dst, const uint8_t* src, const uint8_t* mask,
            const Args& a, size_t len)
{
    if (const Forward* f = FindForward(table, mode, column)) {
        RunKernel(f->slot, dst, src, mask, a, len);
        return;
    }
    blendref::SpanCall c;
    c.table = table;
    c.mode = mode;
    c.column = column;
    c.opacity = a.opacity;
    c.len = len;
    c.src = src;
    c.mask = mask;
    c.weights = g_maskWeights;
    blendref::Span(c, dst);
}

constexpr size_t GUARD = 16;
constexpr size_t ROOM = 160;

// An 8-byte aligned block with guard bytes on both sides of the room a row may use.
struct Arena {
    std::vector<uint64_t> words = std::vector<uint64_t>((GUARD * 2 + ROOM) / 8);
    uint8_t* Base() { return reinterpret_cast<uint8_t*>(words.data()) + GUARD; }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
    size_t Size() const { return words.size() * 8; }
};

// Random bytes with the edge values 0, 1, 127, 128, 254 and 255 mixed in; every 4th byte of a pixel (the
// alpha byte) runs through the edge values and random ones in turn.
void FillBytes(std::mt19937& rng, uint8_t* p, size_t n)
{
    static const uint8_t kEdges[] = {0, 1, 127, 128, 254, 255};
    for (size_t i = 0; i < n; ++i) {
        uint32_t r = rng();
        p[i] = (r & 3) == 0 ? kEdges[(r >> 2) % 6] : uint8_t(r >> 8);
        if (i % 4 == 3 && (i / 4) % 2 == 0) p[i] = kEdges[(i / 8) % 6];
    }
}

std::string Describe(Table table, int mode, int column, const Args& a, size_t len, size_t dstOff, size_t srcOff)
{
    static const char* kTables[] = {"opaque", "alpha", "mask", "alpha-mask"};
    return std::string(kTables[table]) + " mode " + std::to_string(mode) + " column " + std::to_string(column) +
           " opacity " + std::to_string(a.opacity) + " progress " + std::to_string(a.progress) + " vague " +
           std::to_string(a.vague) + " len " + std::to_string(len) + " dst+" + std::to_string(dstOff) +
           " src+" + std::to_string(srcOff);
}

// Runs one span over fresh bytes and its expectation over the same bytes at the same address classes;
// the whole arenas, guards included, must agree. False after a reported mismatch.
bool CheckOne(std::mt19937& rng, Table table, int mode, int column, const Args& a, size_t len, size_t dstOff,
              size_t srcOff)
{
    Arena got, want, src, mask;
    for (Arena* arena : {&got, &src, &mask}) FillBytes(rng, arena->Bytes(), arena->Size());
    std::memcpy(want.Bytes(), got.Bytes(), got.Size());
    const uint8_t* s = src.Base() + srcOff;
    const uint8_t* m = mask.Base() + srcOff;
    RunSpan(table, mode, column, got.Base() + dstOff, s, m, a, len);
    Expect(table, mode, column, want.Base() + dstOff, s, m, a, len);
    for (size_t i = 0; i < got.Size(); ++i) {
        if (got.Bytes()[i] != want.Bytes()[i]) {
            ADD_FAILURE() << Describe(table, mode, column, a, len, dstOff, srcOff) << ": byte "
                          << (long(i) - long(GUARD + dstOff)) << " is " << int(got.Bytes()[i]) << ", want "
                          << int(want.Bytes()[i]);
            return false;
        }
    }
    return true;
}

// The opacities of a column, or for the masked tables the weight set-ups, each filling g_maskWeights.
struct CallSetup {
    Args args;
    int32_t weightOpacity;  // FillMaskWeights's opacity; -1: a hand-made table of edge weights
};

std::vector<CallSetup> SetupsFor(Table table, int column)
{
    if (table == blendref::OPAQUE || table == blendref::ALPHA) {
        if (column == 1) return {{{256, 0, 256}, 0}};
        std::vector<CallSetup> out;
        for (int32_t o : {0, 1, 127, 128, 129, 255}) out.push_back({{o, 0, 256}, 0});
        return out;
    }
    return {
        {{256, 100, 256}, 256}, {{256, 1, 256}, 256},  {{256, 255, 256}, 200}, {{256, 128, 64}, 256},
        {{256, 200, 0}, 255},   {{256, 60, 300}, 256}, {{256, 128, 32}, -1},
    };
}

void PrepareWeights(const CallSetup& setup)
{
    if (setup.weightOpacity >= 0) {
        FillMaskWeights(setup.args.progress, setup.args.vague, setup.weightOpacity);
        return;
    }
    static const int32_t kEdgeWeights[] = {-300, -1, 0, 1, 2, 3, 127, 128, 255, 256};
    for (int m = 0; m < 256; ++m) g_maskWeights[m] = kEdgeWeights[(m * 7) % 10];
}

class BlendSpanSweep : public ::testing::TestWithParam<int> {};

TEST_P(BlendSpanSweep, EveryTableModeAndColumnOverLengthsAndAlignments)
{
    InitTables(GetParam());
    std::mt19937 rng(0x5eed + GetParam());
    const size_t kPixelCounts[] = {0, 1, 2, 3, 5, 7, 8, 9, 17, 33};
    const size_t kOddBytes[] = {1, 2, 3, 5, 6, 7, 9, 11, 13, 15, 31, 63, 129};
    for (int t = 0; t < 4; ++t) {
        Table table = Table(t);
        std::vector<size_t> lengths;
        for (size_t n : kPixelCounts) lengths.push_back(n * 4);
        if (table == blendref::OPAQUE) lengths.insert(lengths.end(), std::begin(kOddBytes), std::end(kOddBytes));
        for (int mode = 0; mode < BLEND_MODE_COUNT; ++mode) {
            for (int column = 0; column < 2; ++column) {
                for (const CallSetup& setup : SetupsFor(table, column)) {
                    PrepareWeights(setup);
                    for (size_t len : lengths)
                        for (size_t dstPixel = 0; dstPixel < 4; ++dstPixel)
                            for (size_t srcPixel = 0; srcPixel < 4; ++srcPixel)
                                if (!CheckOne(rng, table, mode, column, setup.args, len, dstPixel * 4,
                                              srcPixel * 4))
                                    return;
                }
            }
        }
    }
}

// The opaque table works on any byte address too, not only on pixel boundaries.
TEST_P(BlendSpanSweep, OpaqueSpansAtEveryByteAddress)
{
    InitTables(GetParam());
    std::mt19937 rng(0xb17e + GetParam());
    for (int mode = 0; mode < BLEND_MODE_COUNT; ++mode)
        for (int column = 0; column < 2; ++column)
            for (int32_t opacity : {column == 1 ? 256 : 77, column == 1 ? 256 : 128})
                for (size_t len : {size_t(7), size_t(21), size_t(64)})
                    for (size_t dstOff = 0; dstOff < 8; ++dstOff)
                        for (size_t srcOff : {size_t(0), size_t(3), size_t(5)})
                            if (!CheckOne(rng, blendref::OPAQUE, mode, column, {opacity, 0, 256}, len, dstOff,
                                          srcOff))
                                return;
}

// Kernel level 1 and level 3 (level 2 runs the same routines as 3).
INSTANTIATE_TEST_SUITE_P(Levels, BlendSpanSweep, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// Every span that computes its own row, over all 65536 (s, d) pairs in B, G and R and varied alpha and
// mask bytes, against the reference.
TEST(BlendSpansExhaustive, EveryComputedSpanOverAllPairs)
{
    InitTables(1);
    FillMaskWeights(128, 8, 256);  // weights below 1, exactly 1, a ramp and the full 256
    const size_t pixels = 65536, len = pixels * 4;
    std::vector<uint8_t> src(len), canvas(len), mask(len);
    for (size_t i = 0; i < pixels; ++i) {
        for (size_t k = 0; k < 3; ++k) {
            src[i * 4 + k] = uint8_t(i >> 8);
            canvas[i * 4 + k] = uint8_t(i);
        }
        src[i * 4 + 3] = uint8_t(i * 37 + 11);
        canvas[i * 4 + 3] = uint8_t(i * 53);
        mask[i * 4] = uint8_t(i * 101 + 7);
    }
    std::vector<uint8_t> got(len), want(len);
    for (int t = 0; t < 4; ++t) {
        for (int mode = 0; mode < BLEND_MODE_COUNT; ++mode) {
            for (int column = 0; column < 2; ++column) {
                if (FindForward(Table(t), mode, column)) continue;
                std::vector<int32_t> opacities = {256};
                if (column == 0 && t <= blendref::ALPHA) opacities = {1, 128, 255};
                for (int32_t opacity : opacities) {
                    Args a{opacity, 128, 8};
                    got = canvas;
                    want = canvas;
                    RunSpan(Table(t), mode, column, got.data(), src.data(), mask.data(), a, len);
                    Expect(Table(t), mode, column, want.data(), src.data(), mask.data(), a, len);
                    if (got != want) {
                        size_t i = 0;
                        while (got[i] == want[i]) ++i;
                        ADD_FAILURE() << Describe(Table(t), mode, column, a, len, 0, 0) << ": pixel " << i / 4
                                      << " byte " << i % 4 << " is " << int(got[i]) << ", want " << int(want[i]);
                    }
                }
            }
        }
    }
}

// One pixel through one span; `dst` is changed in place.
void OnePixel(BlendSpanFn span, uint8_t* dst, const uint8_t* src, int32_t opacity)
{
    alignas(8) uint8_t d[8] = {}, s[8] = {};
    std::memcpy(d, dst, 4);
    std::memcpy(s, src, 4);
    span(d, s, opacity, 4);
    std::memcpy(dst, d, 4);
}

TEST(BlendSpansEdges, NormalAtFullOpacityCopiesTheAlphaByteToo)
{
    for (int level : {1, 3}) {
        InitTables(level);
        uint8_t dst[4] = {1, 2, 3, 250}, src[4] = {9, 8, 7, 6};
        OnePixel(g_blendSpansOpaque[BLEND_NORMAL * 2 + 1], dst, src, 256);
        EXPECT_EQ(std::memcmp(dst, src, 4), 0) << "level " << level;
    }
}

TEST(BlendSpansEdges, MultiplyAtFullOpacityRoundsLikeItsKernel)
{
    InitTables(1);
    // (d * (s + 1)) >> 8 = 1 for whole pixels; floor(s * d / 255) = 0 everywhere else.
    uint8_t dst[4] = {2, 2, 2, 2}, src[4] = {127, 127, 127, 255};
    OnePixel(g_blendSpansOpaque[BLEND_MULTIPLY * 2 + 1], dst, src, 256);
    EXPECT_EQ(dst[0], 1);
    uint8_t viaAlpha[4] = {2, 2, 2, 2};
    OnePixel(g_blendSpansAlpha[BLEND_MULTIPLY * 2 + 1], viaAlpha, src, 256);
    EXPECT_EQ(viaAlpha[0], 0);
}

TEST(BlendSpansEdges, DifferenceBelowFullOpacityRoundsTowardZero)
{
    InitTables(1);
    // |10 - 200| - 200 = -10: at opacity 1 the move is -10/256, which rounds to 0, not to -1.
    uint8_t dst[4] = {200, 200, 200, 200}, src[4] = {10, 10, 10, 10};
    OnePixel(g_blendSpansOpaque[BLEND_DIFFERENCE * 2], dst, src, 1);
    EXPECT_EQ(dst[0], 200);
    OnePixel(g_blendSpansOpaque[BLEND_DIFFERENCE * 2], dst, src, 128);
    EXPECT_EQ(dst[0], 195);
}

TEST(BlendSpansEdges, TransparentSourceAtFullOpacityNudgesDarkeningModes)
{
    InitTables(1);
    // Weight sA + 1 = 1: where OP < d the canvas drops by 1, where OP >= d it stays.
    const struct {
        int mode;
        uint8_t want;
    } cases[] = {
        {BLEND_MULTIPLY, 99}, {BLEND_DARKEN, 99}, {BLEND_SUBTRACT, 99},
        {BLEND_SCREEN, 100},  {BLEND_LIGHTEN, 100}, {BLEND_ADD, 100},
    };
    for (const auto& c : cases) {
        uint8_t dst[4] = {100, 100, 100, 33}, src[4] = {50, 50, 50, 0};
        OnePixel(g_blendSpansAlpha[c.mode * 2 + 1], dst, src, 256);
        EXPECT_EQ(dst[0], c.want) << "mode " << c.mode;
        EXPECT_EQ(dst[3], 33) << "mode " << c.mode;
    }
}

TEST(BlendSpansEdges, MaskWeightOfOneLeavesThePixel)
{
    InitTables(1);
    for (int m = 0; m < 256; ++m) g_maskWeights[m] = m;
    for (int mode = 0; mode < BLEND_MODE_COUNT; ++mode) {
        for (auto* table : {g_blendSpansMask, g_blendSpansAlphaMask}) {
            alignas(8) uint8_t dst[8] = {100, 100, 100, 100, 100, 100, 100, 100};
            const uint8_t src[8] = {0, 0, 0, 255, 255, 255, 255, 255};
            const uint8_t mask[8] = {1, 0, 0, 0, 2, 0, 0, 0};  // weight 1, then weight 2
            table[mode * 2](dst, src, mask, 100, 256, 8);
            EXPECT_EQ(dst[0], 100) << "mode " << mode;
            bool alpha = table == g_blendSpansAlphaMask;
            int64_t weight = !alpha ? 2 : mode == BLEND_NORMAL ? 2 * 255 : 2 * 256;
            EXPECT_EQ(dst[4], blendref::Toward(mode, 255, 100, weight, alpha ? 65536 : 256)) << "mode " << mode;
        }
    }
}

}  // namespace
