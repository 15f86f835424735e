// The installer's 16-bit pictures: blank pictures, clipped copies between pictures and the surface, shading.
#include <algorithm>
#include <cstring>

#include "installer/surface.h"

// Stretches a five-bit channel over the whole byte range, so full intensity 31 becomes 255; a
// plain shift left by 3 would stop at 248.
const uint8_t g_widen5To8[32] = {0,   8,   16,  24,  33,  41,  49,  57,  66,  74,  82,  90,  99,  107, 115, 123,
                                 132, 140, 148, 156, 165, 173, 181, 189, 198, 206, 214, 222, 231, 238, 246, 255};
// Product of two five-bit intensities, scaled back to 0 to 31. ShadeRectangle reads it unchecked,
// so InitPicture must have run once on some picture before any shading.
uint8_t g_shadeTable[32][32];
bool g_shadeTableBuilt = false;

namespace {

// Keeps the largest picture at 8192 x 8192 pixels, 128 MiB at two bytes each.
constexpr int MAX_SIDE = 8192;

// Clips a copy of w x h from (sx, sy) of an sw x sh image to (dx, dy) of a dw x dh image. A negative
// source position moves the destination by the same amount. 0 when nothing is left.
int ClipCopy(int& dx, int& dy, int& w, int& h, int& sx, int& sy, int dw, int dh, int sw, int sh)
{
    // Done in 64 bits so that sums such as x + w cannot overflow, whatever ints the caller passes.
    int64_t x = dx, y = dy, cw = w, ch = h, px = sx, py = sy;
    if (x + cw < 0 || y + ch < 0 || px + cw < 0 || py + ch < 0 || x >= dw || y >= dh || px >= sw || py >= sh)
        return 0;
    // A part cut off at the destination's left is skipped in the source too: dx -10, w 100, sx 0
    // becomes dx 0, w 90, sx 10.
    if (x < 0) { cw += x; px -= x; x = 0; }
    if (y < 0) { ch += y; py -= y; y = 0; }
    // Runs after the destination step because that step may already have raised px. With dx -4 and
    // sx -10, px is -6 here, so six more columns go and the copy starts at dx 6, sx 0.
    if (px < 0) { cw += px; x -= px; px = 0; }
    if (py < 0) { ch += py; y -= py; py = 0; }
    // Both starts are now non-negative, so the room left in each image is the only remaining
    // limit.
    cw = std::min({cw, int64_t(dw) - x, int64_t(sw) - px});
    ch = std::min({ch, int64_t(dh) - y, int64_t(sh) - py});
    if (cw <= 0 || ch <= 0) return 0;
    // The caller's values change only on success; a rejected copy leaves them as they were.
    dx = int(x); dy = int(y); w = int(cw); h = int(ch); sx = int(px); sy = int(py);
    return 1;
}

}  // namespace

void Picture::InitPicture()
{
    loaded = 0;
    if (g_shadeTableBuilt) return;
    // The quotient never exceeds 31 (31 * 31 / 31 = 31, 16 * 16 / 31 = 8), so ShadeRectangle can
    // pack results without masking them.
    for (int a = 0; a < 32; a++)
        for (int b = 0; b < 32; b++) g_shadeTable[a][b] = uint8_t(a * b / 31);
    g_shadeTableBuilt = true;
}

void Picture::DestroyPicture()
{
    pixels.clear();
    // clear() alone would keep the memory allocated.
    pixels.shrink_to_fit();
    loaded = 0;
}

int Picture::CreateBlankPicture(int w, int h)
{
    // A loaded picture is refused rather than replaced: it has to be released first.
    if (loaded == 1 || w < 1 || h < 1 || w > MAX_SIDE || h > MAX_SIDE) return 0;
    width = w;
    height = h;
    loaded = 1;
    name[0] = '\0';
    pixels.assign(size_t(w) * size_t(h), 0);
    return 1;
}

int Picture::ReleasePicture()
{
    if (loaded != 1) return 0;
    pixels.clear();
    pixels.shrink_to_fit();
    // LoadPicture takes an equal name to mean the picture is already held; forgetting the name
    // makes the next load read the file again.
    name[0] = '\0';
    loaded = 0;
    return 1;
}

int Picture::ClipBlitRectangle(int& dx, int& dy, int& w, int& h, int& sx, int& sy, int dw, int dh) const
{
    // This picture is the source here; GrabSurfaceToPicture, where it is the destination, calls
    // ClipCopy directly.
    return ClipCopy(dx, dy, w, h, sx, sy, dw, dh, width, height);
}

int Picture::BlitPictureToSurface(Surface& surface, int dx, int dy, int w, int h, int sx, int sy) const
{
    if (loaded != 1 || surface.bits.empty()) return 0;
    if (!ClipBlitRectangle(dx, dy, w, h, sx, sy, surface.width, surface.height)) return 0;
    // Two bytes are copied as they are; any other depth is handled as three bytes per pixel.
    int bpp = surface.bytesPerPixel;
    for (int row = 0; row < h; row++) {
        // Rows lie top to bottom without padding, so the picture's width is also its stride. After
        // clipping, the row and column cannot leave the buffer.
        const uint16_t* src = pixels.data() + size_t(sy + row) * size_t(width) + size_t(sx);
        uint8_t* dst = surface.bits.data() + (size_t(dy + row) * size_t(surface.width) + size_t(dx)) * size_t(bpp);
        if (bpp == 2) {
            std::memcpy(dst, src, size_t(w) * 2);  // both little-endian words
            continue;
        }
        for (int i = 0; i < w; i++, dst += 3) {
            // Bytes go out blue, green, red, while the pixel holds red in bits 10 to 14: 0x7C00 is
            // written as 0, 0, 255.
            dst[0] = g_widen5To8[src[i] & 31];
            dst[1] = g_widen5To8[src[i] >> 5 & 31];
            dst[2] = g_widen5To8[src[i] >> 10 & 31];
        }
    }
    return 1;
}

int Picture::BlitPictureToPicture(Picture& target, int dx, int dy, int w, int h, int sx, int sy) const
{
    if (loaded != 1 || target.loaded != 1) return 0;
    if (!ClipBlitRectangle(dx, dy, w, h, sx, sy, target.width, target.height)) return 0;
    // memmove, because source and target may be the same picture and a row may then overlap
    // itself.
    for (int row = 0; row < h; row++)
        std::memmove(target.pixels.data() + size_t(dy + row) * size_t(target.width) + size_t(dx),
                     pixels.data() + size_t(sy + row) * size_t(width) + size_t(sx), size_t(w) * 2);
    return 1;
}

int Picture::GrabSurfaceToPicture(const Surface& surface, int sx, int sy, int w, int h, int px, int py)
{
    if (loaded != 1 || surface.bits.empty()) return 0;
    // The picture's position comes first as the destination and its size bounds it; the surface is
    // the source.
    if (!ClipCopy(px, py, w, h, sx, sy, width, height, surface.width, surface.height)) return 0;
    int bpp = surface.bytesPerPixel;
    for (int row = 0; row < h; row++) {
        const uint8_t* src =
            surface.bits.data() + (size_t(sy + row) * size_t(surface.width) + size_t(sx)) * size_t(bpp);
        uint16_t* dst = pixels.data() + size_t(py + row) * size_t(width) + size_t(px);
        if (bpp == 2) {
            std::memcpy(dst, src, size_t(w) * 2);
            continue;
        }
        // Three-byte pixels have to be narrowed one by one to the picture's 16-bit form.
        for (int i = 0; i < w; i++) dst[i] = NarrowBgr(src + size_t(i) * 3);
    }
    return 1;
}

int Picture::ShadeRectangle(int x, int y, int w, int h, uint32_t colour)
{
    if (loaded != 1) return 0;
    // The colour holds red in its lowest byte; the top five bits of each byte are kept. White
    // gives 31 everywhere and leaves the intensities unchanged, black turns the pixels black.
    int cr = colour >> 3 & 31, cg = colour >> 11 & 31, cb = colour >> 19 & 31;
    // The rectangle is cut to the picture in 64 bits. An empty or wholly outside one runs no loop
    // and still returns 1.
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + w, width), bottom = std::min<int64_t>(int64_t(y) + h, height);
    for (int64_t row = top; row < bottom; row++) {
        uint16_t* p = pixels.data() + size_t(row) * size_t(width);
        for (int64_t column = left; column < right; column++) {
            uint16_t v = p[column];
            p[column] = uint16_t(g_shadeTable[v >> 10 & 31][cr] << 10 | g_shadeTable[v >> 5 & 31][cg] << 5 |
                                 g_shadeTable[v & 31][cb]);
        }
    }
    return 1;
}
