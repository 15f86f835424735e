// The glyph blitters: fit test, gradient, the mapping of cell rows onto bitmap rows, and the two ways a
// cell is written.
#include "graphics/glyph_draw.h"

#include "core/object_tree.h"
#include "graphics/fonts.h"
#include "graphics/layer.h"

namespace {

// What both blitters work from: the target pixels, the slot's bitmap and the cell.
struct GlyphBlit {
    LayerRecord* record = nullptr;
    const uint8_t* bitmap = nullptr;
    size_t bitmapBytes = 0;
    int32_t rowBytes = 0;
    int32_t size = 0, cellHeight = 0;
    int64_t step = 1;  // cellHeight x 100 div size, at least 1
    uint32_t top = 0, bottom = 0;
};

// The blit's set-up; false when nothing is to be drawn (no record, no pixels, no bitmap, size 0, or a cell
// that does not fit whole).
bool PrepareBlit(GlyphBlit& b, uint32_t topColour, uint32_t bottomColour, int32_t size, int32_t cellHeight,
                 int64_t x, int64_t y, ObjectNode* layer)
{
    b.record = layer ? static_cast<LayerRecord*>(layer->payload) : nullptr;
    if (!b.record) return false;
    b.record->hasAlpha = 1;
    b.size = ClampFontSize(size);
    b.cellHeight = ClampFontSize(cellHeight);
    // Written so that no position overflows: x + size - 1 >= width as x >= width - size + 1.
    if (y < 0 || y >= int64_t(b.record->height) - b.cellHeight + 1 || x < 0 ||
        x >= int64_t(b.record->width) - b.size + 1)
        return false;
    const int32_t slot = g_currentFontSlot >= 0 && g_currentFontSlot < FONT_SLOTS ? g_currentFontSlot : 0;
    const FontSlotObjects& s = g_fontSlotGdi[slot];
    if (!b.record->pixels || !s.bitmap || b.size == 0 || b.cellHeight == 0) return false;
    b.bitmap = s.bitmap.get();
    b.bitmapBytes = s.bitmapBytes;
    b.rowBytes = s.side / 8;
    b.step = int64_t(b.cellHeight) * 100 / b.size;
    if (b.step < 1) b.step = 1;
    b.top = topColour;
    b.bottom = bottomColour == GLYPH_NO_GRADIENT ? topColour : bottomColour;
    return true;
}

// The colour of cell row j, 0xRRGGBB.
uint32_t RowColour(const GlyphBlit& b, int32_t j)
{
    if (b.cellHeight <= 1) return b.top & 0xFFFFFF;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int64_t t = (b.top >> shift) & 0xFF, e = (b.bottom >> shift) & 0xFF;
        const int64_t c = t + (e - t) * j / (b.cellHeight - 1);
        out |= uint32_t(c & 0xFF) << shift;
    }
    return out;
}

// The bitmap row a cell row reads from, or NULL when it lies past the bitmap.
const uint8_t* SourceRow(const GlyphBlit& b, int64_t row)
{
    const uint64_t offset = uint64_t(row) * uint64_t(b.rowBytes);
    return offset < b.bitmapBytes ? b.bitmap + offset : nullptr;
}

uint8_t* TargetPixel(const GlyphBlit& b, int64_t x, int64_t y)
{
    return b.record->pixels.get() + (y * int64_t(b.record->width) + x) * 4;
}

void StorePixel(uint8_t* p, uint32_t rgb, uint8_t alpha)
{
    p[0] = uint8_t(rgb);
    p[1] = uint8_t(rgb >> 8);
    p[2] = uint8_t(rgb >> 16);
    p[3] = alpha;
}

// Ink of coverage weight w (1..256) blended over a pixel.
void BlendPixel(uint8_t* p, uint32_t rgb, int32_t w)
{
    const int32_t a = p[3];
    const int32_t blended = (a + w - ((a * w) >> 8) - 1) & 0xFF;
    for (int k = 0; k < 3; k++) {
        const int32_t c = p[k], target = int32_t((rgb >> (8 * k)) & 0xFF);
        p[k] = uint8_t(c + (target - c) * w / (blended + 1));
    }
    p[3] = uint8_t(blended);
}

// at + side x offset (side -1, 0 or 1); false when it passes the 64-bit range.
bool MoveBy(int64_t at, int side, int64_t offset, int64_t* out)
{
    if (side == 0) {
        *out = at;
        return true;
    }
    return side > 0 ? !__builtin_add_overflow(at, offset, out) : !__builtin_sub_overflow(at, offset, out);
}

}  // namespace

int BlitGlyphMono(uint32_t topColour, uint32_t bottomColour, int32_t size, int32_t cellHeight, int64_t x, int64_t y,
                  int32_t glyphOnly, ObjectNode* layer)
{
    GlyphBlit b;
    if (!PrepareBlit(b, topColour, bottomColour, size, cellHeight, x, y, layer)) return 0;
    for (int32_t j = 0; j < b.cellHeight; j++) {
        const uint8_t* src = SourceRow(b, int64_t(j) * 100 / b.step);
        if (!src) continue;
        const uint32_t colour = RowColour(b, j);
        for (int32_t i = 0; i < b.size; i++) {
            const bool ink = !(src[i / 8] & (0x80 >> (i % 8)));
            uint8_t* p = TargetPixel(b, x + i, y + j);
            if (ink) StorePixel(p, colour, 255);
            else if (glyphOnly == 0) StorePixel(p, 0, 255);
        }
    }
    MarkLayerDirty(layer);
    return 0;
}

int BlitGlyphSmooth(uint32_t topColour, uint32_t bottomColour, int32_t size, int32_t cellHeight, int64_t x,
                    int64_t y, int32_t glyphOnly, ObjectNode* layer)
{
    GlyphBlit b;
    if (!PrepareBlit(b, topColour, bottomColour, size, cellHeight, x, y, layer)) return 0;
    for (int32_t j = 0; j < b.cellHeight; j++) {
        const int64_t first = int64_t(j) * 400 / b.step;
        const uint8_t* rows[4] = {SourceRow(b, first), SourceRow(b, first + 1), SourceRow(b, first + 2),
                                  SourceRow(b, first + 3)};
        if (!rows[0]) continue;
        const uint32_t colour = RowColour(b, j);
        for (int32_t i = 0; i < b.size; i++) {
            int32_t n = 0;
            for (const uint8_t* row : rows) {
                if (!row) continue;  // past the bitmap: no ink
                const int32_t counts = g_inkNibbleCounts[row[i / 2]];
                n += i % 2 == 0 ? counts >> 8 : counts & 0xFF;
            }
            const uint8_t alpha = g_coverageAlpha[n];
            uint8_t* p = TargetPixel(b, x + i, y + j);
            if (glyphOnly == 0) StorePixel(p, colour, alpha);
            else BlendPixel(p, colour, alpha + 1);
        }
    }
    MarkLayerDirty(layer);
    return 0;
}

int32_t DrawOutlinedGlyph(std::string_view character, uint32_t topColour, uint32_t bottomColour, int32_t size,
                          int32_t cellHeight, int32_t bold, int32_t smooth, int64_t offset, int64_t x, int64_t y,
                          int32_t glyphOnly, ObjectNode* layer)
{
    int32_t width = 0, height = 0;
    RasterizeGlyph(character, size, cellHeight, bold, smooth, &width, &height);
    auto blit = smooth == 1 ? BlitGlyphSmooth : BlitGlyphMono;
    if (offset == 0) {
        blit(topColour, bottomColour, size, cellHeight, x, y, glyphOnly, layer);
        return width;
    }
    // Nine blits around (x, y); one whose position would pass the 64-bit range cannot fit and is skipped.
    static const int SIDES_X[9] = {1, 1, 1, 0, 0, 0, -1, -1, -1};
    static const int SIDES_Y[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
    for (int k = 0; k < 9; k++) {
        int64_t bx = 0, by = 0;
        if (!MoveBy(x, SIDES_X[k], offset, &bx) || !MoveBy(y, SIDES_Y[k], offset, &by)) continue;
        blit(topColour, bottomColour, size, cellHeight, bx, by, glyphOnly, layer);
    }
    return width;
}
