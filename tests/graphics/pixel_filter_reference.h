// Per-pixel references of the pixel filters, written from their formulas with 64-bit integers, explicit
// floor shifts and truncating divisions, and tables of their own; they share no code with the engine.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace ref {

// A B, G, R, A image, rows top to bottom.
struct Image {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> px;
    uint8_t* at(int64_t x, int64_t y) { return px.data() + (y * w + x) * 4; }
    const uint8_t* at(int64_t x, int64_t y) const { return px.data() + (y * w + x) * 4; }
};

inline Image RandomImage(int32_t w, int32_t h, uint32_t seed)
{
    Image im{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    std::mt19937 rng(seed);
    for (uint8_t& b : im.px) b = uint8_t(rng() >> 13);
    return im;
}

struct Region {
    int32_t x1, y1, x2, y2;
    int32_t m() const { return x2 - x1 + 1; }
    int32_t n() const { return y2 - y1 + 1; }
};

// floor(a / 2^k), whatever the sign of a.
inline int64_t FloorShift(int64_t a, int k)
{
    const int64_t p = int64_t(1) << k;
    return a >= 0 ? a / p : -((-a + p - 1) / p);
}

inline int64_t Clamp255(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// A region result of m x n built pixel by pixel from f(x, y) (source coordinates) writing four bytes.
inline Image RegionResult(const Region& r, const std::function<void(int64_t x, int64_t y, uint8_t* d)>& f)
{
    Image out{r.m(), r.n(), std::vector<uint8_t>(size_t(r.m()) * size_t(r.n()) * 4)};
    for (int64_t y = r.y1; y <= r.y2; ++y)
        for (int64_t x = r.x1; x <= r.x2; ++x) f(x, y, out.at(x - r.x1, y - r.y1));
    return out;
}

// A per-channel colour function applied to B, G, R with A copied.
inline Image ColourMap(const Image& s, const Region& r,
                       const std::function<int64_t(int ch, int64_t c, const uint8_t* p)>& f)
{
    return RegionResult(r, [&](int64_t x, int64_t y, uint8_t* d) {
        const uint8_t* p = s.at(x, y);
        for (int ch = 0; ch < 3; ++ch) d[ch] = uint8_t(f(ch, p[ch], p));
        d[3] = p[3];
    });
}

inline Image Brightness(const Image& s, const Region& r, int64_t v)
{
    return ColourMap(s, r, [&](int, int64_t c, const uint8_t*) { return Clamp255(c + v - 128); });
}

inline Image ColourBalance(const Image& s, const Region& r, uint32_t v)
{
    return ColourMap(s, r, [&](int ch, int64_t c, const uint8_t*) {
        const int64_t k = ch == 0 ? (v & 0xFF) : ch == 1 ? ((v >> 8) & 0xFF) : ((v >> 16) & 0xFF);
        const int64_t up = k >= 128 ? k - 128 : 0;
        const int64_t down = k <= 128 ? 128 - k : 0;
        return c + FloorShift(up * (255 - c), 7) - FloorShift(down * c, 7);
    });
}

inline Image Negative(const Image& s, const Region& r)
{
    return ColourMap(s, r, [](int, int64_t c, const uint8_t*) { return 255 - c; });
}

inline Image Sepia(const Image& s, const Region& r)
{
    return ColourMap(s, r, [](int ch, int64_t, const uint8_t* p) {
        const int64_t l = (117 * int64_t(p[0]) + 601 * int64_t(p[1]) + 306 * int64_t(p[2])) * 1024;
        const int64_t offset = ch == 0 ? -46347025 : ch == 1 ? -287585 : 18748416;
        return Clamp255(FloorShift(l + offset, 20));
    });
}

// Saturation of one (B, G, R) triple.
inline void SaturatePixel(const uint8_t* p, uint8_t* d, int64_t v)
{
    const int64_t g = (int64_t(p[0]) + p[1] + p[2]) / 3;
    if (v < 128) {
        const int64_t s = 128 - v;
        for (int i = 0; i < 3; ++i) d[i] = uint8_t(p[i] + FloorShift((g - p[i]) * s, 7));
        return;
    }
    const int64_t s = v - 128;
    int64_t t = s;
    for (int i = 0; i < 3; ++i) {
        const int64_t c = p[i];
        if (c + FloorShift(s * (c - g), 7) > 255) t = std::min(t, ((255 - c) * 128) / (c - g));
    }
    for (int i = 0; i < 3; ++i) {
        const int64_t c = p[i];
        if (c + FloorShift(s * (c - g), 7) < 0) t = std::min(t, (-c * 128) / (c - g));
    }
    for (int i = 0; i < 3; ++i) d[i] = uint8_t(p[i] + FloorShift((int64_t(p[i]) - g) * t, 7));
}

inline Image Saturation(const Image& s, const Region& r, int64_t v)
{
    return RegionResult(r, [&](int64_t x, int64_t y, uint8_t* d) {
        SaturatePixel(s.at(x, y), d, v);
        d[3] = s.at(x, y)[3];
    });
}

// Threshold and fill: W x H copies of the source with the region changed.
inline Image Threshold(const Image& s, const Region& r, int64_t v)
{
    Image out = s;
    for (int64_t y = r.y1; y <= r.y2; ++y)
        for (int64_t x = r.x1; x <= r.x2; ++x) {
            uint8_t* d = out.at(x, y);
            const uint8_t level = int64_t(d[0]) + d[1] + d[2] >= 3 * v ? 255 : 0;
            d[0] = d[1] = d[2] = level;
        }
    return out;
}

// The fill's result and the alpha flag it computes (types 2 and 3; -1 for type 1, which sets none).
inline Image Fill(const Image& s, const Region& r, uint32_t v, int type, int* flag)
{
    Image out = s;
    for (int64_t y = r.y1; y <= r.y2; ++y)
        for (int64_t x = r.x1; x <= r.x2; ++x) {
            uint8_t* d = out.at(x, y);
            if (type == 1) {
                d[0] = uint8_t(v), d[1] = uint8_t(v >> 8), d[2] = uint8_t(v >> 16), d[3] = 255;
            } else if (type == 2) {
                d[3] = uint8_t(v);
            } else {
                d[0] = uint8_t(v), d[1] = uint8_t(v >> 8), d[2] = uint8_t(v >> 16), d[3] = uint8_t(v >> 24);
            }
        }
    const bool smaller = r.m() < s.w || r.n() < s.h;
    const uint8_t a = type == 2 ? uint8_t(v) : uint8_t(v >> 24);
    *flag = type == 1 ? -1 : (a != 255 || smaller) ? 1 : 0;
    return out;
}

// Box blur: the average along rows, then along columns of those averages.
inline Image Blur(const Image& s, const Region& r, int64_t v, bool alphaFlag)
{
    const int64_t rad = std::max<int64_t>(v, 1);
    const int channels = alphaFlag ? 4 : 3;
    Image first = s;
    for (int64_t y = r.y1; y <= r.y2; ++y)
        for (int64_t x = r.x1; x <= r.x2; ++x) {
            const int64_t lo = std::max<int64_t>(x - rad, r.x1), hi = std::min<int64_t>(x + rad, r.x2);
            for (int ch = 0; ch < channels; ++ch) {
                int64_t sum = 0;
                for (int64_t i = lo; i <= hi; ++i) sum += s.at(i, y)[ch];
                first.at(x, y)[ch] = uint8_t(sum / (hi - lo + 1));
            }
        }
    return RegionResult(r, [&](int64_t x, int64_t y, uint8_t* d) {
        const int64_t lo = std::max<int64_t>(y - rad, r.y1), hi = std::min<int64_t>(y + rad, r.y2);
        for (int ch = 0; ch < channels; ++ch) {
            int64_t sum = 0;
            for (int64_t i = lo; i <= hi; ++i) sum += first.at(x, i)[ch];
            d[ch] = uint8_t(sum / (hi - lo + 1));
        }
        if (!alphaFlag) d[3] = s.at(x, y)[3];
    });
}

// The grid lines through `centre` every f pixels that lie in lo - f .. hi, walked out from the centre.
inline std::vector<int64_t> GridLines(int64_t centre, int64_t f, int64_t lo, int64_t hi)
{
    std::vector<int64_t> lines;
    int64_t at = centre;
    while (at > lo) at -= f;
    for (; at <= hi; at += f) lines.push_back(at);
    return lines;
}

// The first pixel of the block holding `p`: the last grid line at or before it, cut at `lo`.
inline int64_t BlockStart(const std::vector<int64_t>& lines, int64_t p, int64_t lo)
{
    int64_t start = lo;
    for (int64_t line : lines)
        if (line <= p) start = std::max(start, line);
    return start;
}

inline Image Mosaic(const Image& s, const Region& r, int64_t v)
{
    const int64_t f = std::max<int64_t>(v, 1);
    const std::vector<int64_t> xs = GridLines((int64_t(r.x2) + 1) / 2, f, r.x1, r.x2);
    const std::vector<int64_t> ys = GridLines((int64_t(r.y2) + 1) / 2, f, r.y1, r.y2);
    auto blockEnd = [](const std::vector<int64_t>& lines, int64_t start, int64_t hi) {
        for (int64_t line : lines)
            if (line > start) return std::min(line - 1, hi);
        return hi;
    };
    return RegionResult(r, [&](int64_t x, int64_t y, uint8_t* d) {
        const int64_t bx = BlockStart(xs, x, r.x1), by = BlockStart(ys, y, r.y1);
        const int64_t ex = blockEnd(xs, bx, r.x2), ey = blockEnd(ys, by, r.y2);
        int64_t sum[3] = {0, 0, 0};
        for (int64_t j = by; j <= ey; ++j)
            for (int64_t i = bx; i <= ex; ++i)
                for (int ch = 0; ch < 3; ++ch) sum[ch] += s.at(i, j)[ch];
        const int64_t count = (ex - bx + 1) * (ey - by + 1);
        for (int ch = 0; ch < 3; ++ch) d[ch] = uint8_t(sum[ch] / count);
        d[3] = s.at(x, y)[3];
    });
}

inline Image Mirror(const Image& s, const Region& r)
{
    return RegionResult(r, [&](int64_t x, int64_t y, uint8_t* d) { std::memcpy(d, s.at(s.w - 1 - x, y), 4); });
}

inline Image Flip(const Image& s, const Region& r)
{
    return RegionResult(r, [&](int64_t x, int64_t y, uint8_t* d) { std::memcpy(d, s.at(x, r.y1 + r.y2 - y), 4); });
}

inline Image Copy(const Image& s, const Region& r)
{
    return RegionResult(r, [&](int64_t x, int64_t y, uint8_t* d) { std::memcpy(d, s.at(x, y), 4); });
}

// The 24 orderings of a 2 x 2 cell: new TL, TR, BL, BR take old pixel (0 TL, 1 TR, 2 BL, 3 BR).
constexpr int ORDERINGS[24][4] = {
    {3, 2, 1, 0}, {2, 3, 1, 0}, {3, 1, 2, 0}, {1, 3, 2, 0}, {2, 1, 3, 0}, {1, 2, 3, 0},
    {3, 2, 0, 1}, {2, 3, 0, 1}, {3, 0, 2, 1}, {0, 3, 2, 1}, {2, 0, 3, 1}, {0, 2, 3, 1},
    {3, 1, 0, 2}, {1, 3, 0, 2}, {3, 0, 1, 2}, {0, 3, 1, 2}, {1, 0, 3, 2}, {0, 1, 3, 2},
    {2, 1, 0, 3}, {1, 2, 0, 3}, {2, 0, 1, 3}, {0, 2, 1, 3}, {1, 0, 2, 3}, {0, 1, 2, 3},
};

// Diffusion in source coordinates: both sweeps of every pass, each cell's ordering k = next() mod 24.
inline Image Diffuse(const Image& s, const Region& r, int64_t v, const std::function<int64_t()>& next)
{
    Image work = s;
    auto shuffle = [&](int64_t x, int64_t y) {
        uint8_t* p[4] = {work.at(x, y), work.at(x + 1, y), work.at(x, y + 1), work.at(x + 1, y + 1)};
        uint8_t old[4][3];
        for (int i = 0; i < 4; ++i)
            for (int ch = 0; ch < 3; ++ch) old[i][ch] = p[i][ch];
        const int64_t k = next() % 24;
        for (int i = 0; i < 4; ++i)
            for (int ch = 0; ch < 3; ++ch) p[i][ch] = old[ORDERINGS[k][i]][ch];
    };
    for (int64_t i = 0; i <= v / 2 - 1; ++i) {
        int64_t perRow = 0;
        for (int64_t y = r.y1 + i; y < r.y2; y += 2) {
            perRow = 0;
            for (int64_t x = r.x1 + i; x < r.x2; x += 2) {
                shuffle(x, y);
                ++perRow;
            }
        }
        perRow = 0;
        for (int64_t x = r.x1 + i; x < r.x2; x += 2) ++perRow;
        for (int64_t y = r.y2 - 1; y >= r.y1 + i; y -= 2) {
            int64_t x = r.x2 - 1 - i;
            for (int64_t c = 0; c < perRow; ++c, x -= 2) shuffle(x, y);
        }
    }
    return Copy(work, r);
}

}  // namespace ref
