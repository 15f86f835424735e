// Sprite content for the composition benchmarks: what a game's character and object layers hold, beside
// the uniform random bytes that never meet a run. Random colours everywhere; alpha 0 around the sprites,
// 255 inside them, and a soft edge of a few pixels where the alpha ramps between.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Paints `width` x `height` B, G, R, A pixels (rows of width * 4 bytes) with discs of radius height / 12 to
// height / 4 at random places, `discs` of them, each with a soft edge of 3 pixels.
inline void PaintSprites(uint8_t* pixels, int width, int height, uint32_t seed, int discs = 6)
{
    std::mt19937 rng(seed);
    constexpr double EDGE = 3.0;
    struct Disc {
        double x, y, r;
    };
    std::vector<Disc> shapes;
    for (int i = 0; i < discs; i++) {
        double r = height / 12.0 + double(rng() % uint32_t(std::max(1, height / 6)));
        shapes.push_back({double(rng() % uint32_t(width)), double(rng() % uint32_t(height)), r});
    }
    for (int y = 0; y < height; y++) {
        uint8_t* row = pixels + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; x++) {
            uint32_t colour = rng();
            double cover = 0;
            for (const Disc& d : shapes) {
                double inside = (d.r - std::hypot(x - d.x, y - d.y)) / EDGE;
                cover = std::max(cover, std::clamp(inside, 0.0, 1.0));
            }
            uint8_t* p = row + size_t(x) * 4;
            p[0] = uint8_t(colour);
            p[1] = uint8_t(colour >> 8);
            p[2] = uint8_t(colour >> 16);
            p[3] = uint8_t(std::lround(cover * 255.0));
        }
    }
}
