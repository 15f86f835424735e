// The run tests of the vector span kernels, written once for every vector width: the including file
// defines the names that span_kernels_over_simd.h lists and includes this file before the kernels; there
// is no include guard. Where the processor has the SSE4.1 bit tests (the AVX2 build) each test is one.
namespace {

// 1 when every bit that `mask` selects is clear in `v`.
inline bool NoneSet(SimdVec v, SimdVec mask)
{
#if defined(__SSE4_1__)
    return SIMD_SI(testz)(v, mask);
#else
    SimdVec selected = SIMD_SI(and)(v, mask);
    return SIMD_OP(movemask_epi8)(SIMD_OP(cmpeq_epi8)(selected, SIMD_SI(setzero)())) == SIMD_ALL_LANES;
#endif
}

// 1 when every bit that `mask` selects is set in `v`.
inline bool AllSet(SimdVec v, SimdVec mask)
{
#if defined(__SSE4_1__)
    return SIMD_SI(testc)(v, mask);
#else
    return SIMD_OP(movemask_epi8)(SIMD_OP(cmpeq_epi8)(SIMD_SI(and)(v, mask), mask)) == SIMD_ALL_LANES;
#endif
}

}  // namespace
