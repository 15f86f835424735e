// Every span kernel slot, at every level and in every form of its routine, against the per-byte reference
// model: destinations at offsets 0 to 15 from an aligned arena (so every address class modulo 8 is met),
// sources and masks at offsets of their own, every short length and one long row, the opacities and alpha
// bytes where the arithmetic turns, and guard bytes around every span that must come out untouched. The
// pixel slots also take sprite sources: long runs of alpha 0 and 255 with soft edges between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/span_kernels.h"
#include "tests/graphics/span_kernel_reference.h"
#include "tests/graphics/span_kernel_test_support.h"

namespace {

constexpr size_t GUARD = 32;              // bytes checked on either side of every span
constexpr size_t LEAD = 64;               // where offset 0 lies in an arena: a multiple of 64

const int64_t OPACITIES[] = {0, 1, 127, 128, 129, 255, 256};
const uint8_t ALPHA_BYTES[] = {0, 1, 254, 255};
const uint8_t COLOUR_EDGES[] = {0, 1, 127, 128, 129, 254, 255};

bool IsPixelSlot(int slot)
{
    return slot == SPAN_ALPHA || slot == SPAN_ALPHA_OPACITY || slot == SPAN_MASK || slot >= SPAN_OVER;
}

// Span lengths: bytes 0 to 80 and 1920 (whole pixels only for the pixel slots); output pixels 0 to 20 and
// 480 for the box reduction.
std::vector<size_t> LengthsFor(int slot)
{
    std::vector<size_t> lengths;
    if (slot == SPAN_DOWNSCALE_2X2) {
        for (size_t n = 0; n <= 20; ++n) lengths.push_back(n);
        lengths.push_back(480);
        return lengths;
    }
    size_t step = IsPixelSlot(slot) ? 4 : 1;
    for (size_t n = 0; n <= 80; n += step) lengths.push_back(n);
    lengths.push_back(1920);
    return lengths;
}

// The weight arguments of a slot: {weight, opacity} pairs (opacity is used by SPAN_FADE_OVER_OPACITY only;
// for SPAN_MASK they are progress and vague).
std::vector<std::pair<int64_t, int64_t>> WeightsFor(int slot)
{
    std::vector<std::pair<int64_t, int64_t>> weights;
    switch (slot) {
    case SPAN_FILL_BYTE:
        for (int64_t v : {0, 1, 0x80, 0xFF}) weights.push_back({v, 0});
        break;
    case SPAN_FILL_DWORD:
        for (int64_t v : {0x00000000LL, 0xFFFFFFFFLL, 0x00808080LL, 0x12345678LL, 0xFF0000FFLL})
            weights.push_back({v, 0});
        break;
    case SPAN_LERP:
    case SPAN_ALPHA_OPACITY:
    case SPAN_LERP3:
    case SPAN_ADD_OPACITY:
    case SPAN_SCREEN_OPACITY:
    case SPAN_OVER_OPACITY:
    case SPAN_FADE_OVER:
        for (int64_t a : OPACITIES) weights.push_back({a, 0});
        break;
    case SPAN_FADE_OVER_OPACITY:
        for (int64_t fade : OPACITIES)
            for (int64_t opacity : OPACITIES) weights.push_back({fade, opacity});
        break;
    case SPAN_MASK:
        for (int64_t vague : {256, 0, 1, 64, 129, 255})
            for (int64_t progress : {0, 1, 100, 128, 255}) weights.push_back({progress, vague});
        break;
    default:
        weights.push_back({0, 0});
        break;
    }
    return weights;
}

// Fills `n` bytes of which byte `alphaPhase` of every 4 is an alpha byte: those are mostly 0, 1, 254 or 255,
// the colours mostly random with the values where the arithmetic turns mixed in.
void FillPattern(std::mt19937& rng, uint8_t* bytes, size_t n, size_t alphaPhase)
{
    for (size_t i = 0; i < n; ++i) {
        uint32_t r = rng();
        if (i % 4 == alphaPhase)
            bytes[i] = (r & 3) != 3 ? ALPHA_BYTES[(r >> 2) % 4] : uint8_t(r >> 8);
        else
            bytes[i] = (r & 7) == 0 ? COLOUR_EDGES[(r >> 3) % 7] : uint8_t(r >> 8);
    }
}

// Fills `n` bytes as FillPattern does, then gives the alpha bytes the shape of a sprite's: runs of 0 and of
// 255 in turn, each 1 to 64 pixels long (mostly around the 4- and 8-pixel vector steps), joined by soft
// edges of 1 to 3 pixels of other alphas. The first run starts after `lead` edge pixels.
void FillSprite(std::mt19937& rng, uint8_t* bytes, size_t n, size_t alphaPhase, size_t lead)
{
    FillPattern(rng, bytes, n, alphaPhase);
    const size_t runs[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64};
    const size_t pixels = n > alphaPhase ? (n - alphaPhase + 3) / 4 : 0;
    auto soft = [&] { return uint8_t(1 + rng() % 254); };
    size_t p = 0;
    for (; p < lead && p < pixels; ++p) bytes[alphaPhase + 4 * p] = soft();
    for (uint8_t runAlpha = rng() & 1 ? 255 : 0; p < pixels; runAlpha = uint8_t(255 - runAlpha)) {
        size_t end = std::min(pixels, p + runs[rng() % 14]);
        for (; p < end; ++p) bytes[alphaPhase + 4 * p] = runAlpha;
        end = std::min(pixels, p + 1 + rng() % 3);
        for (; p < end; ++p) bytes[alphaPhase + 4 * p] = soft();
    }
}

// Mask weights as the compositor makes them: hard 0 and 256, soft ramps that run far below 0, the 1 that
// still leaves a pixel alone and the 2 that first moves it.
void FillMaskWeights(std::mt19937& rng)
{
    const int32_t edges[] = {-70000, -256, -1, 0, 1, 2, 128, 255, 256};
    for (int32_t& w : g_maskWeights) {
        uint32_t r = rng();
        w = (r & 1) ? edges[(r >> 1) % 9] : int32_t((r >> 4) % 600) - 343;
    }
}

std::string Describe(const ref::Call& c, int variant, size_t dstOffset, size_t srcOffset)
{
    std::ostringstream out;
    out << "slot " << c.slot << " level " << c.level << " variant " << variant << " dst offset " << dstOffset
        << " src offset " << srcOffset << " len " << c.len << " weight " << c.weight << " opacity " << c.opacity
        << " progress " << c.progress << " vague " << c.vague;
    return out.str();
}

// Index of the first byte where two windows differ, or -1.
long FirstDifference(const uint8_t* a, const uint8_t* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return long(i);
    return -1;
}

class SpanKernelDifferential : public ::testing::TestWithParam<int> {
protected:
    std::unique_ptr<Arena> dst_ = std::make_unique<Arena>(), expected_ = std::make_unique<Arena>(),
                           src_ = std::make_unique<Arena>(), extra_ = std::make_unique<Arena>(),
                           srcBefore_ = std::make_unique<Arena>(), extraBefore_ = std::make_unique<Arena>();
    int failures_ = 0;

    // One call of one form of a routine against the reference; false once too many have failed.
    // With `sprite`, the source holds sprite content whose first run starts `runPhase` pixels into the span.
    bool Check(SpanKernelEntry entry, int variant, ref::Call c, size_t dstOffset, size_t srcOffset,
               size_t extraOffset, std::mt19937& rng, bool sprite = false, size_t runPhase = 0)
    {
        size_t dstBytes = c.slot == SPAN_DOWNSCALE_2X2 ? 4 * c.len : c.len;
        size_t srcBytes = c.slot == SPAN_DOWNSCALE_2X2 ? 4 * c.srcStride + 8 * c.len : c.len;
        size_t dstWindow = dstOffset + dstBytes + 2 * GUARD;
        uint8_t* dst = dst_->bytes + LEAD - GUARD;
        uint8_t* src = src_->bytes + LEAD - GUARD;
        uint8_t* extra = extra_->bytes + LEAD - GUARD;
        // Pixels begin at the span's first byte, so alpha bytes lie 3 past it modulo 4.
        FillPattern(rng, dst, dstWindow, (GUARD + dstOffset + 3) % 4);
        const size_t srcPhase = (GUARD + srcOffset + 3) % 4;
        if (sprite)
            FillSprite(rng, src, srcOffset + srcBytes + 2 * GUARD, srcPhase, (GUARD + srcOffset) / 4 + runPhase);
        else
            FillPattern(rng, src, srcOffset + srcBytes + 2 * GUARD, srcPhase);
        FillPattern(rng, extra, extraOffset + srcBytes + 2 * GUARD, (GUARD + extraOffset + 3) % 4);
        std::memcpy(expected_->bytes, dst, dstWindow);
        std::memcpy(srcBefore_->bytes, src, srcOffset + srcBytes + 2 * GUARD);
        std::memcpy(extraBefore_->bytes, extra, extraOffset + srcBytes + 2 * GUARD);

        uint8_t* span = dst + GUARD + dstOffset;
        c.dstAddress = reinterpret_cast<uintptr_t>(span);
        ref::Apply(c, expected_->bytes + GUARD + dstOffset, src + GUARD + srcOffset, extra + GUARD + extraOffset);
        CallKernel(c.slot, entry, span, src + GUARD + srcOffset, extra + GUARD + extraOffset, c);

        long at = FirstDifference(expected_->bytes, dst, dstWindow);
        if (at >= 0) {
            long rel = at - long(GUARD + dstOffset);
            ADD_FAILURE() << Describe(c, variant, dstOffset, srcOffset) << (sprite ? " sprite source" : "")
                          << ": byte " << rel
                          << (rel < 0 || size_t(rel) >= dstBytes ? " (a guard byte)" : "") << " is "
                          << int(dst[at]) << ", expected " << int(expected_->bytes[at]);
            ++failures_;
        }
        if (FirstDifference(srcBefore_->bytes, src, srcOffset + srcBytes + 2 * GUARD) >= 0 ||
            FirstDifference(extraBefore_->bytes, extra, extraOffset + srcBytes + 2 * GUARD) >= 0) {
            ADD_FAILURE() << Describe(c, variant, dstOffset, srcOffset) << ": a source was written";
            ++failures_;
        }
        return failures_ < 8;
    }
};

TEST_P(SpanKernelDifferential, EveryFormAtEveryLevelMatchesTheReference)
{
    const int slot = GetParam();
    DetectCpuFeatures();
    std::mt19937 rng(0x5eed0000u + unsigned(slot));
    FillMaskWeights(rng);
    const std::vector<size_t> lengths = LengthsFor(slot);
    const auto weights = WeightsFor(slot);
    int formsRun = 0;
    for (int level = 1; level <= 3; ++level) {
        for (int variant = 0; variant < SpanKernelVariantCount(slot, level); ++variant) {
            if (!SpanKernelVariantRunnable(slot, level, variant)) continue;
            SpanKernelEntry entry = SpanKernelVariantEntry(slot, level, variant);
            ASSERT_NE(entry, nullptr);
            ++formsRun;
            for (size_t dstOffset = 0; dstOffset < 16; ++dstOffset) {
                // Odd multipliers walk the sources and masks through every offset as well.
                size_t srcOffset = (dstOffset * 7 + 3) % 16, extraOffset = (dstOffset * 11 + 5) % 16;
                for (size_t len : lengths) {
                    for (const auto& [weight, second] : weights) {
                        ref::Call c;
                        c.slot = slot;
                        c.level = level;
                        c.len = len;
                        c.maskWeights = g_maskWeights;
                        c.weight = weight;
                        if (slot == SPAN_MASK) {
                            c.progress = weight;
                            c.vague = second;
                        } else {
                            c.opacity = second;
                        }
                        c.srcStride = 2 * len + dstOffset % 3;
                        if (!Check(entry, variant, c, dstOffset, srcOffset, extraOffset, rng)) return;
                        // Sprite runs starting at every pixel offset modulo 8 as the lengths go by.
                        if (IsPixelSlot(slot) && !Check(entry, variant, c, dstOffset, srcOffset, extraOffset, rng,
                                                        true, (dstOffset + len / 4) % 8))
                            return;
                    }
                }
            }
        }
    }
    // The reference form exists at every level.
    EXPECT_GE(formsRun, 3);
}

INSTANTIATE_TEST_SUITE_P(AllSlots, SpanKernelDifferential, ::testing::Range(0, int(SPAN_KERNEL_COUNT)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = SpanKernelRoutineName(info.param, 1);
                             return "Slot" + std::to_string(info.param) + "_" + name;
                         });

}  // namespace
