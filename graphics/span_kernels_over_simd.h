// The vector forms of slots 20 to 23, giving the same bytes as the plain forms, written once for every
// vector width. The including file (one per width) defines SimdVec and SimdVecF (the integer and the
// float vector), SIMD_OP(op) (the intrinsic _mm_op at its width), SIMD_SI(op) (the whole-vector
// intrinsic _mm_op_si128 at its width), SIMD_STEP_BYTES (the bytes of one vector) and SIMD_NAME(name)
// (the name of each entry point), then includes this file once; there is no include guard. Everything
// here works within each group of four pixels (one 128-bit lane), so the wider forms run the same
// arithmetic side by side.
//
// Alphas go in 32-bit lanes: floor(x / 255) for x = dA * sA (at most 65025) is (x * 0x8081) >> 23 (in the
// AVX2 build, but for the plain form, floor(sA * (257 * dA + 1) / 65536)), and the source's share u =
// floor(256 * sA / A) is a single-precision quotient truncated: the quotient is below 65536, where half a
// float step (2^-9) is less than the 1/255 by which a quotient that is not whole stays away from the next
// integer, so the rounding never reaches it. Colours go in 16-bit lanes, moved from d toward s: without an
// opacity by u / 256, as d + (((s - d) * u) >> 8); with one by w / 65536, w = min(u * opacity, 65536) (from
// 65536 on, the plain form's clamp leaves s itself), as the signed high multiply of s - d by w read as a
// signed word, added to d, or to s where that word stands for w - 65536 (the same as adding s - d to it).
// Fade 256 and opacity 256 take the forms without them. The product u * opacity is taken in 32-bit integers
// where the processor has their multiply (the AVX2 build), else in floats, where it is exact as well (below
// 2^24).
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

// 256 * sA / A in each lane. Where A is 0 the quotient (0 / 0, or sA / 0 with an opacity) is not a
// number or not finite, and truncates to 0x80000000.
inline SimdVecF SourceQuotients(SimdVec sA, SimdVec A)
{
    return SIMD_OP(div_ps)(SIMD_OP(cvtepi32_ps)(SIMD_OP(slli_epi32)(sA, 8)), SIMD_OP(cvtepi32_ps)(A));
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

// The constants of a span's steps, made once before its loop and kept in registers.
struct OverConstants {
    SimdVec alphaBytes;  // the alpha byte of every pixel set
    SimdVec fadeHigh, opacityHigh;  // the fade and the opacity times 256, each below 256 where used
    SimdVec opacity;
    SimdVec halfWeight, fullWeight;  // 32767 and 65536
#if defined(__SSE4_1__)
    SimdVec sourceLessDest;  // byte weights -1 and 1 of each colour's d and s, 0 and 0 of the alpha's
    SimdVec alphaTwice, lowTwice;  // shuffles of each lane's byte 3 or 0 into both bytes of its low word
    SimdVec one;
#else
    SimdVecF opacityF, fullWeightF;  // the opacity and 65536 as floats
#endif
};

// `v` as a value the compiler cannot see through, so that a constant vector made before a loop stays in
// its register instead of being built again in every step.
template <typename Vec>
inline Vec Opaque(Vec v)
{
    __asm__("" : "+x"(v));
    return v;
}

inline OverConstants MakeOverConstants(int32_t fade, int32_t opacity)
{
    OverConstants k;
    k.alphaBytes = Opaque(SIMD_OP(set1_epi32)(int(0xFF000000u)));
    k.fadeHigh = SIMD_OP(set1_epi32)(fade << 8);
    k.opacityHigh = SIMD_OP(set1_epi32)(opacity << 8);
    k.opacity = SIMD_OP(set1_epi32)(opacity);
    k.halfWeight = Opaque(SIMD_OP(set1_epi32)(FULL_WEIGHT / 2 - 1));
    k.fullWeight = Opaque(SIMD_OP(set1_epi32)(FULL_WEIGHT));
#if defined(__SSE4_1__)
    k.sourceLessDest = Opaque(SIMD_OP(set1_epi64x)(0x000001FF01FF01FF));
    k.alphaTwice = Opaque(WordShuffle(0x8080070780800303, 0x80800F0F80800B0B));
    k.lowTwice = Opaque(WordShuffle(0x8080040480800000, 0x80800C0C80800808));
    k.one = Opaque(SIMD_OP(set1_epi32)(1));
#else
    k.opacityF = Opaque(SIMD_OP(cvtepi32_ps)(k.opacity));
    k.fullWeightF = Opaque(SIMD_OP(set1_ps)(float(FULL_WEIGHT)));
#endif
    return k;
}

// The low or the high half of each group of four pixels in 16-bit lanes, an alpha x as x - 256 (the
// byte above it from alphaBytes). A lane moved from x - 256 toward another such lane stays negative, and
// the saturating pack of the results leaves 0 in the alpha bytes.
inline SimdVec LowLanes(SimdVec v, SimdVec alphaBytes)
{
    return SIMD_OP(unpacklo_epi8)(v, alphaBytes);
}
inline SimdVec HighLanes(SimdVec v, SimdVec alphaBytes)
{
    return SIMD_OP(unpackhi_epi8)(v, alphaBytes);
}

// The pixels stored: the colours of `pixels` (the alpha bytes set in alphaBytes cleared) with the new
// alphas A.
inline SimdVec WithAlphas(SimdVec pixels, SimdVec A, SimdVec alphaBytes)
{
    return SIMD_SI(or)(SIMD_SI(andnot)(alphaBytes, pixels), SIMD_OP(slli_epi32)(A, 24));
}

// The packed colours of two halves from LowLanes and HighLanes (their alpha bytes 0) with the new alphas A.
inline SimdVec PackWithAlphas(SimdVec lo, SimdVec hi, SimdVec A)
{
    return SIMD_SI(or)(SIMD_OP(packus_epi16)(lo, hi), SIMD_OP(slli_epi32)(A, 24));
}

// The pixels of d and s: new alphas A (32-bit lanes) and weights w give the stored pixels. A weight is 0
// to 65536, or negative with its low word 0 (0x80000000), which weighs nothing as well. Each colour moves
// from d toward s by floor((s - d) * w / 65536): the signed high multiply of s - d by w's low word, from
// d where w is below 32768, and else from s, as the low word then stands for w - 65536 (which covers
// w = 65536 as well).
#if defined(__SSE4_1__)
// s - d of each colour in 16-bit lanes (0 in the alpha's) is one multiply-add of the bytes of d and s
// interleaved, and the pixels moved from are chosen whole before they are unpacked.
inline SimdVec Combine(SimdVec d, SimdVec s, SimdVec A, SimdVec w, const OverConstants& k)
{
    SimdVec from = SIMD_OP(blendv_epi8)(d, s, SIMD_OP(cmpgt_epi32)(w, k.halfWeight));
    SimdVec lo = SIMD_OP(maddubs_epi16)(SIMD_OP(unpacklo_epi8)(d, s), k.sourceLessDest);
    SimdVec hi = SIMD_OP(maddubs_epi16)(SIMD_OP(unpackhi_epi8)(d, s), k.sourceLessDest);
    lo = SIMD_OP(add_epi16)(LowLanes(from, k.alphaBytes), SIMD_OP(mulhi_epi16)(lo, SpreadLo(w)));
    hi = SIMD_OP(add_epi16)(HighLanes(from, k.alphaBytes), SIMD_OP(mulhi_epi16)(hi, SpreadHi(w)));
    return PackWithAlphas(lo, hi, A);
}
#else
// Two pixels moved from d toward s by their weights: w16 holds the weights' low words and upper is all
// ones where a weight is 32768 or more, in every lane of the pixel.
inline SimdVec MoveToward(SimdVec d16, SimdVec s16, SimdVec w16, SimdVec upper)
{
    SimdVec a = SIMD_OP(sub_epi16)(s16, d16);
    SimdVec high = SIMD_OP(add_epi16)(SIMD_OP(mulhi_epi16)(a, w16), SIMD_SI(and)(a, upper));
    return SIMD_OP(add_epi16)(d16, high);
}

inline SimdVec Combine(SimdVec d, SimdVec s, SimdVec A, SimdVec w, const OverConstants& k)
{
    SimdVec upper = SIMD_OP(cmpgt_epi32)(w, k.halfWeight);
    SimdVec lo = MoveToward(LowLanes(d, k.alphaBytes), LowLanes(s, k.alphaBytes), SpreadLo(w),
                            SIMD_OP(unpacklo_epi32)(upper, upper));
    SimdVec hi = MoveToward(HighLanes(d, k.alphaBytes), HighLanes(s, k.alphaBytes), SpreadHi(w),
                            SIMD_OP(unpackhi_epi32)(upper, upper));
    return PackWithAlphas(lo, hi, A);
}
#endif

// Two pixels of the plain forms: d + ((s - d) * u >> 8) as the signed high multiply of (s - d) * 128
// (within +-32640) by 2u (at most 512).
inline SimdVec Mix256(SimdVec d16, SimdVec s16, SimdVec twiceU16)
{
    SimdVec a = SIMD_OP(slli_epi16)(SIMD_OP(sub_epi16)(s16, d16), 7);
    return SIMD_OP(add_epi16)(d16, SIMD_OP(mulhi_epi16)(a, twiceU16));
}

// The pixels of the plain forms: new alphas A and source shares u (0 to 256).
inline SimdVec CombinePlain(SimdVec d, SimdVec s, SimdVec A, SimdVec u, const OverConstants& k)
{
    SimdVec twiceU = SIMD_OP(slli_epi32)(u, 1);
    SimdVec lo = Mix256(LowLanes(d, k.alphaBytes), LowLanes(s, k.alphaBytes), SpreadLo(twiceU));
    SimdVec hi = Mix256(HighLanes(d, k.alphaBytes), HighLanes(s, k.alphaBytes), SpreadHi(twiceU));
    return PackWithAlphas(lo, hi, A);
}

// One vector of pixels weighed and not yet stored: their new alphas A and their weights w (the source
// shares u, or the weights with an opacity).
struct OverWeights {
    SimdVec A, w;
};

#if defined(__SSE4_1__)
// floor(dA * sA / 255) sooner than by DivideBy255: it is floor(sA * (257 * dA + 1) / 65536), and
// 257 * dA is an alpha byte in both bytes of a word: d's (byte 3) unfaded, the faded dA's (byte 0) with a
// fade below 256, which leaves dA below 255. Unfaded, for dA = 255 the word saturates at 65535 and gives
// sA - 1 (0 for sA = 0), whose share of at most 1 weighted by an opacity below 256 still leaves the new
// alpha at 255; the plain form takes DivideBy255.
template <bool Fade>
inline SimdVec DestTimesSourceOver255(SimdVec d, SimdVec dA, SimdVec sA, const OverConstants& k)
{
    SimdVec twice = Fade ? SIMD_OP(shuffle_epi8)(dA, k.lowTwice) : SIMD_OP(shuffle_epi8)(d, k.alphaTwice);
    return SIMD_OP(mulhi_epu16)(sA, SIMD_OP(adds_epu16)(twice, k.one));
}
#endif

// The source s over the destination d whose alphas, faded where the form fades, are dA, with an opacity
// below 256 or without one, up to the weights.
template <bool Fade, bool Opacity>
inline OverWeights Weigh(SimdVec s, SimdVec d, SimdVec dA, const OverConstants& k)
{
    OverWeights p;
    SimdVec sA = SIMD_OP(srli_epi32)(s, 24);
#if defined(__SSE4_1__)
    SimdVec t = Fade || Opacity ? DestTimesSourceOver255<Fade>(d, dA, sA, k)
                                : DivideBy255(SIMD_OP(mullo_epi16)(dA, sA));
#else
    SimdVec t = DivideBy255(SIMD_OP(mullo_epi16)(dA, sA));
    (void)d;
#endif
    SimdVec share = SIMD_OP(sub_epi32)(sA, t);
    if (Opacity) {
        p.A = SIMD_OP(add_epi32)(dA, SIMD_OP(mulhi_epu16)(share, k.opacityHigh));
        // Where A is 0, u is 0x80000000 and its product with the opacity is that or 0.
        SimdVec u = SIMD_OP(cvttps_epi32)(SourceQuotients(sA, p.A));
#if defined(__SSE4_1__)
        p.w = SIMD_OP(min_epi32)(SIMD_OP(mullo_epi32)(u, k.opacity), k.fullWeight);
#else
        SimdVecF weightF = SIMD_OP(mul_ps)(SIMD_OP(cvtepi32_ps)(u), k.opacityF);
        p.w = SIMD_OP(cvttps_epi32)(SIMD_OP(min_ps)(weightF, k.fullWeightF));
#endif
    } else {
        p.A = SIMD_OP(add_epi32)(dA, share);
        p.w = SIMD_OP(cvttps_epi32)(SourceQuotients(sA, p.A));
    }
    return p;
}

// The rest of a vector that Weigh began: the pixels read again (the destination's are still the old
// ones), their colours moved and the results stored.
template <bool Opacity>
inline void Store(uint8_t* dst, const uint8_t* src, const OverWeights& p, const OverConstants& k)
{
    SimdVec d = SIMD_SI(loadu)(reinterpret_cast<const SimdVec*>(dst));
    SimdVec s = SIMD_SI(loadu)(reinterpret_cast<const SimdVec*>(src));
    SimdVec out = Opacity ? Combine(d, s, p.A, p.w, k) : CombinePlain(d, s, p.A, p.w, k);
    SIMD_SI(storeu)(reinterpret_cast<SimdVec*>(dst), out);
}

// The whole vectors of a span, the destination alphas scaled by fade / 256 first (fade and opacity below
// 256 where used); returns the bytes done. Runs take their short forms at once. A vector that needs the
// full arithmetic is weighed, and stored only after the next such vector has been weighed, so that the
// colour arithmetic of one does not wait behind the division of the other. The loop's branches are
// many and short on sprite content, whose speed turns on where they fall: each form starts on a cache
// line, so that it does not move with the code before it.
template <bool Fade, bool Opacity>
__attribute__((aligned(64))) size_t OverSteps(uint8_t* dst, const uint8_t* src, int32_t fade, int32_t opacity,
                                              size_t len)
{
    const OverConstants k = MakeOverConstants(fade, opacity);
    OverWeights last{};
    size_t lastAt = len;  // the offset of the vector `last` weighs; none yet
    size_t i = 0;
    for (; i + SIMD_STEP_BYTES <= len; i += SIMD_STEP_BYTES) {
        SimdVec s = SIMD_SI(loadu)(reinterpret_cast<const SimdVec*>(src + i));
        const bool transparent = NoneSet(s, k.alphaBytes);
        if (!Fade && transparent) continue;
        SimdVec* out = reinterpret_cast<SimdVec*>(dst + i);
        if (!Opacity && AllSet(s, k.alphaBytes)) {
            SIMD_SI(storeu)(out, s);
            continue;
        }
        SimdVec d = SIMD_SI(loadu)(out);
        SimdVec dA = SIMD_OP(srli_epi32)(d, 24);
        if (Fade) dA = SIMD_OP(mulhi_epu16)(dA, k.fadeHigh);
        if (Fade && transparent) {
            SIMD_SI(storeu)(out, WithAlphas(d, dA, k.alphaBytes));
            continue;
        }
        OverWeights next = Weigh<Fade, Opacity>(s, d, dA, k);
        if (lastAt != len) Store<Opacity>(dst + lastAt, src + lastAt, last, k);
        last = next;
        lastAt = i;
    }
    if (lastAt != len) Store<Opacity>(dst + lastAt, src + lastAt, last, k);
    return i;
}

// The steps of a form: fade 256 leaves the destination alphas and opacity 256 gives the plain arithmetic,
// so these take the steps without them, and the others scale by a fade or an opacity of 8 bits.
template <bool Fade, bool Opacity>
size_t OverStepsFor(uint8_t* dst, const uint8_t* src, int32_t fade, int32_t opacity, size_t len)
{
    if (Fade && fade == 256) return OverStepsFor<false, Opacity>(dst, src, 256, opacity, len);
    if (Opacity && opacity == 256) return OverStepsFor<Fade, false>(dst, src, fade, 256, len);
    return OverSteps<Fade, Opacity>(dst, src, fade, opacity, len);
}

}  // namespace

void SIMD_NAME(OverSpan)(uint8_t* dst, const uint8_t* src, size_t len)
{
    size_t done = OverStepsFor<false, false>(dst, src, 256, 256, len);
    OverSpan(dst + done, src + done, len - done);
}

void SIMD_NAME(OverSpanOpacity)(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len)
{
    size_t done = OverStepsFor<false, true>(dst, src, 256, opacity, len);
    OverSpanOpacity(dst + done, src + done, opacity, len - done);
}

void SIMD_NAME(FadeDestOverSpan)(uint8_t* dst, const uint8_t* src, int32_t fade, size_t len)
{
    size_t done = OverStepsFor<true, false>(dst, src, fade, 256, len);
    FadeDestOverSpan(dst + done, src + done, fade, len - done);
}

void SIMD_NAME(FadeDestOverSpanOpacity)(uint8_t* dst, const uint8_t* src, int32_t fade, int32_t opacity, size_t len)
{
    size_t done = OverStepsFor<true, true>(dst, src, fade, opacity, len);
    FadeDestOverSpanOpacity(dst + done, src + done, fade, opacity, len - done);
}
