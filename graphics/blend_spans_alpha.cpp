// The alpha spans: children with alpha and without an active mask, whole pixels. B, G and R move toward
// OP(s, d) by (sA + 1) / 256 at full opacity (column 1) and by ((opacity * (sA + 1)) >> 8) / 256 below it
// (column 0); the canvas keeps its alpha bytes. The normal mode hands its rows to the alpha kernels.
#include "graphics/blend_spans.h"

// Indexed by mode * 2 + column. The entries are null until FillAlphaBlendSpans has run, so that
// must come before the first lookup.
BlendSpanFn g_blendSpansAlpha[BLEND_SPAN_SLOTS];

namespace {

// Both columns share one function type, so the full-opacity span is handed an opacity too and
// ignores it.
void BlendSpanNormalAlpha(uint8_t* dst, const uint8_t* src, int32_t, size_t len)
{
    SpanKernel<SPAN_ALPHA>()(dst, src, len);
}

void BlendSpanNormalAlphaOpacity(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len)
{
    SpanKernel<SPAN_ALPHA_OPACITY>()(dst, src, opacity, len);
}

// Makes the two spans of one mode as plain functions that a table can point to, with the mode
// fixed at compile time. Say OP gives 200 over a canvas byte of 100, and sA is 127. At full
// opacity the weight is 128 and the byte becomes 150; at opacity 128 the weight is 64 and it
// becomes 125. An sA of 0 still weighs 1 at full opacity, so a byte above its OP result drops by
// 1, because the shift rounds down.
#define ALPHA_SPANS(name, mode)                                                             \
    void BlendSpan##name##Alpha(uint8_t* dst, const uint8_t* src, int32_t, size_t len)      \
    {                                                                                       \
        BlendRowAlpha<mode>(dst, src, len);                                                 \
    }                                                                                       \
    void BlendSpan##name##AlphaOpacity(uint8_t* dst, const uint8_t* src, int32_t opacity,   \
                                       size_t len)                                          \
    {                                                                                       \
        BlendRowAlphaOpacity<mode>(dst, src, opacity, len);                                 \
    }

// The normal mode has no line here because its spans are written out above. A new mode needs a
// line here, a pair in kAlphaSpans at its own index and a lookup in BlendOp, which gives modes it
// does not list the pin-light table. The order of these lines is free; that of kAlphaSpans is not.
ALPHA_SPANS(Add, BLEND_ADD)
ALPHA_SPANS(Subtract, BLEND_SUBTRACT)
ALPHA_SPANS(Multiply, BLEND_MULTIPLY)
ALPHA_SPANS(Divide, BLEND_DIVIDE)
ALPHA_SPANS(Screen, BLEND_SCREEN)
ALPHA_SPANS(Lighten, BLEND_LIGHTEN)
ALPHA_SPANS(Darken, BLEND_DARKEN)
ALPHA_SPANS(Difference, BLEND_DIFFERENCE)
ALPHA_SPANS(Exclusion, BLEND_EXCLUSION)
ALPHA_SPANS(Overlay, BLEND_OVERLAY)
ALPHA_SPANS(ColorDodge, BLEND_COLOR_DODGE)
ALPHA_SPANS(ColorBurn, BLEND_COLOR_BURN)
ALPHA_SPANS(LinearBurn, BLEND_LINEAR_BURN)
ALPHA_SPANS(HardLight, BLEND_HARD_LIGHT)
ALPHA_SPANS(SoftLight, BLEND_SOFT_LIGHT)
ALPHA_SPANS(VividLight, BLEND_VIVID_LIGHT)
ALPHA_SPANS(LinearLight, BLEND_LINEAR_LIGHT)
ALPHA_SPANS(PinLight, BLEND_PIN_LIGHT)
#undef ALPHA_SPANS

// [mode * 2] below full opacity, [mode * 2 + 1] at full opacity.
const BlendSpanFn kAlphaSpans[BLEND_SPAN_SLOTS] = {
    BlendSpanNormalAlphaOpacity,      BlendSpanNormalAlpha,
    BlendSpanAddAlphaOpacity,         BlendSpanAddAlpha,
    BlendSpanSubtractAlphaOpacity,    BlendSpanSubtractAlpha,
    BlendSpanMultiplyAlphaOpacity,    BlendSpanMultiplyAlpha,
    BlendSpanDivideAlphaOpacity,      BlendSpanDivideAlpha,
    BlendSpanScreenAlphaOpacity,      BlendSpanScreenAlpha,
    BlendSpanLightenAlphaOpacity,     BlendSpanLightenAlpha,
    BlendSpanDarkenAlphaOpacity,      BlendSpanDarkenAlpha,
    BlendSpanDifferenceAlphaOpacity,  BlendSpanDifferenceAlpha,
    BlendSpanExclusionAlphaOpacity,   BlendSpanExclusionAlpha,
    BlendSpanOverlayAlphaOpacity,     BlendSpanOverlayAlpha,
    BlendSpanColorDodgeAlphaOpacity,  BlendSpanColorDodgeAlpha,
    BlendSpanColorBurnAlphaOpacity,   BlendSpanColorBurnAlpha,
    BlendSpanLinearBurnAlphaOpacity,  BlendSpanLinearBurnAlpha,
    BlendSpanHardLightAlphaOpacity,   BlendSpanHardLightAlpha,
    BlendSpanSoftLightAlphaOpacity,   BlendSpanSoftLightAlpha,
    BlendSpanVividLightAlphaOpacity,  BlendSpanVividLightAlpha,
    BlendSpanLinearLightAlphaOpacity, BlendSpanLinearLightAlpha,
    BlendSpanPinLightAlphaOpacity,    BlendSpanPinLightAlpha,
};

}  // namespace

// Copies the file's private table into the shared one. An entry left out at the end of kAlphaSpans
// would still compile and arrive here as null.
void FillAlphaBlendSpans()
{
    for (int i = 0; i < BLEND_SPAN_SLOTS; ++i) g_blendSpansAlpha[i] = kAlphaSpans[i];
}
