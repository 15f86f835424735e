// A per-pixel reference of the nearest and bilinear scalers, written straight from their formulas and
// sharing nothing with the engine: each target pixel finds its own source position, and neighbours are
// read at +4 bytes and +stride of the source buffer as the scalers read them.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

// A source image in the PixelBuffer layout: width x 4 x (height + 1) + 4 bytes, every byte (the spare
// row and the 4 spare bytes too) set from a pattern that gives each pixel and channel its own value and
// reaches 0 and 255.
inline std::vector<uint8_t> PatternedSource(int32_t w, int32_t h)
{
    std::vector<uint8_t> bytes(size_t(w) * 4 * size_t(h + 1) + 4);
    for (size_t k = 0; k < bytes.size(); k++) bytes[k] = uint8_t((k * 73 + (k / 4) * (k / 4) * 29 + 11) & 255);
    bytes[0] = 0;
    bytes[5] = 255;
    return bytes;
}

// The contrast curve from its definition: clamp(trunc(1.25 (w - 128) + 128), 0, 255).
inline uint32_t ReferenceCurve(uint32_t w)
{
    double v = std::trunc(1.25 * (double(w) - 128.0) + 128.0);
    return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

struct ReferenceNearest {
    int32_t x1, y1, x2, y2, dstW, dstH;
};

inline std::vector<uint8_t> ReferenceScaleNearest(const std::vector<uint8_t>& src, int32_t w, int32_t h,
                                                  const ReferenceNearest& c)
{
    std::vector<uint8_t> out(size_t(c.dstW) * size_t(c.dstH) * 4, 0);
    int32_t stepX = ((c.x2 - c.x1 + 1) << 16) / c.dstW;
    int32_t stepY = ((c.y2 - c.y1 + 1) << 16) / c.dstH;
    for (int32_t i = 0; i < c.dstH; i++) {
        int32_t sy = c.y1 + ((i * stepY) >> 16);
        for (int32_t j = 0; j < c.dstW; j++) {
            int32_t sx = c.x1 + ((j * stepX) >> 16);
            if (sy < 0 || sy >= h || sx < 0 || sx >= w) continue;
            for (int ch = 0; ch < 4; ch++)
                out[(size_t(i) * c.dstW + j) * 4 + ch] = src[(size_t(sy) * w + sx) * 4 + ch];
        }
    }
    return out;
}

struct ReferenceBilinear {
    int32_t x1c, y1c, x2c, y2c, w100, h100;
};

// The source pixel and the curved weight of target index k on one axis.
inline void ReferenceBilinearAxis(int32_t start, int32_t end, int32_t size100, int32_t k, int64_t* pixel,
                                  uint32_t* weight)
{
    int64_t fraction = int64_t(start % 100) * 256 / 100;
    int64_t divisor = size100 - 100 == 0 ? 100 : size100 - 100;
    int64_t pos = (fraction + 256 * int64_t(k)) * (int64_t(end) - start) / divisor;
    // pos >> 8 as floor division, pos & 255 as the remainder that goes with it.
    int64_t whole = pos >= 0 ? pos / 256 : -((-pos + 255) / 256);
    *pixel = start / 100 + whole;
    *weight = ReferenceCurve(uint32_t(pos - whole * 256));
}

// simd = false: the plain form's blend; true: the SIMD form's.
inline std::vector<uint8_t> ReferenceScaleBilinear(const std::vector<uint8_t>& src, int32_t w, int32_t h,
                                                   const ReferenceBilinear& c, bool simd)
{
    int32_t dstW = c.w100 / 100, dstH = c.h100 / 100;
    std::vector<uint8_t> out(size_t(dstW) * size_t(dstH) * 4, 0);
    for (int32_t i = 0; i < dstH; i++) {
        int64_t sy;
        uint32_t b;
        ReferenceBilinearAxis(c.y1c, c.y2c, c.h100, i, &sy, &b);
        for (int32_t j = 0; j < dstW; j++) {
            int64_t sx;
            uint32_t g;
            ReferenceBilinearAxis(c.x1c, c.x2c, c.w100, j, &sx, &g);
            if (sy < 0 || sy >= h || sx < 0 || sx >= w) continue;
            size_t at = (size_t(sy) * w + size_t(sx)) * 4, below = at + size_t(w) * 4;
            for (int ch = 0; ch < 4; ch++) {
                uint32_t p00 = src[at + ch], p10 = src[at + 4 + ch];
                uint32_t p01 = src[below + ch], p11 = src[below + 4 + ch];
                uint32_t v;
                if (simd) {
                    uint32_t top16 = p00 * (256 - g) + p10 * g, bottom16 = p01 * (256 - g) + p11 * g;
                    v = ((top16 * (256 - b)) >> 16) + ((bottom16 * b) >> 16);
                    if (v > 255) v = 255;
                } else {
                    uint32_t top = (p00 * (256 - g) + p10 * g) >> 8, bottom = (p01 * (256 - g) + p11 * g) >> 8;
                    v = (top * (256 - b) + bottom * b) >> 8;
                }
                out[(size_t(i) * dstW + j) * 4 + ch] = uint8_t(v);
            }
        }
    }
    return out;
}
