// The level-2 alpha blend of slot 5 four pixels at a time with SSE2, giving the same bytes as the plain
// form: every byte of a step becomes min(255, floor(s * W / 65536) + floor(d * (W ^ 0xFF00) / 65536)), W
// being the 16-bit word of the source pixel's red and alpha bytes. An unsigned high multiply is exactly
// that floor, and the saturating pack is the min. Single pixels before the 8-byte destination address, a
// last odd pair and the trailing pixel go through the plain form.
#include "graphics/span_kernels_routines.h"

#if defined(__SSE2__)
#include <emmintrin.h>

void AlphaBlendSpanSseVector(uint8_t* dst, const uint8_t* src, size_t len)
{
    const size_t pixels = len / 4;
    const size_t lead = LeadPixelsTo8(dst, pixels);
    AlphaBlendSpanSse(dst, src, 4 * lead);
    const __m128i zero = _mm_setzero_si128();
    const __m128i flipAlpha = _mm_set1_epi16(short(0xFF00));
    size_t p = lead;
    for (; p + 4 <= pixels; p += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * p));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * p));
        // Each pixel's weight word in all four of its 16-bit lanes.
        __m128i w = _mm_srli_epi32(s, 16);
        w = _mm_or_si128(w, _mm_slli_epi32(w, 16));
        __m128i srcWeightLo = _mm_unpacklo_epi32(w, w), srcWeightHi = _mm_unpackhi_epi32(w, w);
        __m128i dstWeightLo = _mm_xor_si128(srcWeightLo, flipAlpha);
        __m128i dstWeightHi = _mm_xor_si128(srcWeightHi, flipAlpha);
        __m128i lo = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(s, zero), srcWeightLo),
                                   _mm_mulhi_epu16(_mm_unpacklo_epi8(d, zero), dstWeightLo));
        __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(s, zero), srcWeightHi),
                                   _mm_mulhi_epu16(_mm_unpackhi_epi8(d, zero), dstWeightHi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * p), _mm_packus_epi16(lo, hi));
    }
    // From an 8-byte address on (or none at all), so the plain form takes no leading pixel here.
    AlphaBlendSpanSse(dst + 4 * p, src + 4 * p, len - 4 * p);
}

#endif
