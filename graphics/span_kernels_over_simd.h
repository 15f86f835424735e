// The vector forms of slots 20 to 23, giving the same bytes as the plain forms, written once for every
// vector width. The including file (one per width) defines SimdVec and SimdVecF (the integer and the
// float vector), SIMD_OP(op) (the intrinsic _mm_op at its width), SIMD_SI(op) (the whole-vector
// intrinsic _mm_op_si128 at its width), SIMD_STEP_BYTES (the bytes of one vector) and SIMD_NAME(name)
// (the name of each entry point), then includes this file once; there is no include guard. Everything
// here works within each group of four pixels (one 128-bit lane), so the wider forms run the same
// arithmetic side by side.
//
// Alphas go in 32-bit lanes: floor(x / 255) for x = dA * sA (at most 65025) is (x * 0x8081) >> 23, and
// the source's share u = floor(256 * sA / A) is a single-precision quotient truncated: the quotient is
// below 65536, where half a float step (2^-9) is less than the 1/255 by which a quotient that is not whole
// stays away from the next integer, so the rounding never reaches it. Colours go in 16-bit lanes, moved
// from d toward s: without an opacity by u / 256, as d + (((s - d) * u) >> 8); with one by w / 65536,
// w = min(u * opacity, 65536) (from 65536 on, the plain form's clamp leaves s itself), as the signed high
// multiply of s - d by w read as a signed word, plus s - d where that word stands for w - 65536. The
// product u * opacity is taken in 32-bit integers where the processor has their multiply (the AVX2
// build), else in floats, where it is exact as well (below 2^24).
// The last len mod SIMD_STEP_BYTES bytes go through the plain forms.
//
// Runs of sprite content take exact short forms. Where every source alpha of a vector is 0, the share and
// u are 0: nothing changes but the destination alphas where they fade. Where every one is 255, A is 255
// and u is 256 without an opacity: the source is copied, and the destination is not read.
namespace {

constexpr int32_t FULL_WEIGHT = 65536;

// floor(x / 255) in each 32-bit lane, for x from 0 to 65535: (x * 0x8081) >> 23, the high word of the
// product shifted by 7 (x lies in the low word, whose partner word is 0).
inline SimdVec DivideBy255(SimdVec x)
{
    return SIMD_OP(srli_epi32)(SIMD_OP(mulhi_epu16)(x, SIMD_OP(set1_epi32)(0x8081)), 7);
}

// 256 * sA / A in each lane, A at least 1 with an opacity. Without one A is 0 only where sA is: the
// quotient 0 / 0 is not a number and truncates to 0x80000000, whose double (all the plain forms use) is 0.
template <bool Opacity>
inline SimdVecF SourceQuotients(SimdVec sA, SimdVec A)
{
    SimdVecF divisor = SIMD_OP(cvtepi32_ps)(A);
    if (Opacity) divisor = SIMD_OP(max_ps)(divisor, SIMD_OP(set1_ps)(1.0f));
    return SIMD_OP(div_ps)(SIMD_OP(cvtepi32_ps)(SIMD_OP(slli_epi32)(sA, 8)), divisor);
}

// The low word of each pixel's 32-bit lane in the four 16-bit lanes of its pixel, for pixels 0 and 1 or
// 2 and 3 of each group of four: one byte shuffle where the processor has it (the AVX2 build), else
// the word doubled and the lanes unpacked.
#if defined(__SSSE3__)
inline SimdVec WordShuffle(int64_t first, int64_t second)
{
    return SIMD_OP(unpacklo_epi64)(SIMD_OP(set1_epi64x)(first), SIMD_OP(set1_epi64x)(second));
}
inline SimdVec SpreadLo(SimdVec v)
{
    return SIMD_OP(shuffle_epi8)(v, WordShuffle(0x0100010001000100, 0x0504050405040504));
}
inline SimdVec SpreadHi(SimdVec v)
{
    return SIMD_OP(shuffle_epi8)(v, WordShuffle(0x0908090809080908, 0x0D0C0D0C0D0C0D0C));
}
#else
inline SimdVec DoubleWord(SimdVec v)
{
    v = SIMD_SI(and)(v, SIMD_OP(set1_epi32)(0xFFFF));
    return SIMD_SI(or)(v, SIMD_OP(slli_epi32)(v, 16));
}
inline SimdVec SpreadLo(SimdVec v)
{
    v = DoubleWord(v);
    return SIMD_OP(unpacklo_epi32)(v, v);
}
inline SimdVec SpreadHi(SimdVec v)
{
    v = DoubleWord(v);
    return SIMD_OP(unpackhi_epi32)(v, v);
}
#endif

// Two pixels' B, G, R moved from d toward s by their weights w: w16 holds w's low 16 bits and upper is
// all ones where w is 32768 or more, in every lane of the pixel. floor((s - d) * w / 65536) is the signed
// high multiply by w16, plus s - d where w16 stands for w - 65536 (which covers w = 65536 as well).
inline SimdVec MoveToward(SimdVec d16, SimdVec s16, SimdVec w16, SimdVec upper)
{
    SimdVec a = SIMD_OP(sub_epi16)(s16, d16);
    SimdVec high = SIMD_OP(add_epi16)(SIMD_OP(mulhi_epi16)(a, w16), SIMD_SI(and)(a, upper));
    return SIMD_OP(add_epi16)(d16, high);
}

// The pixels stored: the colours of `pixels` (the alpha bytes set in alphaBytes cleared) with the new
// alphas A.
inline SimdVec WithAlphas(SimdVec pixels, SimdVec A, SimdVec alphaBytes)
{
    return SIMD_SI(or)(SIMD_SI(andnot)(alphaBytes, pixels), SIMD_OP(slli_epi32)(A, 24));
}

// The pixels of d and s: new alphas A (32-bit lanes) and weights w (0 to 65536) give the stored pixels.
inline SimdVec Combine(SimdVec d, SimdVec s, SimdVec A, SimdVec w, SimdVec alphaBytes)
{
    const SimdVec zero = SIMD_SI(setzero)();
    SimdVec upper = SIMD_OP(cmpgt_epi32)(w, SIMD_OP(set1_epi32)(32767));
    SimdVec lo = MoveToward(SIMD_OP(unpacklo_epi8)(d, zero), SIMD_OP(unpacklo_epi8)(s, zero), SpreadLo(w),
                            SIMD_OP(unpacklo_epi32)(upper, upper));
    SimdVec hi = MoveToward(SIMD_OP(unpackhi_epi8)(d, zero), SIMD_OP(unpackhi_epi8)(s, zero), SpreadHi(w),
                            SIMD_OP(unpackhi_epi32)(upper, upper));
    return WithAlphas(SIMD_OP(packus_epi16)(lo, hi), A, alphaBytes);
}

// Two pixels of the plain forms: d + ((s - d) * u >> 8) as the signed high multiply of (s - d) * 128
// (within +-32640) by 2u (at most 512).
inline SimdVec Mix256(SimdVec d16, SimdVec s16, SimdVec twiceU16)
{
    SimdVec a = SIMD_OP(slli_epi16)(SIMD_OP(sub_epi16)(s16, d16), 7);
    return SIMD_OP(add_epi16)(d16, SIMD_OP(mulhi_epi16)(a, twiceU16));
}

// The pixels of the plain forms: new alphas A and source shares u (0 to 256).
inline SimdVec CombinePlain(SimdVec d, SimdVec s, SimdVec A, SimdVec u, SimdVec alphaBytes)
{
    const SimdVec zero = SIMD_SI(setzero)();
    SimdVec twiceU = SIMD_OP(slli_epi32)(u, 1);
    SimdVec lo = Mix256(SIMD_OP(unpacklo_epi8)(d, zero), SIMD_OP(unpacklo_epi8)(s, zero), SpreadLo(twiceU));
    SimdVec hi = Mix256(SIMD_OP(unpackhi_epi8)(d, zero), SIMD_OP(unpackhi_epi8)(s, zero), SpreadHi(twiceU));
    return WithAlphas(SIMD_OP(packus_epi16)(lo, hi), A, alphaBytes);
}

// One vector of pixels weighed and not yet stored: their new alphas A and their weights w (the source
// shares u, or the weights with an opacity).
struct OverWeights {
    SimdVec A, w;
};

// The source s over the destination d whose alphas, faded where the form fades, are dA, with an opacity
// (256: none, the plain form's arithmetic), up to the weights.
template <bool Opacity>
inline OverWeights Weigh(SimdVec s, SimdVec dA, SimdVec opacity)
{
    OverWeights p;
    SimdVec sA = SIMD_OP(srli_epi32)(s, 24);
    SimdVec share = SIMD_OP(sub_epi32)(sA, DivideBy255(SIMD_OP(mullo_epi16)(dA, sA)));
    if (Opacity) {
        p.A = SIMD_OP(add_epi32)(dA, SIMD_OP(srli_epi32)(SIMD_OP(mullo_epi16)(share, opacity), 8));
        SimdVec u = SIMD_OP(cvttps_epi32)(SourceQuotients<true>(sA, p.A));
#if defined(__SSE4_1__)
        SimdVec weight = SIMD_OP(min_epi32)(SIMD_OP(mullo_epi32)(u, opacity), SIMD_OP(set1_epi32)(FULL_WEIGHT));
#else
        SimdVecF weightF = SIMD_OP(mul_ps)(SIMD_OP(cvtepi32_ps)(u), SIMD_OP(cvtepi32_ps)(opacity));
        SimdVec weight = SIMD_OP(cvttps_epi32)(SIMD_OP(min_ps)(weightF, SIMD_OP(set1_ps)(float(FULL_WEIGHT))));
#endif
        // Where A is 0 the source's share is 0, whatever the quotient by 1 gave.
        p.w = SIMD_SI(andnot)(SIMD_OP(cmpeq_epi32)(p.A, SIMD_SI(setzero)()), weight);
    } else {
        p.A = SIMD_OP(add_epi32)(dA, share);
        p.w = SIMD_OP(cvttps_epi32)(SourceQuotients<false>(sA, p.A));
    }
    return p;
}

// The rest of a vector that Weigh began: the pixels read again (the destination's are still the old
// ones), their colours moved and the results stored.
template <bool Opacity>
inline void Store(uint8_t* dst, const uint8_t* src, const OverWeights& p, SimdVec alphaBytes)
{
    SimdVec d = SIMD_SI(loadu)(reinterpret_cast<const SimdVec*>(dst));
    SimdVec s = SIMD_SI(loadu)(reinterpret_cast<const SimdVec*>(src));
    SimdVec out = Opacity ? Combine(d, s, p.A, p.w, alphaBytes) : CombinePlain(d, s, p.A, p.w, alphaBytes);
    SIMD_SI(storeu)(reinterpret_cast<SimdVec*>(dst), out);
}

// `v` as a value the compiler cannot see through, so that a constant vector made before a loop stays in
// its register instead of being built again in every step.
inline SimdVec Opaque(SimdVec v)
{
    __asm__("" : "+x"(v));
    return v;
}

// The whole vectors of a span, the destination alphas scaled by fade / 256 first (fade 256 leaves them);
// returns the bytes done. Runs take their short forms at once. A vector that needs the full arithmetic
// is weighed, and stored only after the next such vector has been weighed, so that the colour arithmetic
// of one does not wait behind the division of the other.
template <bool Fade, bool Opacity>
size_t OverSteps(uint8_t* dst, const uint8_t* src, int32_t fade, int32_t opacity, size_t len)
{
    const SimdVec fadeV = SIMD_OP(set1_epi32)(fade), opacityV = SIMD_OP(set1_epi32)(opacity);
    const SimdVec alphaBytes = Opaque(SIMD_OP(set1_epi32)(int(0xFF000000u)));
    OverWeights last{};
    size_t lastAt = len;  // the offset of the vector `last` weighs; none yet
    size_t i = 0;
    for (; i + SIMD_STEP_BYTES <= len; i += SIMD_STEP_BYTES) {
        SimdVec s = SIMD_SI(loadu)(reinterpret_cast<const SimdVec*>(src + i));
        const bool transparent = NoneSet(s, alphaBytes);
        if (!Fade && transparent) continue;
        SimdVec* out = reinterpret_cast<SimdVec*>(dst + i);
        if (!Opacity && AllSet(s, alphaBytes)) {
            SIMD_SI(storeu)(out, s);
            continue;
        }
        SimdVec d = SIMD_SI(loadu)(out);
        SimdVec dA = SIMD_OP(srli_epi32)(d, 24);
        if (Fade) dA = SIMD_OP(srli_epi32)(SIMD_OP(mullo_epi16)(dA, fadeV), 8);
        if (Fade && transparent) {
            SIMD_SI(storeu)(out, WithAlphas(d, dA, alphaBytes));
            continue;
        }
        OverWeights next = Weigh<Opacity>(s, dA, opacityV);
        if (lastAt != len) Store<Opacity>(dst + lastAt, src + lastAt, last, alphaBytes);
        last = next;
        lastAt = i;
    }
    if (lastAt != len) Store<Opacity>(dst + lastAt, src + lastAt, last, alphaBytes);
    return i;
}

}  // namespace

void SIMD_NAME(OverSpan)(uint8_t* dst, const uint8_t* src, size_t len)
{
    size_t done = OverSteps<false, false>(dst, src, 256, 256, len);
    OverSpan(dst + done, src + done, len - done);
}

void SIMD_NAME(OverSpanOpacity)(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len)
{
    size_t done = OverSteps<false, true>(dst, src, 256, opacity, len);
    OverSpanOpacity(dst + done, src + done, opacity, len - done);
}

void SIMD_NAME(FadeDestOverSpan)(uint8_t* dst, const uint8_t* src, int32_t fade, size_t len)
{
    size_t done = OverSteps<true, false>(dst, src, fade, 256, len);
    FadeDestOverSpan(dst + done, src + done, fade, len - done);
}

void SIMD_NAME(FadeDestOverSpanOpacity)(uint8_t* dst, const uint8_t* src, int32_t fade, int32_t opacity, size_t len)
{
    size_t done = OverSteps<true, true>(dst, src, fade, opacity, len);
    FadeDestOverSpanOpacity(dst + done, src + done, fade, opacity, len - done);
}
