// Slots 20 to 23 four pixels at a time with SSE2 (span_kernels_over_simd.h holds the arithmetic).
#include "graphics/span_kernels_routines.h"

#if defined(__x86_64__)
#include <emmintrin.h>

using OverVec = __m128i;
using OverVecF = __m128;
#define OVER_OP(op) _mm_##op
#define OVER_SI(op) _mm_##op##_si128
#define OVER_STEP_BYTES 16
#define OVER_NAME(name) name##Sse2
#include "graphics/span_kernels_over_simd.h"

#endif
