// The over family (slots 20 to 23) in every form against the reference model on every pair of
// destination and source alpha: the forms divide by the new alpha, so each quotient the arithmetic can
// meet is met once, with the fades and opacities where it turns and colours at their edges and at random.
// The alpha blends (slots 5 and 6) take the same rows, so their vector steps meet every source alpha
// beside every destination alpha, with each opacity.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "graphics/span_kernels.h"
#include "tests/graphics/span_kernel_reference.h"
#include "tests/graphics/span_kernel_test_support.h"

namespace {

const int64_t WEIGHTS[] = {0, 1, 2, 127, 128, 129, 200, 255, 256};
const uint8_t COLOURS[] = {0, 1, 127, 128, 254, 255};

// 65536 pixels: destination alpha dA and source alpha sA for pixel dA * 256 + sA.
void FillPairs(std::mt19937& rng, std::vector<uint8_t>& dst, std::vector<uint8_t>& src)
{
    dst.resize(65536 * 4);
    src.resize(65536 * 4);
    for (size_t p = 0; p < 65536; ++p) {
        for (int k = 0; k < 3; ++k) {
            uint32_t r = rng();
            dst[4 * p + k] = (r & 3) == 0 ? COLOURS[(r >> 2) % 6] : uint8_t(r >> 8);
            src[4 * p + k] = (r & 12) == 0 ? COLOURS[(r >> 4) % 6] : uint8_t(r >> 16);
        }
        dst[4 * p + 3] = uint8_t(p >> 8);
        src[4 * p + 3] = uint8_t(p);
    }
}

class SpanOverPairs : public ::testing::TestWithParam<int> {};

TEST_P(SpanOverPairs, EveryFormMatchesTheReferenceOnEveryAlphaPair)
{
    const int slot = GetParam();
    DetectCpuFeatures();
    std::mt19937 rng(0x0fe7u + unsigned(slot));
    std::vector<uint8_t> start, src;
    FillPairs(rng, start, src);
    const bool twoWeights = slot == SPAN_FADE_OVER_OPACITY;
    const bool weighted = slot != SPAN_OVER && slot != SPAN_ALPHA;
    for (int variant = 0; variant < SpanKernelVariantCount(slot, 3); ++variant) {
        if (!SpanKernelVariantRunnable(slot, 3, variant)) continue;
        SpanKernelEntry entry = SpanKernelVariantEntry(slot, 3, variant);
        for (int64_t weight : WEIGHTS) {
            for (int64_t opacity : WEIGHTS) {
                if (!twoWeights && opacity != WEIGHTS[0]) break;
                if (!weighted && weight != WEIGHTS[0]) break;
                ref::Call c;
                c.slot = slot;
                c.level = 3;
                c.len = start.size();
                c.weight = weight;
                c.opacity = opacity;
                std::vector<uint8_t> expected = start, got = start;
                c.dstAddress = reinterpret_cast<uintptr_t>(got.data());
                ref::Apply(c, expected.data(), src.data(), nullptr);
                CallKernel(slot, entry, got.data(), src.data(), nullptr, c);
                for (size_t i = 0; i < got.size(); ++i) {
                    if (got[i] == expected[i]) continue;
                    FAIL() << "variant " << SpanKernelVariantName(slot, 3, variant) << " weight " << weight
                           << " opacity " << opacity << " dA " << (i / 4 >> 8) << " sA " << (i / 4 & 255)
                           << " byte " << i % 4 << ": " << int(got[i]) << ", expected " << int(expected[i]);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AlphaSlots, SpanOverPairs, ::testing::Values(int(SPAN_ALPHA), int(SPAN_ALPHA_OPACITY)));
INSTANTIATE_TEST_SUITE_P(OverSlots, SpanOverPairs,
                         ::testing::Values(int(SPAN_OVER), int(SPAN_OVER_OPACITY), int(SPAN_FADE_OVER),
                                           int(SPAN_FADE_OVER_OPACITY)));

}  // namespace
