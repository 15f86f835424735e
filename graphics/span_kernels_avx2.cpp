// The vector span kernels eight pixels at a time with AVX2: the alpha blends of slots 5 and 6 and the
// over family of slots 20 to 23 (their arithmetic is in span_kernels_alpha_simd.h and
// span_kernels_over_simd.h). The build compiles this file alone for AVX2; its routines run only where the
// probe found AVX2.
#include "graphics/span_kernels_routines.h"

#if defined(__x86_64__)
#include <immintrin.h>

using SimdVec = __m256i;
using SimdVecF = __m256;
#define SIMD_OP(op) _mm256_##op
#define SIMD_SI(op) _mm256_##op##_si256
#define SIMD_STEP_BYTES 32
#define SIMD_ALL_LANES -1  // a movemask with every byte set
#define SIMD_NAME(name) name##Avx2
#include "graphics/span_kernels_simd_runs.h"
#include "graphics/span_kernels_alpha_simd.h"
#include "graphics/span_kernels_over_simd.h"

#endif
