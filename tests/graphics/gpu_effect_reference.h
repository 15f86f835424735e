// A per-pixel double reference of the two screen effects, written from their formulas: point samples of
// the frame in the top-left corner of a texture (coordinates clamped into the texture, 0 past the
// frame), the cubic weights with a = -1 at level 3 and the bilinear weights steepened by 1.25 at level 2.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

// A frame of `width` x `height` pixels, `bytes` bytes a pixel (3 or 4), rows width x bytes apart, in
// the top-left corner of a texture of textureWidth x textureHeight.
struct EffectSource {
    const uint8_t* pixels;
    int width, height, bytes;
    int textureWidth, textureHeight;
};

// Channel c of texel (tx, ty), 0..1.
inline double EffectTexel(const EffectSource& s, long tx, long ty, int c)
{
    tx = std::clamp<long>(tx, 0, s.textureWidth - 1);
    ty = std::clamp<long>(ty, 0, s.textureHeight - 1);
    if (tx >= s.width || ty >= s.height) return 0;
    return s.pixels[(size_t(ty) * size_t(s.width) + size_t(tx)) * size_t(s.bytes) + size_t(c)] / 255.0;
}

inline void EffectCubicWeights(double f, double w[4])
{
    w[0] = -f + 2 * f * f - f * f * f;
    w[1] = 1 - 2 * f * f + f * f * f;
    w[2] = f + f * f - f * f * f;
    w[3] = -f * f + f * f * f;
}

// The effect's output for texture coordinate (u, v), channel c, in 0..255 (clamped as 8-bit storage is).
inline double EffectReference(const EffectSource& s, int level, double u, double v, int c)
{
    double px = u * s.textureWidth, py = v * s.textureHeight;
    double fx = px - std::floor(px), fy = py - std::floor(py);
    long bx = long(std::floor(px)), by = long(std::floor(py));
    double out = 0;
    if (level == 3) {
        double wu[4], wv[4];
        EffectCubicWeights(fx, wu);
        EffectCubicWeights(fy, wv);
        for (int r = 0; r < 4; r++)
            for (int k = 0; k < 4; k++) out += wv[r] * wu[k] * EffectTexel(s, bx - 1 + k, by - 1 + r, c);
    } else {
        double wx = std::clamp((fx - 0.5) * 1.25 + 0.5, 0.0, 1.0), wy = std::clamp((fy - 0.5) * 1.25 + 0.5, 0.0, 1.0);
        double top = EffectTexel(s, bx, by, c) * (1 - wx) + EffectTexel(s, bx + 1, by, c) * wx;
        double bottom = EffectTexel(s, bx, by + 1, c) * (1 - wx) + EffectTexel(s, bx + 1, by + 1, c) * wx;
        out = top * (1 - wy) + bottom * wy;
    }
    return std::clamp(out * 255.0, 0.0, 255.0);
}

// True when the coordinate's texel position lies within 0.002 of a texel edge, where single precision
// may pick the neighbour texel.
inline bool EffectNearEdge(double coordinate, double size)
{
    double p = coordinate * size, f = p - std::floor(p);
    return f < 0.002 || f > 0.998;
}

// The coordinate the screen quad interpolates at pixel position `p` of a quad from `start` spanning
// `span` pixels (its corners hold -0.00001 and 0.99999 as single-precision constants).
inline double EffectQuadCoordinate(double p, double start, double span)
{
    const double low = double(-0.00001f), high = double(0.99999f);
    return low + (p - start) / span * (high - low);
}
