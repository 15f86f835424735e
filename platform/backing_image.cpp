#include "backing_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void BackingResize(BackingImage& image, int width, int height)
{
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    image.pixels.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    image.kept = {};
}

namespace {

// The source pixel (clamped to the source rectangle) as four bytes.
const uint8_t* SourcePixel(const BlitSource& src, int sx, int sy, int sw, int sh, int x, int y)
{
    x = std::clamp(x, sx, sx + sw - 1);
    y = std::clamp(y, sy, sy + sh - 1);
    return src.pixels + size_t(y) * size_t(src.stride) + size_t(x) * 4;
}

void BlendLinear(const BlitSource& src, int sx, int sy, int sw, int sh, double fx, double fy, uint8_t* out)
{
    int x0 = int(fx >= 0 ? fx : fx - 1);
    int y0 = int(fy >= 0 ? fy : fy - 1);
    double ax = fx - x0, ay = fy - y0;
    const uint8_t* p00 = SourcePixel(src, sx, sy, sw, sh, x0, y0);
    const uint8_t* p10 = SourcePixel(src, sx, sy, sw, sh, x0 + 1, y0);
    const uint8_t* p01 = SourcePixel(src, sx, sy, sw, sh, x0, y0 + 1);
    const uint8_t* p11 = SourcePixel(src, sx, sy, sw, sh, x0 + 1, y0 + 1);
    for (int c = 0; c < 3; c++) {
        double top = p00[c] + (p10[c] - p00[c]) * ax;
        double bottom = p01[c] + (p11[c] - p01[c]) * ax;
        out[c] = uint8_t(top + (bottom - top) * ay + 0.5);
    }
    out[3] = 0;
}

uint32_t MaskedPixel(const uint8_t* in)
{
    uint32_t pixel;
    std::memcpy(&pixel, in, 4);
    return pixel & 0x00FFFFFFu;
}

// One row of `count` pixels with 0 in the fourth byte, into `out` and into `copy` when not null. The
// backing image is written past the cache (it is read again only for a later show, expose or capture),
// the copy through it, for the present that reads it next.
void MaskRow(uint8_t* out, uint8_t* copy, const uint8_t* in, size_t count)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i < count && (reinterpret_cast<uintptr_t>(out + i * 4) & 15) != 0; i++) {
        uint32_t pixel = MaskedPixel(in + i * 4);
        std::memcpy(out + i * 4, &pixel, 4);
        if (copy) std::memcpy(copy + i * 4, &pixel, 4);
    }
    const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= count; i += 4) {
        __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4)), mask);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i * 4), v);
        if (copy) _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + i * 4), v);
    }
#endif
    for (; i < count; i++) {
        uint32_t pixel = MaskedPixel(in + i * 4);
        std::memcpy(out + i * 4, &pixel, 4);
        if (copy) std::memcpy(copy + i * 4, &pixel, 4);
    }
}

// The 1:1 blit: destination pixel (x, y) shows source pixel (sx + x - dx, sy + y - dy), which lies inside
// the source rectangle wherever (x, y) lies inside the destination one; each visible row is one run of
// B, G, R with 0 in the fourth byte, written into the mirror too when there is one.
void BlitRows(BackingImage& image, const BlitSource& src, int sx, int sy, int dx, int dy, int x0, int x1,
              int y0, int y1, const BackingMirror& mirror)
{
    const size_t count = size_t(x1 - x0);
    for (int y = y0; y < y1; y++) {
        uint8_t* out = image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x0)) * 4;
        const uint8_t* in = src.pixels + size_t(sy + y - dy) * size_t(src.stride) + size_t(sx + x0 - dx) * 4;
        uint8_t* copy = mirror.pixels ? mirror.pixels + size_t(y) * size_t(mirror.pitch) + size_t(x0) * 4 : nullptr;
        MaskRow(out, copy, in, count);
    }
#if defined(__SSE2__)
    _mm_sfence();  // the streamed rows are in memory before the backend's lock is let go
#endif
}

// BackingBlit, the 1:1 rows written into the mirror too.
void BlitInto(BackingImage& image, const BlitSource& src, int sx, int sy, int sw, int sh, int dx, int dy, int dw,
              int dh, PresentFilter filter, const BackingMirror& mirror)
{
    image.kept = {};
    if (!src.pixels || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // The source rectangle must lie inside the source image.
    if (sx < 0 || sy < 0 || sx + sw > src.width || sy + sh > src.height) return;
    int x0 = std::max(dx, 0), x1 = std::min(dx + dw, image.width);
    int y0 = std::max(dy, 0), y1 = std::min(dy + dh, image.height);
    if (x0 >= x1 || y0 >= y1) return;
    if (sw == dw && sh == dh) {
        BlitRows(image, src, sx, sy, dx, dy, x0, x1, y0, y1, mirror);
        return;
    }
    for (int y = y0; y < y1; y++) {
        uint8_t* row = image.pixels.data() + size_t(y) * size_t(image.width) * 4;
        for (int x = x0; x < x1; x++) {
            uint8_t* out = row + size_t(x) * 4;
            if (filter == PRESENT_NEAREST) {
                int px = sx + int((int64_t(x - dx) * sw) / dw);
                int py = sy + int((int64_t(y - dy) * sh) / dh);
                std::memcpy(out, SourcePixel(src, sx, sy, sw, sh, px, py), 3);
                out[3] = 0;
            } else {
                double fx = sx + (x - dx + 0.5) * double(sw) / dw - 0.5;
                double fy = sy + (y - dy + 0.5) * double(sh) / dh - 0.5;
                BlendLinear(src, sx, sy, sw, sh, fx, fy, out);
            }
        }
    }
}


bool Empty(const PresentRect& r) { return r.w <= 0 || r.h <= 0; }

PresentRect Intersect(const PresentRect& a, const PresentRect& b)
{
    int x0 = std::max(a.x, b.x), x1 = std::min(a.x + a.w, b.x + b.w);
    int y0 = std::max(a.y, b.y), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool SameKept(const BackingKept& a, const BackingKept& b)
{
    return a.pixels && a.pixels == b.pixels && a.width == b.width && a.height == b.height &&
           a.stride == b.stride && a.dx == b.dx && a.dy == b.dy;
}

}  // namespace

PresentRect UniteRects(const PresentRect& a, const PresentRect& b)
{
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    int x0 = std::min(a.x, b.x), x1 = std::max(a.x + a.w, b.x + b.w);
    int y0 = std::min(a.y, b.y), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

PresentRect BackingBlitChanged(BackingImage& image, const BlitSource& src, int dx, int dy, const PresentRect& changed,
                               const BackingMirror& mirror)
{
    const BackingKept key{src.pixels, src.width, src.height, src.stride, dx, dy};
    const PresentRect whole{0, 0, src.width, src.height};
    const PresentRect part = SameKept(image.kept, key) ? Intersect(changed, whole) : whole;
    BlitInto(image, src, part.x, part.y, part.w, part.h, dx + part.x, dy + part.y, part.w, part.h, PRESENT_NEAREST,
             mirror);
    if (!src.pixels || Empty(whole)) return {0, 0, 0, 0};
    image.kept = key;
    return Intersect({dx + part.x, dy + part.y, part.w, part.h}, {0, 0, image.width, image.height});
}

void BackingBlit(BackingImage& image, const BlitSource& src, int sx, int sy, int sw, int sh,
                 int dx, int dy, int dw, int dh, PresentFilter filter)
{
    BlitInto(image, src, sx, sy, sw, sh, dx, dy, dw, dh, filter, {});
}


void BackingClear(BackingImage& image, int dx, int dy, int dw, int dh)
{
    image.kept = {};
    int x0 = std::max(dx, 0), x1 = std::min(dx + dw, image.width);
    int y0 = std::max(dy, 0), y1 = std::min(dy + dh, image.height);
    if (x0 >= x1) return;
    for (int y = y0; y < y1; y++)
        std::memset(image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x0)) * 4, 0,
                    size_t(x1 - x0) * 4);
}
