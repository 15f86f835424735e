// The diffusion filter and its generator: 2 x 2 cells of the image have their colours shuffled by one
// of the 24 orderings of four pixels, in a forward and a backward sweep per pass.
#include <cstring>

#include "graphics/pixel_filters.h"

namespace {

// The generator's state; unseeded it starts from 1.
uint32_t g_diffusionNext = 1;
int32_t (*g_diffusionSource)() = nullptr;

// For ordering k, the old pixel (0 top left, 1 top right, 2 bottom left, 3 bottom right) that the new top
// left, top right, bottom left and bottom right pixel take.
constexpr uint8_t CELL_ORDERINGS[24][4] = {
    {3, 2, 1, 0}, {2, 3, 1, 0}, {3, 1, 2, 0}, {1, 3, 2, 0}, {2, 1, 3, 0}, {1, 2, 3, 0},
    {3, 2, 0, 1}, {2, 3, 0, 1}, {3, 0, 2, 1}, {0, 3, 2, 1}, {2, 0, 3, 1}, {0, 2, 3, 1},
    {3, 1, 0, 2}, {1, 3, 0, 2}, {3, 0, 1, 2}, {0, 3, 1, 2}, {1, 0, 3, 2}, {0, 1, 3, 2},
    {2, 1, 0, 3}, {1, 2, 0, 3}, {2, 0, 1, 3}, {0, 2, 1, 3}, {1, 0, 2, 3}, {0, 1, 2, 3},
};

// Rearranges the B, G, R bytes of the cell whose top-left pixel is at (x, y) of the m-wide result by an
// ordering the generator picks; the alpha bytes stay.
void ShuffleCell(uint8_t* image, size_t m, int64_t x, int64_t y)
{
    uint8_t* pixel[4];
    pixel[0] = image + (size_t(y) * m + size_t(x)) * 4;
    pixel[1] = pixel[0] + 4;
    pixel[2] = pixel[0] + m * 4;
    pixel[3] = pixel[2] + 4;
    uint8_t old[4][3];
    for (int i = 0; i < 4; ++i) std::memcpy(old[i], pixel[i], 3);
    const uint8_t* ordering = CELL_ORDERINGS[NextDiffusionRandom() % 24];
    for (int i = 0; i < 4; ++i) std::memcpy(pixel[i], old[ordering[i]], 3);
}

}  // namespace

void SeedDiffusionRandom(uint32_t seed) { g_diffusionNext = seed; }

int32_t NextDiffusionRandom()
{
    if (g_diffusionSource) return g_diffusionSource();
    g_diffusionNext = g_diffusionNext * 1103515245u + 12345u;
    return int32_t((g_diffusionNext / 65536u) % 32768u);
}

void SetDiffusionRandomSource(int32_t (*next)()) { g_diffusionSource = next; }

int DiffusePixels(uint8_t* out, const uint8_t* src, const FilterRegion& region, int32_t value)
{
    ForEachRegionPixel(out, src, region, [](const uint8_t* s, uint8_t* d) { std::memcpy(d, s, 4); });
    // Cells in result coordinates: region column x1 + c is result column c.
    const int64_t lastX = int64_t(region.m) - 1, lastY = int64_t(region.n) - 1;
    const size_t m = size_t(region.m);
    // From the pass whose first cell lies past the last column or row on, no pass has a cell.
    for (int64_t i = 0; i < int64_t(value) / 2 && i < lastX && i < lastY; ++i) {
        int64_t cells = 0;
        for (int64_t x = i; x < lastX; x += 2) ++cells;
        for (int64_t y = i; y < lastY; y += 2)
            for (int64_t x = i; x < lastX; x += 2) ShuffleCell(out, m, x, y);
        for (int64_t y = lastY - 1; y >= i; y -= 2)
            for (int64_t c = 0; c < cells; ++c) ShuffleCell(out, m, lastX - 1 - i - 2 * c, y);
    }
    return 0;
}
