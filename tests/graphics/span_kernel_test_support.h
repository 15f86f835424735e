// Shared by the span kernel tests: an aligned arena to lay spans in, and one call of a kernel routine
// of any slot with the arguments of a reference call.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/span_kernels.h"
#include "tests/graphics/span_kernel_reference.h"

constexpr size_t ARENA_BYTES = 8 * 1024;  // room for two source rows of 480 output pixels

struct alignas(64) Arena {
    uint8_t bytes[ARENA_BYTES];
};

// `extra` is the mask of SPAN_MASK and the second source of SPAN_LERP3.
inline void CallKernel(int slot, SpanKernelEntry entry, uint8_t* dst, const uint8_t* src, const uint8_t* extra,
                       const ref::Call& c)
{
    int32_t w = int32_t(c.weight), o = int32_t(c.opacity);
    switch (slot) {
    case SPAN_ZERO: reinterpret_cast<SpanZeroFn>(entry)(dst, c.len); break;
    case SPAN_FILL_BYTE: reinterpret_cast<SpanFillByteFn>(entry)(dst, c.len, uint8_t(c.weight)); break;
    case SPAN_FILL_DWORD: reinterpret_cast<SpanFillDwordFn>(entry)(dst, c.len, uint32_t(c.weight)); break;
    case SPAN_LERP:
    case SPAN_ALPHA_OPACITY:
    case SPAN_ADD_OPACITY:
    case SPAN_SCREEN_OPACITY:
    case SPAN_OVER_OPACITY:
    case SPAN_FADE_OVER: reinterpret_cast<SpanWeightedFn>(entry)(dst, src, w, c.len); break;
    case SPAN_MASK:
        reinterpret_cast<SpanMaskFn>(entry)(dst, src, extra, int32_t(c.progress), int32_t(c.vague), c.len);
        break;
    case SPAN_LERP3: reinterpret_cast<SpanLerp3Fn>(entry)(dst, src, extra, w, c.len); break;
    case SPAN_DOWNSCALE_2X2: reinterpret_cast<SpanDownscaleFn>(entry)(dst, src, c.srcStride, c.len); break;
    case SPAN_FADE_OVER_OPACITY: reinterpret_cast<SpanFadeOpacityFn>(entry)(dst, src, w, o, c.len); break;
    default: reinterpret_cast<SpanBinaryFn>(entry)(dst, src, c.len); break;
    }
}
