// Slots 20 to 23 eight pixels at a time with AVX2 (span_kernels_over_simd.h holds the arithmetic). The
// build compiles this file alone for AVX2; its routines run only where the probe found AVX2.
#include "graphics/span_kernels_routines.h"

#if defined(__x86_64__)
#include <immintrin.h>

using OverVec = __m256i;
using OverVecF = __m256;
#define OVER_OP(op) _mm256_##op
#define OVER_SI(op) _mm256_##op##_si256
#define OVER_STEP_BYTES 32
#define OVER_NAME(name) name##Avx2
#include "graphics/span_kernels_over_simd.h"

#endif
