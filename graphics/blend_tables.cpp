// The blend lookup tables, built once at start-up, and the mask weights of a masked child.
#include "graphics/blend_tables.h"

#include <cmath>

#include "graphics/span_kernels.h"
#include "graphics/blend_spans.h"

uint8_t g_addLut[511];
uint8_t g_subtractLut[511];
uint8_t g_blendLuts[BLEND_LUT_COUNT][256 * 256];
uint16_t g_alphaRatio[256 * 256];
int16_t g_mulDiv255[MUL_DIV_ROWS * MUL_DIV_COLUMNS];
int16_t g_mulDiv256[MUL_DIV_ROWS * MUL_DIV_COLUMNS];
uint8_t g_mulDiv255Bytes[256 * 256];

namespace {

// trunc(i * (j - 255) / 255) for i = 0..256 and j - 255 = -255..256: a non-negative product needs no
// table, a negative one rounds toward zero like the table.
inline int32_t MulDiv255(int32_t i, int32_t signedJ)
{
    return g_mulDiv255[i * MUL_DIV_COLUMNS + signedJ + 255];
}

inline int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

int32_t Divide(int32_t s, int32_t d)
{
    if (d == 0) return s == 0 ? 0 : 255;
    return Min(255, 255 * s / d);
}

// Hard light; overlay is the same with s and d exchanged. The upper branch gives 253 at the far corner.
int32_t HardLight(int32_t s, int32_t d)
{
    if (s < 128) return MulDiv255(d, 2 * s);
    if (s == 128) return d;
    return 2 * s - 257 + MulDiv255(d, 512 - 2 * s);
}

// Soft light from square roots taken once here; each q is truncated toward zero, then the result clamped.
int32_t SoftLight(int32_t s, int32_t d)
{
    double root = std::sqrt(double(256 - d));
    int32_t q1 = int32_t(16384.0 - root);
    int32_t v;
    if (s < 128) {
        v = d + (((s - 128) * q1) >> 15);
    } else if (d <= 32) {
        int32_t q2 = int32_t(16384.0 - root * double(768 - 8 * d));
        v = d + (((s - 128) * q2) >> 15);
    } else {
        v = d + (((s - 128) * q1) >> 16);
    }
    return Max(0, Min(255, v));
}

int32_t VividLight(int32_t s, int32_t d)
{
    if (s == 0) return 0;
    if (s < 128) return Max(0, 255 * (2 * s + d - 255) / (2 * s));
    if (s < 255) return Min(255, 255 * d / (510 - 2 * s));
    return 255;
}

int32_t PinLight(int32_t s, int32_t d)
{
    return s < 128 ? Min(d, 2 * s) : Max(d, 2 * s - 255);
}

using LutFormula = int32_t (*)(int32_t s, int32_t d);

const struct {
    BlendLut lut;
    LutFormula formula;
} kLutFormulas[BLEND_LUT_COUNT] = {
    {BLEND_LUT_MULTIPLY, [](int32_t s, int32_t d) { return MulDiv255(s, d); }},
    {BLEND_LUT_DIVIDE, Divide},
    {BLEND_LUT_SCREEN, [](int32_t s, int32_t d) { return s + d - MulDiv255(s, d); }},
    {BLEND_LUT_LIGHTEN, Max},
    {BLEND_LUT_DARKEN, Min},
    {BLEND_LUT_DIFFERENCE, [](int32_t s, int32_t d) { return s > d ? s - d : d - s; }},
    {BLEND_LUT_EXCLUSION, [](int32_t s, int32_t d) { return s + d - 2 * MulDiv255(s, d); }},
    {BLEND_LUT_OVERLAY, [](int32_t s, int32_t d) { return HardLight(d, s); }},
    {BLEND_LUT_COLOR_DODGE, [](int32_t s, int32_t d) { return Min(255, 256 * d / (256 - s)); }},
    {BLEND_LUT_COLOR_BURN, [](int32_t s, int32_t d) { return Max(0, 255 - 256 * (255 - d) / (s + 1)); }},
    {BLEND_LUT_LINEAR_BURN, [](int32_t s, int32_t d) { return Max(0, s + d - 255); }},
    {BLEND_LUT_HARD_LIGHT, HardLight},
    {BLEND_LUT_SOFT_LIGHT, SoftLight},
    {BLEND_LUT_VIVID_LIGHT, VividLight},
    {BLEND_LUT_LINEAR_LIGHT, [](int32_t s, int32_t d) { return Min(255, Max(0, d + 2 * s - 256)); }},
    {BLEND_LUT_PIN_LIGHT, PinLight},
};

}  // namespace

void BuildMulDivTables()
{
    for (int32_t i = 0; i < MUL_DIV_ROWS; ++i) {
        for (int32_t j = 0; j < MUL_DIV_COLUMNS; ++j) {
            g_mulDiv255[i * MUL_DIV_COLUMNS + j] = int16_t(i * (j - 255) / 255);
            g_mulDiv256[i * MUL_DIV_COLUMNS + j] = int16_t(i * (j - 255) / 256);
        }
    }
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t j = 0; j < 256; ++j) g_mulDiv255Bytes[a * 256 + j] = uint8_t(j * a / 255);
}

void InitBlendTables()
{
    FillOpaqueBlendSpans();
    FillAlphaBlendSpans();
    FillMaskBlendSpans();
    FillAlphaMaskBlendSpans();

    for (int32_t j = 0; j < 256; ++j) g_alphaRatio[j] = 0;
    for (int32_t c = 1; c < 256; ++c)
        for (int32_t j = 0; j < 256; ++j) g_alphaRatio[c * 256 + j] = uint16_t(256 * j / c);
    for (int32_t i = 0; i < 511; ++i) {
        g_addLut[i] = uint8_t(Min(255, i));
        g_subtractLut[i] = uint8_t(Max(0, i - 255));
    }
    for (const auto& entry : kLutFormulas) {
        uint8_t* table = g_blendLuts[entry.lut];
        for (int32_t s = 0; s < 256; ++s)
            for (int32_t d = 0; d < 256; ++d) table[s * 256 + d] = uint8_t(entry.formula(s, d));
    }
}

// With a hard edge a mask value shows at full weight once the progress passes 255 - m. A soft edge ramps
// by V / 2 per mask step around the progress; V = 0 is a uniform cross-fade of weight P + 1. The weights
// are not clamped below: 1 or less leaves the pixel alone. The arithmetic is 64-bit so that any progress
// and vague the layer record can hold, times the opacity, stays exact.
void FillMaskWeights(int32_t progress, int32_t vague, int32_t opacity)
{
    const int64_t p = progress, v = vague;
    for (int64_t m = 0; m < 256; ++m) {
        int64_t weight;
        if (v == 256) {
            weight = m >= 256 - p ? 256 : 0;
        } else {
            int64_t ramp = ((m * v) >> 1) + p * (1 + (v >> 1)) - 128 * v;
            weight = (ramp < 255 ? ramp : 255) + 1;
        }
        g_maskWeights[m] = int32_t((weight * opacity) >> 8);
    }
}
