// Per-pixel references of the layer-to-layer blends, written from the formulas of the over family
// (slots 20 to 23) and of the two-span blend (slot 8); they share no code with the engine.
#pragma once
#include <algorithm>
#include <cstdint>

// The over family per pixel, from its five steps: fade (slots 22 and 23), t, A, u, B G R; with an
// opacity each colour stays between the destination's and the source's.
inline uint32_t OverReference(uint32_t dp, uint32_t sp, bool fading, int64_t fade, bool weighted, int64_t opacity)
{
    int64_t d[4], s[4];
    for (int k = 0; k < 4; k++) {
        d[k] = (dp >> (8 * k)) & 0xFF;
        s[k] = (sp >> (8 * k)) & 0xFF;
    }
    if (fading) d[3] = (d[3] * fade) >> 8;
    const int64_t dA = d[3], sA = s[3];
    const int64_t t = dA * sA / 255;
    const int64_t A = weighted ? dA + (((sA - t) * opacity) >> 8) : dA + sA - t;
    const int64_t u = A == 0 ? 0 : 256 * sA / A;
    uint32_t out = uint32_t(A & 0xFF) << 24;
    for (int k = 0; k < 3; k++) {
        int64_t v;
        if (weighted) {
            v = d[k] + (((s[k] - d[k]) * u * opacity) >> 16);
            v = std::max(std::min(d[k], s[k]), std::min(std::max(d[k], s[k]), v));
        } else {
            v = d[k] + (((s[k] - d[k]) * u) >> 8);
        }
        out |= uint32_t(v & 0xFF) << (8 * k);
    }
    return out;
}

// out = A + (((B - A) * a) >> 8) on each of the four bytes.
inline uint32_t Lerp3Reference(uint32_t ap, uint32_t bp, int64_t a)
{
    uint32_t out = 0;
    for (int k = 0; k < 4; k++) {
        const int64_t av = (ap >> (8 * k)) & 0xFF, bv = (bp >> (8 * k)) & 0xFF;
        out |= uint32_t((av + (((bv - av) * a) >> 8)) & 0xFF) << (8 * k);
    }
    return out;
}
