// The vector form of the level-2 alpha blend of slot 5, giving the same bytes as the plain form, for
// every vector width (the including file defines the names that span_kernels_over_simd.h lists): every
// byte of a pixel becomes min(255, floor(s * W / 65536) + floor(d * (W ^ 0xFF00) / 65536)), W being the
// 16-bit word of the source pixel's red and alpha bytes. An unsigned high multiply is exactly that floor,
// and the saturating pack is the min. Single pixels before the 8-byte destination address, the pairs left
// after the last whole vector and the trailing pixel go through the plain form.
//
// Runs of sprite content take exact short forms. Where every source alpha of a vector is 0, W is sR below
// 256, s * W stays below 65536 and d * (W ^ 0xFF00) lies in [(d - 1) * 65536, d * 65536): every byte
// becomes max(d - 1, 0). Where every source alpha is 255, by the same bounds every byte becomes
// max(s - 1, 0), and the destination is not read.
namespace {

// One vector of pixels from an 8-byte destination address on.
inline void AlphaStep(uint8_t* dst, const uint8_t* src)
{
    const SimdVec zero = SIMD_SI(setzero)();
    const SimdVec one = SIMD_OP(set1_epi8)(1);
    const SimdVec alphaBytes = SIMD_OP(set1_epi32)(int(0xFF000000u));
    SimdVec s = SIMD_SI(loadu)(reinterpret_cast<const SimdVec*>(src));
    SimdVec sA = SIMD_SI(and)(s, alphaBytes);
    if (SIMD_OP(movemask_epi8)(SIMD_OP(cmpeq_epi32)(sA, alphaBytes)) == SIMD_ALL_LANES) {
        SIMD_SI(storeu)(reinterpret_cast<SimdVec*>(dst), SIMD_OP(subs_epu8)(s, one));
        return;
    }
    SimdVec d = SIMD_SI(loadu)(reinterpret_cast<const SimdVec*>(dst));
    if (SIMD_OP(movemask_epi8)(SIMD_OP(cmpeq_epi32)(sA, zero)) == SIMD_ALL_LANES) {
        SIMD_SI(storeu)(reinterpret_cast<SimdVec*>(dst), SIMD_OP(subs_epu8)(d, one));
        return;
    }
    const SimdVec flipAlpha = SIMD_OP(set1_epi16)(short(0xFF00));
    // Each pixel's weight word in all four of its 16-bit lanes.
    SimdVec w = SIMD_OP(srli_epi32)(s, 16);
    w = SIMD_SI(or)(w, SIMD_OP(slli_epi32)(w, 16));
    SimdVec srcWeightLo = SIMD_OP(unpacklo_epi32)(w, w), srcWeightHi = SIMD_OP(unpackhi_epi32)(w, w);
    SimdVec dstWeightLo = SIMD_SI(xor)(srcWeightLo, flipAlpha);
    SimdVec dstWeightHi = SIMD_SI(xor)(srcWeightHi, flipAlpha);
    SimdVec lo = SIMD_OP(add_epi16)(SIMD_OP(mulhi_epu16)(SIMD_OP(unpacklo_epi8)(s, zero), srcWeightLo),
                                    SIMD_OP(mulhi_epu16)(SIMD_OP(unpacklo_epi8)(d, zero), dstWeightLo));
    SimdVec hi = SIMD_OP(add_epi16)(SIMD_OP(mulhi_epu16)(SIMD_OP(unpackhi_epi8)(s, zero), srcWeightHi),
                                    SIMD_OP(mulhi_epu16)(SIMD_OP(unpackhi_epi8)(d, zero), dstWeightHi));
    SIMD_SI(storeu)(reinterpret_cast<SimdVec*>(dst), SIMD_OP(packus_epi16)(lo, hi));
}

}  // namespace

void SIMD_NAME(AlphaBlendSpan)(uint8_t* dst, const uint8_t* src, size_t len)
{
    const size_t pixels = len / 4, perStep = SIMD_STEP_BYTES / 4;
    const size_t lead = LeadPixelsTo8(dst, pixels);
    AlphaBlendSpanSse(dst, src, 4 * lead);
    size_t p = lead;
    for (; p + perStep <= pixels; p += perStep) AlphaStep(dst + 4 * p, src + 4 * p);
    // From an 8-byte address on (or none at all), so the plain form takes no leading pixel here.
    AlphaBlendSpanSse(dst + 4 * p, src + 4 * p, len - 4 * p);
}
