// The vector span kernels four pixels at a time with SSE2: the alpha blends of slots 5 and 6 and the
// over family of slots 20 to 23 (their arithmetic is in span_kernels_alpha_simd.h and
// span_kernels_over_simd.h).
#include "graphics/span_kernels_routines.h"

#if defined(__x86_64__)
#include <emmintrin.h>

using SimdVec = __m128i;
using SimdVecF = __m128;
#define SIMD_OP(op) _mm_##op
#define SIMD_SI(op) _mm_##op##_si128
#define SIMD_STEP_BYTES 16
#define SIMD_ALL_LANES 0xFFFF  // a movemask with every byte set
#define SIMD_NAME(name) name##Sse2
#include "graphics/span_kernels_simd_runs.h"
#include "graphics/span_kernels_alpha_simd.h"
#include "graphics/span_kernels_over_simd.h"

#endif
