// The row loops behind the blend spans, shared by the span files; everyone else calls the spans through
// the four tables of graphics/blend_tables.h.
//
// Each loop takes the mode's operation OP(s, d) as a type, so that a span reads one lookup table per byte
// and does no division. "All bytes" loops treat the alpha byte like the colours; pixel loops blend B, G and
// R of each whole pixel, keep its alpha byte, and leave the last len mod 4 bytes alone.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/span_kernels.h"
#include "graphics/blend_tables.h"

// Store the spans of one table; InitBlendTables calls each once.
void FillOpaqueBlendSpans();
void FillAlphaBlendSpans();
void FillMaskBlendSpans();
void FillAlphaMaskBlendSpans();

// OP(s, d) of a blend mode.
template <int Mode>
struct BlendOp {
    static constexpr BlendLut LUT = Mode == BLEND_MULTIPLY        ? BLEND_LUT_MULTIPLY
                                    : Mode == BLEND_DIVIDE        ? BLEND_LUT_DIVIDE
                                    : Mode == BLEND_SCREEN        ? BLEND_LUT_SCREEN
                                    : Mode == BLEND_LIGHTEN       ? BLEND_LUT_LIGHTEN
                                    : Mode == BLEND_DARKEN        ? BLEND_LUT_DARKEN
                                    : Mode == BLEND_DIFFERENCE    ? BLEND_LUT_DIFFERENCE
                                    : Mode == BLEND_EXCLUSION     ? BLEND_LUT_EXCLUSION
                                    : Mode == BLEND_OVERLAY       ? BLEND_LUT_OVERLAY
                                    : Mode == BLEND_COLOR_DODGE   ? BLEND_LUT_COLOR_DODGE
                                    : Mode == BLEND_COLOR_BURN    ? BLEND_LUT_COLOR_BURN
                                    : Mode == BLEND_LINEAR_BURN   ? BLEND_LUT_LINEAR_BURN
                                    : Mode == BLEND_HARD_LIGHT    ? BLEND_LUT_HARD_LIGHT
                                    : Mode == BLEND_SOFT_LIGHT    ? BLEND_LUT_SOFT_LIGHT
                                    : Mode == BLEND_VIVID_LIGHT   ? BLEND_LUT_VIVID_LIGHT
                                    : Mode == BLEND_LINEAR_LIGHT  ? BLEND_LUT_LINEAR_LIGHT
                                                                  : BLEND_LUT_PIN_LIGHT;
    static int32_t Apply(int32_t s, int32_t d) { return g_blendLuts[LUT][s * 256 + d]; }
};
template <>
struct BlendOp<BLEND_NORMAL> {
    static int32_t Apply(int32_t s, int32_t) { return s; }
};
template <>
struct BlendOp<BLEND_ADD> {
    static int32_t Apply(int32_t s, int32_t d) { return g_addLut[s + d]; }
};
template <>
struct BlendOp<BLEND_SUBTRACT> {
    static int32_t Apply(int32_t s, int32_t d) { return g_subtractLut[s - d + 255]; }
};

// d moved toward OP(s, d) by weight / 2^shift, rounding down.
template <int Mode, int Shift = 8>
inline void BlendByte(uint8_t* d, uint8_t s, int32_t weight)
{
    int32_t old = *d;
    *d = uint8_t(old + (((BlendOp<Mode>::Apply(s, old) - old) * weight) >> Shift));
}

template <int Mode, int Shift = 8>
inline void BlendColours(uint8_t* d, const uint8_t* s, int32_t weight)
{
    BlendByte<Mode, Shift>(d, s[0], weight);
    BlendByte<Mode, Shift>(d + 1, s[1], weight);
    BlendByte<Mode, Shift>(d + 2, s[2], weight);
}

// All bytes: d := OP(s, d).
template <int Mode>
void BlendRowFull(uint8_t* dst, const uint8_t* src, size_t len)
{
    for (size_t i = 0; i < len; ++i) dst[i] = uint8_t(BlendOp<Mode>::Apply(src[i], dst[i]));
}

// All bytes, moved toward OP(s, d) by opacity / 256.
template <int Mode>
void BlendRowOpacity(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len)
{
    for (size_t i = 0; i < len; ++i) BlendByte<Mode>(dst + i, src[i], opacity);
}

// Per pixel by (sA + 1) / 256, or at an opacity below full by ((opacity * (sA + 1)) >> 8) / 256.
template <int Mode>
void BlendRowAlpha(uint8_t* dst, const uint8_t* src, size_t len)
{
    for (size_t i = 0; i + 4 <= len; i += 4) BlendColours<Mode>(dst + i, src + i, src[i + 3] + 1);
}

template <int Mode>
void BlendRowAlphaOpacity(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len)
{
    for (size_t i = 0; i + 4 <= len; i += 4)
        BlendColours<Mode>(dst + i, src + i, (opacity * (src[i + 3] + 1)) >> 8);
}

// Per pixel by the weight of its mask pixel's blue byte; a weight of 1 or less leaves the pixel alone.
template <int Mode>
void BlendRowMask(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t len)
{
    for (size_t i = 0; i + 4 <= len; i += 4) {
        int32_t w = g_maskWeights[mask[i]];
        if (w > 1) BlendColours<Mode>(dst + i, src + i, w);
    }
}

// The mask weight times the source's alpha weight, in 1/65536: sA + 1, or sA alone in the normal mode.
template <int Mode>
void BlendRowAlphaMask(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t len)
{
    constexpr int32_t ALPHA_BIAS = Mode == BLEND_NORMAL ? 0 : 1;
    for (size_t i = 0; i + 4 <= len; i += 4) {
        int32_t w = g_maskWeights[mask[i]];
        if (w > 1) BlendColours<Mode, 16>(dst + i, src + i, w * (src[i + 3] + ALPHA_BIAS));
    }
}
