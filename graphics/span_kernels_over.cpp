// Source over destination with full alpha arithmetic, both images unpremultiplied: slots 20 to 23, one
// pixel at a time.
//
// Per pixel: t = floor(dA * sA / 255); the new alpha A is dA + sA - t (with an opacity: the source's share
// sA - t weighted by it); u = floor(256 * sA / A), 0 for A = 0, is the source's share of the result, and
// B, G, R move toward the source by u / 256 (times opacity / 256). The fading forms first scale the
// destination's alpha by fade / 256.
//
// With an opacity the alpha is weighted but the source's share is not, so u * opacity / 65536 can pass 1
// and carry a colour past the source's and out of the byte (black at opacity 128 over the neutral
// 0x00808080 would come out white); the weighted forms keep each colour between the destination's and the
// source's.
#include "graphics/span_kernels_routines.h"

namespace {

inline int32_t SourceShare(int32_t sA, int32_t A)
{
    return A == 0 ? 0 : 256 * sA / A;
}

inline void OverPixel(uint8_t* d, const uint8_t* s)
{
    int32_t dA = d[3], sA = s[3];
    int32_t A = dA + sA - dA * sA / 255;
    d[3] = uint8_t(A);
    int32_t u = SourceShare(sA, A);
    for (int k = 0; k < 3; ++k) d[k] = uint8_t(d[k] + (((s[k] - d[k]) * u) >> 8));
}

inline void OverPixelOpacity(uint8_t* d, const uint8_t* s, int32_t opacity)
{
    int32_t dA = d[3], sA = s[3];
    int32_t A = dA + (((sA - dA * sA / 255) * opacity) >> 8);
    d[3] = uint8_t(A);
    int64_t u = SourceShare(sA, A);
    for (int k = 0; k < 3; ++k) {
        int32_t from = d[k], to = s[k];
        int64_t v = from + (((to - from) * u * opacity) >> 16);
        int32_t low = from < to ? from : to, high = from < to ? to : from;
        d[k] = uint8_t(v < low ? low : v > high ? high : v);
    }
}

inline void FadeDestAlpha(uint8_t* d, int32_t fade)
{
    d[3] = uint8_t((d[3] * fade) >> 8);
}

}  // namespace

void OverSpan(uint8_t* dst, const uint8_t* src, size_t len)
{
    for (size_t i = 0; i + 4 <= len; i += 4) OverPixel(dst + i, src + i);
}

void OverSpanOpacity(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len)
{
    for (size_t i = 0; i + 4 <= len; i += 4) OverPixelOpacity(dst + i, src + i, opacity);
}

void FadeDestOverSpan(uint8_t* dst, const uint8_t* src, int32_t fade, size_t len)
{
    for (size_t i = 0; i + 4 <= len; i += 4) {
        FadeDestAlpha(dst + i, fade);
        OverPixel(dst + i, src + i);
    }
}

void FadeDestOverSpanOpacity(uint8_t* dst, const uint8_t* src, int32_t fade, int32_t opacity, size_t len)
{
    for (size_t i = 0; i + 4 <= len; i += 4) {
        FadeDestAlpha(dst + i, fade);
        OverPixelOpacity(dst + i, src + i, opacity);
    }
}
