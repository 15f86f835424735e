// The vector forms of the level-2 alpha blends of slots 5 and 6, giving the same bytes as the plain forms,
// for every vector width (the including file defines the names that span_kernels_over_simd.h lists).
//
// Slot 5: every
// byte of a pixel becomes min(255, floor(s * W / 65536) + floor(d * (W ^ 0xFF00) / 65536)), W being the
// 16-bit word of the source pixel's red and alpha bytes. An unsigned high multiply is exactly that floor,
// and the saturating pack is the min. Single pixels before the 8-byte destination address, the pairs left
// after the last whole vector and the trailing pixel go through the plain form.
//
// Runs of sprite content take exact short forms. Where every source alpha of a vector is 0, W is sR below
// 256, s * W stays below 65536 and d * (W ^ 0xFF00) lies in [(d - 1) * 65536, d * 65536): every byte
// becomes max(d - 1, 0). Where every source alpha is 255, by the same bounds every byte becomes
// max(s - 1, 0), and the destination is not read.
//
// Slot 6: every byte of a pixel becomes ((s * w) >> 8) + ((d * (255 - w)) >> 8), w = (sA * opacity) >> 8,
// in 16-bit lanes (each product stays below 65536 and the sum below 256). Where every source alpha of a
// vector is 0, w is 0 and every byte becomes (d * 255) >> 8, that is max(d - 1, 0). The edges go through
// the plain form as in slot 5.
namespace {

// One vector of pixels from an 8-byte destination address on.
inline void AlphaStep(uint8_t* dst, const uint8_t* src)
{
    const SimdVec zero = SIMD_SI(setzero)();
    const SimdVec one = SIMD_OP(set1_epi8)(1);
    const SimdVec alphaBytes = SIMD_OP(set1_epi32)(int(0xFF000000u));
    SimdVec s = SIMD_SI(loadu)(reinterpret_cast<const SimdVec*>(src));
    if (AllSet(s, alphaBytes)) {
        SIMD_SI(storeu)(reinterpret_cast<SimdVec*>(dst), SIMD_OP(subs_epu8)(s, one));
        return;
    }
    SimdVec d = SIMD_SI(loadu)(reinterpret_cast<const SimdVec*>(dst));
    if (NoneSet(s, alphaBytes)) {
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

// Four 16-bit lanes of each pixel of one half (unpacked bytes) of a vector: ((s * w) >> 8) + ((d * rest) >> 8).
inline SimdVec WeighHalf(SimdVec d16, SimdVec s16, SimdVec w16, SimdVec rest16)
{
    return SIMD_OP(add_epi16)(SIMD_OP(srli_epi16)(SIMD_OP(mullo_epi16)(s16, w16), 8),
                              SIMD_OP(srli_epi16)(SIMD_OP(mullo_epi16)(d16, rest16), 8));
}

// One vector of pixels from an 8-byte destination address on; `opacity` in every 32-bit lane.
inline void AlphaOpacityStep(uint8_t* dst, const uint8_t* src, SimdVec opacity)
{
    const SimdVec zero = SIMD_SI(setzero)();
    SimdVec s = SIMD_SI(loadu)(reinterpret_cast<const SimdVec*>(src));
    SimdVec d = SIMD_SI(loadu)(reinterpret_cast<const SimdVec*>(dst));
    if (NoneSet(s, SIMD_OP(set1_epi32)(int(0xFF000000u)))) {
        SIMD_SI(storeu)(reinterpret_cast<SimdVec*>(dst), SIMD_OP(subs_epu8)(d, SIMD_OP(set1_epi8)(1)));
        return;
    }
    // sA * opacity stays below 65536, so the low word of each lane holds it whole.
    SimdVec sA = SIMD_OP(srli_epi32)(s, 24);
    SimdVec w = SIMD_OP(srli_epi32)(SIMD_OP(mullo_epi16)(sA, opacity), 8);
    w = SIMD_SI(or)(w, SIMD_OP(slli_epi32)(w, 16));
    SimdVec wLo = SIMD_OP(unpacklo_epi32)(w, w), wHi = SIMD_OP(unpackhi_epi32)(w, w);
    const SimdVec full = SIMD_OP(set1_epi16)(255);
    SimdVec lo = WeighHalf(SIMD_OP(unpacklo_epi8)(d, zero), SIMD_OP(unpacklo_epi8)(s, zero), wLo,
                           SIMD_OP(sub_epi16)(full, wLo));
    SimdVec hi = WeighHalf(SIMD_OP(unpackhi_epi8)(d, zero), SIMD_OP(unpackhi_epi8)(s, zero), wHi,
                           SIMD_OP(sub_epi16)(full, wHi));
    SIMD_SI(storeu)(reinterpret_cast<SimdVec*>(dst), SIMD_OP(packus_epi16)(lo, hi));
}

}  // namespace

void SIMD_NAME(AlphaBlendSpanOpacity)(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len)
{
    const size_t pixels = len / 4, perStep = SIMD_STEP_BYTES / 4;
    const size_t lead = LeadPixelsTo8(dst, pixels);
    AlphaBlendSpanOpacitySse(dst, src, opacity, 4 * lead);
    const SimdVec opacityV = SIMD_OP(set1_epi32)(opacity);
    size_t p = lead;
    for (; p + perStep <= pixels; p += perStep) AlphaOpacityStep(dst + 4 * p, src + 4 * p, opacityV);
    AlphaBlendSpanOpacitySse(dst + 4 * p, src + 4 * p, opacity, len - 4 * p);
}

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
