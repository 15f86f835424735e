// The opaque spans: children without alpha and without an active mask, every byte of the row (alpha
// included), any byte length. Column 1 (full opacity) replaces d by OP(s, d); column 0 moves d toward it by
// opacity / 256. Where a span kernel does the mode's work, the span hands the row to it.
#include "graphics/blend_spans.h"

// Builds one function per blend mode and opacity column, and publishes their addresses in the
// table the compose jobs draw opaque children with. Macros wrap either a span kernel or a generic
// row routine in the common span signature; difference below full opacity is written out by hand.
// The functions are private to this unit, so FillOpaqueBlendSpans has to copy them out at
// start-up. After that ComposeRowsOpaque picks one entry per job and calls it for each row of its
// band.
BlendSpanFn g_blendSpansOpaque[BLEND_SPAN_SLOTS];

namespace {

// The opacity parameter stays unnamed because the kernel takes none, but it must be there for the
// function to fit BlendSpanFn.
#define KERNEL_SPAN(name, slot) \
    void name(uint8_t* dst, const uint8_t* src, int32_t, size_t len) { SpanKernel<slot>()(dst, src, len); }
// For column 0 only: opacity >> 8 is 0 there, so a clamped opacity arrives as 0..255.
#define KERNEL_OPACITY_SPAN(name, slot)                                       \
    void name(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len) \
    {                                                                         \
        SpanKernel<slot>()(dst, src, opacity, len);                           \
    }
#define FULL_SPAN(name, mode) \
    void name(uint8_t* dst, const uint8_t* src, int32_t, size_t len) { BlendRowFull<mode>(dst, src, len); }
#define OPACITY_SPAN(name, mode)                                              \
    void name(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len) \
    {                                                                         \
        BlendRowOpacity<mode>(dst, src, opacity, len);                        \
    }

// Difference has no opacity line in this list because its span follows the macros.
KERNEL_SPAN(BlendSpanNormal, SPAN_COPY)
KERNEL_OPACITY_SPAN(BlendSpanNormalOpacity, SPAN_LERP)
KERNEL_SPAN(BlendSpanAdd, SPAN_ADD)
KERNEL_OPACITY_SPAN(BlendSpanAddOpacity, SPAN_ADD_OPACITY)
KERNEL_SPAN(BlendSpanSubtract, SPAN_SUBTRACT)
OPACITY_SPAN(BlendSpanSubtractOpacity, BLEND_SUBTRACT)
KERNEL_SPAN(BlendSpanMultiply, SPAN_MULTIPLY)
OPACITY_SPAN(BlendSpanMultiplyOpacity, BLEND_MULTIPLY)
FULL_SPAN(BlendSpanDivide, BLEND_DIVIDE)
OPACITY_SPAN(BlendSpanDivideOpacity, BLEND_DIVIDE)
KERNEL_SPAN(BlendSpanScreen, SPAN_SCREEN)
KERNEL_OPACITY_SPAN(BlendSpanScreenOpacity, SPAN_SCREEN_OPACITY)
KERNEL_SPAN(BlendSpanLighten, SPAN_LIGHTEN)
OPACITY_SPAN(BlendSpanLightenOpacity, BLEND_LIGHTEN)
KERNEL_SPAN(BlendSpanDarken, SPAN_DARKEN)
OPACITY_SPAN(BlendSpanDarkenOpacity, BLEND_DARKEN)
FULL_SPAN(BlendSpanDifference, BLEND_DIFFERENCE)
FULL_SPAN(BlendSpanExclusion, BLEND_EXCLUSION)
OPACITY_SPAN(BlendSpanExclusionOpacity, BLEND_EXCLUSION)
FULL_SPAN(BlendSpanOverlay, BLEND_OVERLAY)
OPACITY_SPAN(BlendSpanOverlayOpacity, BLEND_OVERLAY)
FULL_SPAN(BlendSpanColorDodge, BLEND_COLOR_DODGE)
OPACITY_SPAN(BlendSpanColorDodgeOpacity, BLEND_COLOR_DODGE)
FULL_SPAN(BlendSpanColorBurn, BLEND_COLOR_BURN)
OPACITY_SPAN(BlendSpanColorBurnOpacity, BLEND_COLOR_BURN)
KERNEL_SPAN(BlendSpanLinearBurn, SPAN_LINEAR_BURN)
OPACITY_SPAN(BlendSpanLinearBurnOpacity, BLEND_LINEAR_BURN)
FULL_SPAN(BlendSpanHardLight, BLEND_HARD_LIGHT)
OPACITY_SPAN(BlendSpanHardLightOpacity, BLEND_HARD_LIGHT)
FULL_SPAN(BlendSpanSoftLight, BLEND_SOFT_LIGHT)
OPACITY_SPAN(BlendSpanSoftLightOpacity, BLEND_SOFT_LIGHT)
FULL_SPAN(BlendSpanVividLight, BLEND_VIVID_LIGHT)
OPACITY_SPAN(BlendSpanVividLightOpacity, BLEND_VIVID_LIGHT)
KERNEL_SPAN(BlendSpanLinearLight, SPAN_LINEAR_LIGHT)
OPACITY_SPAN(BlendSpanLinearLightOpacity, BLEND_LINEAR_LIGHT)
FULL_SPAN(BlendSpanPinLight, BLEND_PIN_LIGHT)
OPACITY_SPAN(BlendSpanPinLightOpacity, BLEND_PIN_LIGHT)

#undef KERNEL_SPAN
#undef KERNEL_OPACITY_SPAN
#undef FULL_SPAN
#undef OPACITY_SPAN

// Difference below full opacity rounds the move toward zero, not down: trunc((|s - d| - d) * opacity / 256).
void BlendSpanDifferenceOpacity(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len)
{
    // Offsetting by 255 lets row take a signed index: row[k] is trunc(opacity * k / 256) for k =
    // -255..256. Opacity must be 0..256, since the table has 257 rows, and BuildMulDivTables must
    // have run.
    const int16_t* row = g_mulDiv256 + opacity * MUL_DIV_COLUMNS + 255;
    for (size_t i = 0; i < len; ++i) {
        int32_t d = dst[i];
        // With s = 5, d = 100 and opacity 128, the target is 95 and the move -5 * 128 / 256 = -2.5
        // becomes -2, giving 98; rounding down would give 97. The result lies between d and the
        // target, so it needs no clamp.
        dst[i] = uint8_t(d + row[BlendOp<BLEND_DIFFERENCE>::Apply(src[i], d) - d]);
    }
}

// [mode * 2] below full opacity, [mode * 2 + 1] at full opacity.
const BlendSpanFn kOpaqueSpans[BLEND_SPAN_SLOTS] = {
    BlendSpanNormalOpacity,      BlendSpanNormal,
    BlendSpanAddOpacity,         BlendSpanAdd,
    BlendSpanSubtractOpacity,    BlendSpanSubtract,
    BlendSpanMultiplyOpacity,    BlendSpanMultiply,
    BlendSpanDivideOpacity,      BlendSpanDivide,
    BlendSpanScreenOpacity,      BlendSpanScreen,
    BlendSpanLightenOpacity,     BlendSpanLighten,
    BlendSpanDarkenOpacity,      BlendSpanDarken,
    BlendSpanDifferenceOpacity,  BlendSpanDifference,
    BlendSpanExclusionOpacity,   BlendSpanExclusion,
    BlendSpanOverlayOpacity,     BlendSpanOverlay,
    BlendSpanColorDodgeOpacity,  BlendSpanColorDodge,
    BlendSpanColorBurnOpacity,   BlendSpanColorBurn,
    BlendSpanLinearBurnOpacity,  BlendSpanLinearBurn,
    BlendSpanHardLightOpacity,   BlendSpanHardLight,
    BlendSpanSoftLightOpacity,   BlendSpanSoftLight,
    BlendSpanVividLightOpacity,  BlendSpanVividLight,
    BlendSpanLinearLightOpacity, BlendSpanLinearLight,
    BlendSpanPinLightOpacity,    BlendSpanPinLight,
};

}  // namespace

// Copies addresses only, so it may run before the lookup tables are filled, but it must run before
// the first compose job, which would otherwise call a null pointer.
void FillOpaqueBlendSpans()
{
    // The slot count follows BLEND_MODE_COUNT, so a mode added without its pair in kOpaqueSpans
    // still compiles and leaves null entries at the end.
    for (int i = 0; i < BLEND_SPAN_SLOTS; ++i) g_blendSpansOpaque[i] = kOpaqueSpans[i];
}
