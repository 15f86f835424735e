// The masked spans: children drawn through an active mask, whole pixels, each weighed by g_maskWeights at
// its mask pixel's blue byte (the weights already carry the child's opacity); a weight of 1 or less
// leaves the pixel alone and the canvas keeps its alpha bytes.
//
// Without alpha (the mask table) one span serves both columns, except in the normal mode, whose
// full-opacity column hands its rows to the mask kernel. With alpha (the alpha-mask table) the weight is
// multiplied by sA + 1 (by sA alone in the normal mode) and taken in 1/65536; only column 0 is used, and
// column 1 holds the same span so that any column reads a valid entry.
#include "graphics/blend_spans.h"

BlendMaskSpanFn g_blendSpansMask[BLEND_SPAN_SLOTS];
BlendMaskSpanFn g_blendSpansAlphaMask[BLEND_SPAN_SLOTS];

namespace {

void BlendSpanNormalMaskFast(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t progress,
                             int32_t vague, size_t len)
{
    SpanKernel<SPAN_MASK>()(dst, src, mask, progress, vague, len);
}

#define MASK_SPANS(name, mode)                                                                        \
    void BlendSpan##name##Mask(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t, int32_t, \
                               size_t len)                                                            \
    {                                                                                                 \
        BlendRowMask<mode>(dst, src, mask, len);                                                      \
    }                                                                                                 \
    void BlendSpan##name##AlphaMask(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t,   \
                                    int32_t, size_t len)                                              \
    {                                                                                                 \
        BlendRowAlphaMask<mode>(dst, src, mask, len);                                                 \
    }

MASK_SPANS(Normal, BLEND_NORMAL)
MASK_SPANS(Add, BLEND_ADD)
MASK_SPANS(Subtract, BLEND_SUBTRACT)
MASK_SPANS(Multiply, BLEND_MULTIPLY)
MASK_SPANS(Divide, BLEND_DIVIDE)
MASK_SPANS(Screen, BLEND_SCREEN)
MASK_SPANS(Lighten, BLEND_LIGHTEN)
MASK_SPANS(Darken, BLEND_DARKEN)
MASK_SPANS(Difference, BLEND_DIFFERENCE)
MASK_SPANS(Exclusion, BLEND_EXCLUSION)
MASK_SPANS(Overlay, BLEND_OVERLAY)
MASK_SPANS(ColorDodge, BLEND_COLOR_DODGE)
MASK_SPANS(ColorBurn, BLEND_COLOR_BURN)
MASK_SPANS(LinearBurn, BLEND_LINEAR_BURN)
MASK_SPANS(HardLight, BLEND_HARD_LIGHT)
MASK_SPANS(SoftLight, BLEND_SOFT_LIGHT)
MASK_SPANS(VividLight, BLEND_VIVID_LIGHT)
MASK_SPANS(LinearLight, BLEND_LINEAR_LIGHT)
MASK_SPANS(PinLight, BLEND_PIN_LIGHT)
#undef MASK_SPANS

struct MaskSpanPair {
    BlendMaskSpanFn mask, alphaMask;
};

const MaskSpanPair kMaskSpans[BLEND_MODE_COUNT] = {
    {BlendSpanNormalMask, BlendSpanNormalAlphaMask},
    {BlendSpanAddMask, BlendSpanAddAlphaMask},
    {BlendSpanSubtractMask, BlendSpanSubtractAlphaMask},
    {BlendSpanMultiplyMask, BlendSpanMultiplyAlphaMask},
    {BlendSpanDivideMask, BlendSpanDivideAlphaMask},
    {BlendSpanScreenMask, BlendSpanScreenAlphaMask},
    {BlendSpanLightenMask, BlendSpanLightenAlphaMask},
    {BlendSpanDarkenMask, BlendSpanDarkenAlphaMask},
    {BlendSpanDifferenceMask, BlendSpanDifferenceAlphaMask},
    {BlendSpanExclusionMask, BlendSpanExclusionAlphaMask},
    {BlendSpanOverlayMask, BlendSpanOverlayAlphaMask},
    {BlendSpanColorDodgeMask, BlendSpanColorDodgeAlphaMask},
    {BlendSpanColorBurnMask, BlendSpanColorBurnAlphaMask},
    {BlendSpanLinearBurnMask, BlendSpanLinearBurnAlphaMask},
    {BlendSpanHardLightMask, BlendSpanHardLightAlphaMask},
    {BlendSpanSoftLightMask, BlendSpanSoftLightAlphaMask},
    {BlendSpanVividLightMask, BlendSpanVividLightAlphaMask},
    {BlendSpanLinearLightMask, BlendSpanLinearLightAlphaMask},
    {BlendSpanPinLightMask, BlendSpanPinLightAlphaMask},
};

}  // namespace

void FillMaskBlendSpans()
{
    for (int mode = 0; mode < BLEND_MODE_COUNT; ++mode) {
        g_blendSpansMask[mode * 2] = kMaskSpans[mode].mask;
        g_blendSpansMask[mode * 2 + 1] = kMaskSpans[mode].mask;
    }
    g_blendSpansMask[BLEND_NORMAL * 2 + 1] = BlendSpanNormalMaskFast;
}

void FillAlphaMaskBlendSpans()
{
    for (int mode = 0; mode < BLEND_MODE_COUNT; ++mode) {
        g_blendSpansAlphaMask[mode * 2] = kMaskSpans[mode].alphaMask;
        g_blendSpansAlphaMask[mode * 2 + 1] = kMaskSpans[mode].alphaMask;
    }
}
