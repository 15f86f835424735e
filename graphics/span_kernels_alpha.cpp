// Per-pixel blends with the source's alpha or a mask: slots 5, 6 and 7.
//
// Slots 5 and 6 take two pixels per 8-byte step and finish with the one remaining pixel; at level 2 they
// first take single pixels up to an 8-byte destination address. Single pixels change B, G and R only and
// follow the slot's formula; the 8-byte steps change all four bytes by the level's own arithmetic, so a
// level-2 result depends on where the destination lies.
#include "graphics/span_kernels_routines.h"

int32_t g_maskWeights[256];

namespace {

template <class Single, class Step, class Trail>
void WalkPixelPairs(uint8_t* dst, const uint8_t* src, size_t len, size_t lead, Single single, Step step,
                    Trail trail)
{
    size_t pixels = len / 4;
    for (size_t p = 0; p < lead; ++p) single(dst + 4 * p, src + 4 * p);
    size_t pairsEnd = lead + (pixels - lead) / 2 * 2;
    for (size_t p = lead; p < pairsEnd; ++p) step(dst + 4 * p, src + 4 * p);
    if (pairsEnd < pixels) trail(dst + 4 * pairsEnd, src + 4 * pairsEnd);
}

// B, G, R toward the source by weight / 256; alpha unchanged.
inline void BlendColours(uint8_t* d, const uint8_t* s, int32_t weight)
{
    for (int k = 0; k < 3; ++k) d[k] = uint8_t(d[k] + (((s[k] - d[k]) * weight) >> 8));
}

void AlphaSingle(uint8_t* d, const uint8_t* s)
{
    BlendColours(d, s, s[3] + 1);
}

inline int32_t OpacityWeight(const uint8_t* s, int32_t opacity)
{
    return (s[3] * opacity) >> 8;
}

// d - (((d - s) * w) >> 8) on B, G, R where the weight is above 1.
inline void MaskColours(uint8_t* d, const uint8_t* s, int64_t w)
{
    if (w <= 1) return;
    for (int k = 0; k < 3; ++k) d[k] = uint8_t(d[k] - (((d[k] - s[k]) * w) >> 8));
}

}  // namespace

void AlphaBlendSpanMmx(uint8_t* dst, const uint8_t* src, size_t len)
{
    auto step = [](uint8_t* d, const uint8_t* s) {
        int32_t sA = s[3];
        for (int k = 0; k < 4; ++k) d[k] = ClampByte(d[k] + ((sA * ((s[k] - d[k]) >> 1)) >> 7));
    };
    WalkPixelPairs(dst, src, len, 0, AlphaSingle, step, AlphaSingle);
}

// The steps weigh the source by the 16-bit word of its alpha and red bytes as they lie side by side.
void AlphaBlendSpanSse(uint8_t* dst, const uint8_t* src, size_t len)
{
    auto step = [](uint8_t* d, const uint8_t* s) {
        int32_t sA = s[3], sR = s[2];
        int32_t srcWeight = 256 * sA + sR, dstWeight = 256 * (255 - sA) + sR;
        for (int k = 0; k < 4; ++k) d[k] = ClampByte(((s[k] * srcWeight) >> 16) + ((d[k] * dstWeight) >> 16));
    };
    WalkPixelPairs(dst, src, len, LeadPixelsTo8(dst, len / 4), AlphaSingle, step, AlphaSingle);
}

void AlphaBlendSpanOpacityMmx(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len)
{
    auto step = [opacity](uint8_t* d, const uint8_t* s) {
        int32_t w = OpacityWeight(s, opacity);
        for (int k = 0; k < 4; ++k) d[k] = uint8_t((s[k] * (w + 1) + d[k] * (256 - w)) >> 8);
    };
    auto trail = [opacity](uint8_t* d, const uint8_t* s) {
        int32_t w = OpacityWeight(s, opacity);
        for (int k = 0; k < 3; ++k) d[k] = uint8_t(((d[k] * (256 - w)) >> 8) + ((s[k] * (w + 1)) >> 8));
    };
    WalkPixelPairs(dst, src, len, 0, trail, step, trail);
}

// Where a source alpha is 0 the weight is 0 and every byte of the step becomes (d * 255) >> 8, that is
// max(d - 1, 0), without a multiply.
void AlphaBlendSpanOpacitySse(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len)
{
    auto single = [opacity](uint8_t* d, const uint8_t* s) { BlendColours(d, s, OpacityWeight(s, opacity) + 1); };
    auto step = [opacity](uint8_t* d, const uint8_t* s) {
        if (s[3] == 0) {
            for (int k = 0; k < 4; ++k) d[k] = uint8_t(d[k] - (d[k] != 0));
            return;
        }
        int32_t w = OpacityWeight(s, opacity);
        for (int k = 0; k < 4; ++k) d[k] = uint8_t(((s[k] * w) >> 8) + ((d[k] * (255 - w)) >> 8));
    };
    WalkPixelPairs(dst, src, len, LeadPixelsTo8(dst, len / 4), single, step, single);
}

// Each pixel by the weight of its mask pixel's blue byte; weights of 1 or less leave it alone.
void MaskBlendSpan(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t, int32_t, size_t len)
{
    size_t pixels = len / 4;
    for (size_t p = 0; p < pixels; ++p) MaskColours(dst + 4 * p, src + 4 * p, g_maskWeights[mask[4 * p]]);
}

// With a soft edge (vague below 256) the 8-byte steps weigh every byte, alpha included, by the mask byte at
// its own position, with weights computed here from progress and vague; the last pixel of an odd count goes
// byte by byte through g_maskWeights, alpha included. A hard edge is level 1's blend.
void MaskBlendSpanSse(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t progress, int32_t vague,
                      size_t len)
{
    if (vague == 256) {
        MaskBlendSpan(dst, src, mask, progress, vague, len);
        return;
    }
    const int64_t h = vague >> 1;
    const int64_t base = int64_t(progress) * (1 + h) - int64_t(128) * vague;
    size_t end = len / 4 * 4, stepsEnd = len / 8 * 8;
    for (size_t i = 0; i < stepsEnd; ++i) {
        int64_t raw = mask[i] * h + base;
        int32_t e = int32_t(raw < 0 ? 0 : raw > 255 ? 255 : raw) + 1;
        dst[i] = uint8_t(dst[i] + ((src[i] * e) >> 8) - ((dst[i] * e) >> 8));
    }
    for (size_t i = stepsEnd; i < end; ++i) {
        int64_t w = g_maskWeights[mask[i]];
        if (w > 1) dst[i] = uint8_t(dst[i] - (((dst[i] - src[i]) * w) >> 8));
    }
}
