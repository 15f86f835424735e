// The span kernels: one table of 24 routines that do the engine's per-pixel arithmetic and its bulk
// zeroing and copying over one contiguous run of bytes (as a rule one row of B, G, R, A pixels), and the
// processor probe that decides which kernel level fills the table.
//
// Calls always go through the table: SpanKernel<SPAN_COPY>()(dst, src, len). The table is filled once by
// SelectSpanKernels at start-up and never changes afterwards; before that every slot is empty.
//
// Kernels check nothing: a length of 0 writes nothing, and the caller guarantees that every byte a span
// covers lies inside its buffer. Lengths are in bytes except in SPAN_DOWNSCALE_2X2. The pixel kernels
// (SPAN_ALPHA, SPAN_ALPHA_OPACITY, SPAN_MASK and SPAN_OVER to SPAN_FADE_OVER_OPACITY) take whole pixels and
// leave the bytes of a length's last len mod 4 alone. The level-2 SPAN_LERP, SPAN_ALPHA and
// SPAN_ALPHA_OPACITY treat their first bytes or pixels up to an 8-byte destination address apart, and
// their results there differ from those of the 8-byte steps, so pixel rows start 8-byte aligned.
#pragma once
#include <cstddef>
#include <cstdint>

// Processor features, each 0 or 1, all 0 until DetectCpuFeatures runs.
enum CpuFeature {
    CPU_MMX = 0,
    CPU_3DNOW,
    CPU_3DNOW_EXT,
    CPU_SSE,
    CPU_SSE2,
    CPU_SSE3,
    CPU_SSSE3,
    CPU_SSE41,
    CPU_SSE42,
    CPU_SSE4A,
    CPU_XOP,
    CPU_AVX2,  // leaf 7, with the operating system saving the 256-bit registers
    CPU_FEATURE_COUNT
};
extern uint8_t g_cpuFeatures[CPU_FEATURE_COUNT];
inline uint8_t& g_cpuHasMmx = g_cpuFeatures[CPU_MMX];
inline uint8_t& g_cpuHasSse = g_cpuFeatures[CPU_SSE];
inline uint8_t& g_cpuHasSse2 = g_cpuFeatures[CPU_SSE2];

// 1 when the processor answers CPUID, else 0.
int IsCpuidSupported();
// Fills g_cpuFeatures from the processor's CPUID leaves; on a processor without CPUID every flag is 0.
void DetectCpuFeatures();

enum SpanKernelSlot {
    SPAN_ZERO = 0,               // dst, len: every byte := 0
    SPAN_FILL_BYTE = 1,          // dst, len, value: every byte := value
    SPAN_FILL_DWORD = 2,         // dst, len, value: whole 4-byte groups := value (little-endian); the rest untouched
    SPAN_COPY = 3,               // dst, src, len
    SPAN_LERP = 4,               // dst, src, a (0..256), len: d + (((s - d) * a) >> 8)
    SPAN_ALPHA = 5,              // dst, src, len: B, G, R toward s by sA + 1
    SPAN_ALPHA_OPACITY = 6,      // dst, src, opacity (0..255), len
    SPAN_MASK = 7,               // dst, src, mask, progress, vague, len: weights from g_maskWeights
    SPAN_LERP3 = 8,              // out, A, B, a (0..256), len: A + (((B - A) * a) >> 8)
    SPAN_ADD = 9,                // dst, src, len: min(255, d + s)
    SPAN_ADD_OPACITY = 10,       // dst, src, a (0..256), len: min(255, d + ((s * a) >> 8))
    SPAN_SUBTRACT = 11,          // dst, src, len: max(0, s - d)
    SPAN_MULTIPLY = 12,          // dst, src, len
    SPAN_SCREEN = 13,            // dst, src, len
    SPAN_SCREEN_OPACITY = 14,    // dst, src, a (0..256), len
    SPAN_LIGHTEN = 15,           // dst, src, len: max(d, s)
    SPAN_DARKEN = 16,            // dst, src, len: min(d, s)
    SPAN_LINEAR_BURN = 17,       // dst, src, len: max(0, d + s - 255)
    SPAN_LINEAR_LIGHT = 18,      // dst, src, len: min(255, max(0, d + 2s - 256))
    SPAN_DOWNSCALE_2X2 = 19,     // dst, src, srcStride (pixels), count (pixels): 2 x 2 box reduction
    SPAN_OVER = 20,              // dst, src, len: source over destination with alpha
    SPAN_OVER_OPACITY = 21,      // dst, src, opacity (0..256), len
    SPAN_FADE_OVER = 22,         // dst, src, fade (0..256), len
    SPAN_FADE_OVER_OPACITY = 23, // dst, src, fade (0..256), opacity (0..256), len
    SPAN_KERNEL_COUNT = 24
};

// The argument shapes of the slots.
using SpanZeroFn = void (*)(uint8_t* dst, size_t len);
using SpanFillByteFn = void (*)(uint8_t* dst, size_t len, uint8_t value);
using SpanFillDwordFn = void (*)(uint8_t* dst, size_t len, uint32_t value);
using SpanBinaryFn = void (*)(uint8_t* dst, const uint8_t* src, size_t len);
using SpanWeightedFn = void (*)(uint8_t* dst, const uint8_t* src, int32_t weight, size_t len);
using SpanMaskFn = void (*)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t progress,
                            int32_t vague, size_t len);
using SpanLerp3Fn = void (*)(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t weight, size_t len);
using SpanDownscaleFn = void (*)(uint8_t* dst, const uint8_t* src, size_t srcStride, size_t count);
using SpanFadeOpacityFn = void (*)(uint8_t* dst, const uint8_t* src, int32_t fade, int32_t opacity,
                                   size_t len);

template <int Slot>
struct SpanKernelType;
#define ORVANE_SPAN_KERNEL_TYPE(slot, fn)    \
    template <>                              \
    struct SpanKernelType<slot> {            \
        using Fn = fn;                       \
    }
ORVANE_SPAN_KERNEL_TYPE(SPAN_ZERO, SpanZeroFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_FILL_BYTE, SpanFillByteFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_FILL_DWORD, SpanFillDwordFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_COPY, SpanBinaryFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_LERP, SpanWeightedFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_ALPHA, SpanBinaryFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_ALPHA_OPACITY, SpanWeightedFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_MASK, SpanMaskFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_LERP3, SpanLerp3Fn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_ADD, SpanBinaryFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_ADD_OPACITY, SpanWeightedFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_SUBTRACT, SpanBinaryFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_MULTIPLY, SpanBinaryFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_SCREEN, SpanBinaryFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_SCREEN_OPACITY, SpanWeightedFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_LIGHTEN, SpanBinaryFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_DARKEN, SpanBinaryFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_LINEAR_BURN, SpanBinaryFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_LINEAR_LIGHT, SpanBinaryFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_DOWNSCALE_2X2, SpanDownscaleFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_OVER, SpanBinaryFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_OVER_OPACITY, SpanWeightedFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_FADE_OVER, SpanWeightedFn);
ORVANE_SPAN_KERNEL_TYPE(SPAN_FADE_OVER_OPACITY, SpanFadeOpacityFn);
#undef ORVANE_SPAN_KERNEL_TYPE

// A slot holds its routine as this neutral pointer; SpanKernel<slot>() gives it back in its own type.
using SpanKernelEntry = void (*)();
extern SpanKernelEntry g_spanKernels[SPAN_KERNEL_COUNT];

template <int Slot>
inline typename SpanKernelType<Slot>::Fn SpanKernel()
{
    return reinterpret_cast<typename SpanKernelType<Slot>::Fn>(g_spanKernels[Slot]);
}

template <int Slot>
inline SpanKernelEntry MakeSpanKernelEntry(typename SpanKernelType<Slot>::Fn routine)
{
    return reinterpret_cast<SpanKernelEntry>(routine);
}

// Runs DetectCpuFeatures, decides the kernel level and fills all 24 slots. Start-up calls it once, after
// the engine settings have been read and before anything uses the table.
void SelectSpanKernels();
// The level from the probed features and the settings switches g_useSseKernels and g_useSse2Kernels:
// 1, 2 with SSE enabled, 3 with SSE2 enabled (whatever the SSE test gave).
int ChooseSpanKernelLevel();
// Fills all 24 slots with the routines of a level (1 to 3; levels 2 and 3 share their routines).
void FillSpanKernels(int level);

// Every routine of the slot table comes in one or more variants with the same results: variant 0 is the
// plain reference, later ones are faster forms that may need a processor feature. FillSpanKernels takes
// the last variant the processor can run, or the forced one where it exists (-1: none forced).
int SpanKernelVariantCount(int slot, int level);
const char* SpanKernelRoutineName(int slot, int level);
const char* SpanKernelVariantName(int slot, int level, int variant);
// NULL when the slot, level or variant does not exist.
SpanKernelEntry SpanKernelVariantEntry(int slot, int level, int variant);
// 1 when the variant exists and the probed processor can run it, else 0.
int SpanKernelVariantRunnable(int slot, int level, int variant);
void ForceSpanKernelVariant(int variant);

// `size` zeroed bytes from the heap (zeroed through SPAN_ZERO), released with free(); NULL, with nothing
// reported, when the heap refuses.
void* AllocZeroed(size_t size);

// The weight of each mask byte value for SPAN_MASK, written by the compositor before a masked child's rows
// are drawn and only read while they are.
extern int32_t g_maskWeights[256];
