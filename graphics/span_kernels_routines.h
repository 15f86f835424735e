// The kernel routines behind the slots, in their plain reference form, and how a slot's routines are
// listed per level. Internal to the span kernel files; everyone else calls through g_spanKernels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/span_kernels.h"

// Bytes a level-2 kernel treats one at a time before the destination reaches an 8-byte address.
inline size_t LeadBytesTo8(const uint8_t* dst, size_t len)
{
    size_t lead = (8 - (reinterpret_cast<uintptr_t>(dst) & 7)) & 7;
    return lead < len ? lead : len;
}

// The same in whole pixels: one pixel from an address 4 past a multiple of 8, none from a multiple of 8.
// Whole pixels never reach an 8-byte address from any other, so then every pixel is a single one.
// Internal to each file: the file built for AVX2 uses it too, and its copy must not stand in for others.
static inline size_t LeadPixelsTo8(const uint8_t* dst, size_t pixels)
{
    size_t misalign = reinterpret_cast<uintptr_t>(dst) & 7;
    size_t lead = misalign == 0 ? 0 : misalign == 4 ? 1 : pixels;
    return lead < pixels ? lead : pixels;
}

inline uint8_t ClampByte(int32_t v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Slots 0 to 3.
void ZeroSpan(uint8_t* dst, size_t len);
void FillSpanBytes(uint8_t* dst, size_t len, uint8_t value);
void FillSpanDwords(uint8_t* dst, size_t len, uint32_t value);
void CopySpan(uint8_t* dst, const uint8_t* src, size_t len);

// Slots 4 and 8.
void LerpSpanMmx(uint8_t* dst, const uint8_t* src, int32_t a, size_t len);
void LerpSpanSse(uint8_t* dst, const uint8_t* src, int32_t a, size_t len);
void LerpTwoSpansMmx(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t weight, size_t len);
void LerpTwoSpansSse(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t weight, size_t len);

// Slots 5 to 7.
void AlphaBlendSpanMmx(uint8_t* dst, const uint8_t* src, size_t len);
void AlphaBlendSpanSse(uint8_t* dst, const uint8_t* src, size_t len);
#if defined(__x86_64__)
void AlphaBlendSpanSse2(uint8_t* dst, const uint8_t* src, size_t len);
void AlphaBlendSpanAvx2(uint8_t* dst, const uint8_t* src, size_t len);  // built for AVX2
#endif
void AlphaBlendSpanOpacityMmx(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len);
void AlphaBlendSpanOpacitySse(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len);
#if defined(__x86_64__)
void AlphaBlendSpanOpacitySse2(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len);
void AlphaBlendSpanOpacityAvx2(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len);  // built for AVX2
#endif
void MaskBlendSpan(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t progress, int32_t vague,
                   size_t len);
void MaskBlendSpanSse(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t progress, int32_t vague,
                      size_t len);

// Slots 9 to 18.
void AddSpan(uint8_t* dst, const uint8_t* src, size_t len);
void AddSpanOpacity(uint8_t* dst, const uint8_t* src, int32_t a, size_t len);
void SubtractSpan(uint8_t* dst, const uint8_t* src, size_t len);
void MultiplySpan(uint8_t* dst, const uint8_t* src, size_t len);
void ScreenSpanMmx(uint8_t* dst, const uint8_t* src, size_t len);
void ScreenSpanSse(uint8_t* dst, const uint8_t* src, size_t len);
void ScreenSpanOpacity(uint8_t* dst, const uint8_t* src, int32_t a, size_t len);
void LightenSpan(uint8_t* dst, const uint8_t* src, size_t len);
void DarkenSpan(uint8_t* dst, const uint8_t* src, size_t len);
void LinearBurnSpan(uint8_t* dst, const uint8_t* src, size_t len);
void LinearLightSpan(uint8_t* dst, const uint8_t* src, size_t len);

// Slot 19.
void Downscale2x2SpanMmx(uint8_t* dst, const uint8_t* src, size_t srcStride, size_t count);
void Downscale2x2SpanSse(uint8_t* dst, const uint8_t* src, size_t srcStride, size_t count);

// Slots 20 to 23.
void OverSpan(uint8_t* dst, const uint8_t* src, size_t len);
void OverSpanOpacity(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len);
void FadeDestOverSpan(uint8_t* dst, const uint8_t* src, int32_t fade, size_t len);
void FadeDestOverSpanOpacity(uint8_t* dst, const uint8_t* src, int32_t fade, int32_t opacity, size_t len);
#if defined(__x86_64__)
void OverSpanSse2(uint8_t* dst, const uint8_t* src, size_t len);
void OverSpanOpacitySse2(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len);
void FadeDestOverSpanSse2(uint8_t* dst, const uint8_t* src, int32_t fade, size_t len);
void FadeDestOverSpanOpacitySse2(uint8_t* dst, const uint8_t* src, int32_t fade, int32_t opacity, size_t len);
// Built for AVX2 (span_kernels_avx2.cpp); called only where g_cpuFeatures[CPU_AVX2] is set.
void OverSpanAvx2(uint8_t* dst, const uint8_t* src, size_t len);
void OverSpanOpacityAvx2(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len);
void FadeDestOverSpanAvx2(uint8_t* dst, const uint8_t* src, int32_t fade, size_t len);
void FadeDestOverSpanOpacityAvx2(uint8_t* dst, const uint8_t* src, int32_t fade, int32_t opacity, size_t len);
#endif

// One form of a routine. `needs` names the processor flag it runs on, NULL for any processor.
struct SpanKernelVariant {
    const char* name;
    SpanKernelEntry entry;
    const uint8_t* needs;
};

// A routine of the slot table with its forms, the reference first.
struct SpanKernelRoutine {
    const char* name;
    const SpanKernelVariant* variants;
    int variantCount;
};
