#include "program_icon.h"

#include <array>
#include <cstddef>

namespace {

// A rounded dark-blue tile with a light ring: drawn once from the side, so both sizes share one picture.
template <int Side>
std::array<uint8_t, Side * Side * 4> DrawIcon()
{
    std::array<uint8_t, Side * Side * 4> px{};
    const int corner = Side / 6;
    const int c2 = Side * Side;  // squared distances are compared in quarter pixels
    for (int y = 0; y < Side; y++) {
        for (int x = 0; x < Side; x++) {
            uint8_t* p = &px[size_t(y * Side + x) * 4];
            int dx = x < corner ? corner - x : x >= Side - corner ? x - (Side - corner - 1) : 0;
            int dy = y < corner ? corner - y : y >= Side - corner ? y - (Side - corner - 1) : 0;
            if (dx * dx + dy * dy > corner * corner) continue;  // outside the rounded corner: transparent
            int cx = 2 * x + 1 - Side, cy = 2 * y + 1 - Side;
            int d = cx * cx + cy * cy;
            bool ring = d * 16 >= c2 * 4 && d * 16 <= c2 * 7;
            p[0] = ring ? 0xF0 : 0x80;
            p[1] = ring ? 0xE0 : 0x30;
            p[2] = ring ? 0xD0 : 0x20;
            p[3] = 0xFF;
        }
    }
    return px;
}

const auto g_small = DrawIcon<PROGRAM_ICON_SMALL>();
const auto g_large = DrawIcon<PROGRAM_ICON_LARGE>();

}  // namespace

const uint8_t* ProgramIconPixels(int side) { return side == PROGRAM_ICON_LARGE ? g_large.data() : g_small.data(); }
