// The vector forms of slots 20 to 23, giving the same bytes as the plain forms, written once for every
// vector width. The including file defines OverVec and OverVecF (the integer and the float vector),
// OVER_OP(op) (the intrinsic _mm_op at its width), OVER_SI(op) (the whole-vector intrinsic _mm_op_si128
// at its width), OVER_STEP_BYTES (the bytes of one vector) and OVER_NAME(name) (the name of each entry
// point), then includes this file once; there is no include guard. Everything here works within each
// group of four pixels (one 128-bit lane), so the wider forms run the same arithmetic side by side.
//
// Alphas go in 32-bit lanes: floor(x / 255) for x = dA * sA (at most 65025) is (x + 1 + (x >> 8)) >> 8,
// and the source's share u = floor(256 * sA / A) is a single-precision quotient truncated: the quotient is
// below 65536, where half a float step (2^-9) is less than the 1/255 by which a quotient that is not whole
// stays away from the next integer, so the rounding never reaches it. Colours go in 16-bit lanes, moved
// from d toward s: without an opacity by u / 256, as (d * (256 - u) + s * u) >> 8; with one by w / 65536,
// w = min(u * opacity, 65536) (from 65536 on, the plain form's clamp leaves s itself), as the signed high
// multiply of s - d by w read as a signed word, plus s - d where that word stands for w - 65536.
// The last len mod OVER_STEP_BYTES bytes go through the plain forms.
namespace {

constexpr int32_t FULL_WEIGHT = 65536;

// floor(x / 255) in each 32-bit lane, for x from 0 to 65025.
inline OverVec DivideBy255(OverVec x)
{
    OverVec sum = OVER_OP(add_epi32)(OVER_OP(add_epi32)(x, OVER_OP(set1_epi32)(1)), OVER_OP(srli_epi32)(x, 8));
    return OVER_OP(srli_epi32)(sum, 8);
}

// floor(256 * sA / A) in each lane, 0 where A is 0. Without an opacity A is 0 only where sA is, and the
// quotient by 1 there is 0 already; with one, A can be 0 beside a source alpha that is not.
template <bool Opacity>
inline OverVec SourceShares(OverVec sA, OverVec A)
{
    OverVecF divisor = OVER_OP(max_ps)(OVER_OP(cvtepi32_ps)(A), OVER_OP(set1_ps)(1.0f));
    OverVec u = OVER_OP(cvttps_epi32)(OVER_OP(div_ps)(OVER_OP(cvtepi32_ps)(OVER_OP(slli_epi32)(sA, 8)), divisor));
    if (!Opacity) return u;
    return OVER_SI(andnot)(OVER_OP(cmpeq_epi32)(A, OVER_SI(setzero)()), u);
}

// Each pixel's 32-bit lane in the four 16-bit lanes of its pixel, for pixels 0 and 1 or 2 and 3 of each
// group of four.
inline OverVec SpreadLo(OverVec v) { return OVER_OP(unpacklo_epi32)(v, v); }
inline OverVec SpreadHi(OverVec v) { return OVER_OP(unpackhi_epi32)(v, v); }

// Two pixels' B, G, R moved from d toward s by their weights w: w16 holds w's low 16 bits and upper is
// all ones where w is 32768 or more, in every lane of the pixel. floor((s - d) * w / 65536) is the signed
// high multiply by w16, plus s - d where w16 stands for w - 65536 (which covers w = 65536 as well).
inline OverVec MoveToward(OverVec d16, OverVec s16, OverVec w16, OverVec upper)
{
    OverVec a = OVER_OP(sub_epi16)(s16, d16);
    OverVec high = OVER_OP(add_epi16)(OVER_OP(mulhi_epi16)(a, w16), OVER_SI(and)(a, upper));
    return OVER_OP(add_epi16)(d16, high);
}

// The pixels stored: the colours (two halves of 16-bit lanes, packed) with the new alphas A.
inline OverVec WithAlphas(OverVec lo, OverVec hi, OverVec A)
{
    OverVec colours = OVER_SI(and)(OVER_OP(packus_epi16)(lo, hi), OVER_OP(set1_epi32)(0x00FFFFFF));
    return OVER_SI(or)(colours, OVER_OP(slli_epi32)(A, 24));
}

// The pixels of d and s: new alphas A (32-bit lanes) and weights w (0 to 65536) give the stored pixels.
inline OverVec Combine(OverVec d, OverVec s, OverVec A, OverVec w)
{
    const OverVec zero = OVER_SI(setzero)();
    OverVec upper = OVER_OP(cmpgt_epi32)(w, OVER_OP(set1_epi32)(32767));
    OverVec w16 = OVER_SI(and)(w, OVER_OP(set1_epi32)(0xFFFF));
    w16 = OVER_SI(or)(w16, OVER_OP(slli_epi32)(w16, 16));
    OverVec lo = MoveToward(OVER_OP(unpacklo_epi8)(d, zero), OVER_OP(unpacklo_epi8)(s, zero), SpreadLo(w16),
                            SpreadLo(upper));
    OverVec hi = MoveToward(OVER_OP(unpackhi_epi8)(d, zero), OVER_OP(unpackhi_epi8)(s, zero), SpreadHi(w16),
                            SpreadHi(upper));
    return WithAlphas(lo, hi, A);
}

// Two pixels of the plain forms: d + ((s - d) * u >> 8) is (d * (256 - u) + s * u) >> 8, whose sum stays
// below 65536 for u from 0 to 256.
inline OverVec Mix256(OverVec d16, OverVec s16, OverVec u16)
{
    OverVec rest = OVER_OP(sub_epi16)(OVER_OP(set1_epi16)(256), u16);
    OverVec sum = OVER_OP(add_epi16)(OVER_OP(mullo_epi16)(d16, rest), OVER_OP(mullo_epi16)(s16, u16));
    return OVER_OP(srli_epi16)(sum, 8);
}

// The pixels of the plain forms: new alphas A and source shares u (0 to 256).
inline OverVec CombinePlain(OverVec d, OverVec s, OverVec A, OverVec u)
{
    const OverVec zero = OVER_SI(setzero)();
    OverVec u16 = OVER_SI(or)(u, OVER_OP(slli_epi32)(u, 16));
    OverVec lo = Mix256(OVER_OP(unpacklo_epi8)(d, zero), OVER_OP(unpacklo_epi8)(s, zero), SpreadLo(u16));
    OverVec hi = Mix256(OVER_OP(unpackhi_epi8)(d, zero), OVER_OP(unpackhi_epi8)(s, zero), SpreadHi(u16));
    return WithAlphas(lo, hi, A);
}

// One vector of pixels: the destination alphas scaled by fade / 256 first (fade 256 leaves them), then
// the source over them with an opacity (256: none, the plain form's arithmetic).
template <bool Fade, bool Opacity>
inline void OverStep(uint8_t* dst, const uint8_t* src, OverVec fade, OverVec opacity, OverVecF opacityF)
{
    OverVec d = OVER_SI(loadu)(reinterpret_cast<const OverVec*>(dst));
    OverVec s = OVER_SI(loadu)(reinterpret_cast<const OverVec*>(src));
    OverVec dA = OVER_OP(srli_epi32)(d, 24), sA = OVER_OP(srli_epi32)(s, 24);
    if (Fade) dA = OVER_OP(srli_epi32)(OVER_OP(mullo_epi16)(dA, fade), 8);
    OverVec share = OVER_OP(sub_epi32)(sA, DivideBy255(OVER_OP(mullo_epi16)(dA, sA)));
    OverVec out;
    if (Opacity) {
        OverVec A = OVER_OP(add_epi32)(dA, OVER_OP(srli_epi32)(OVER_OP(mullo_epi16)(share, opacity), 8));
        OverVecF weight = OVER_OP(mul_ps)(OVER_OP(cvtepi32_ps)(SourceShares<true>(sA, A)), opacityF);
        weight = OVER_OP(min_ps)(weight, OVER_OP(set1_ps)(float(FULL_WEIGHT)));
        out = Combine(d, s, A, OVER_OP(cvttps_epi32)(weight));
    } else {
        OverVec A = OVER_OP(add_epi32)(dA, share);
        out = CombinePlain(d, s, A, SourceShares<false>(sA, A));
    }
    OVER_SI(storeu)(reinterpret_cast<OverVec*>(dst), out);
}

template <bool Fade, bool Opacity>
size_t OverSteps(uint8_t* dst, const uint8_t* src, int32_t fade, int32_t opacity, size_t len)
{
    const OverVec fadeV = OVER_OP(set1_epi32)(fade), opacityV = OVER_OP(set1_epi32)(opacity);
    const OverVecF opacityF = OVER_OP(set1_ps)(float(opacity));
    size_t i = 0;
    for (; i + OVER_STEP_BYTES <= len; i += OVER_STEP_BYTES)
        OverStep<Fade, Opacity>(dst + i, src + i, fadeV, opacityV, opacityF);
    return i;
}

}  // namespace

void OVER_NAME(OverSpan)(uint8_t* dst, const uint8_t* src, size_t len)
{
    size_t done = OverSteps<false, false>(dst, src, 256, 256, len);
    OverSpan(dst + done, src + done, len - done);
}

void OVER_NAME(OverSpanOpacity)(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len)
{
    size_t done = OverSteps<false, true>(dst, src, 256, opacity, len);
    OverSpanOpacity(dst + done, src + done, opacity, len - done);
}

void OVER_NAME(FadeDestOverSpan)(uint8_t* dst, const uint8_t* src, int32_t fade, size_t len)
{
    size_t done = OverSteps<true, false>(dst, src, fade, 256, len);
    FadeDestOverSpan(dst + done, src + done, fade, len - done);
}

void OVER_NAME(FadeDestOverSpanOpacity)(uint8_t* dst, const uint8_t* src, int32_t fade, int32_t opacity, size_t len)
{
    size_t done = OverSteps<true, true>(dst, src, fade, opacity, len);
    FadeDestOverSpanOpacity(dst + done, src + done, fade, opacity, len - done);
}
