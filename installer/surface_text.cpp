// Text runs on the surface: each character drawn by the platform's glyph call into a cell of its byte count
// x the font width by the font height, its ink put on the surface in the text colour.
#include <algorithm>
#include <string>
#include <vector>

#include "installer/markup_lead.h"
#include "installer/surface.h"
#include "platform/fonts.h"

namespace {

// The font of the surface's description: its face name, else the default Japanese family.
int CreateRunFont(const SurfaceFont& font)
{
    FontDescription d;
    d.family = font.faceName;
    d.height = font.height;
    d.weight = font.weight;
    d.width = font.width;
    d.italic = font.italic != 0;
    int id = FontCreate(d);
    if (id == 0) {
        d.family = FontDefaultFamily();
        if (!d.family.empty()) id = FontCreate(d);
    }
    return id;
}

// Puts the ink (clear bits) of a cell bitmap on the surface at (x, y).
void PutInk(Surface& s, const FontBitmap& cell, int64_t x, int64_t y)
{
    for (int row = 0; row < cell.height; row++) {
        int64_t sy = y + row;
        if (sy < 0 || sy >= s.height) continue;
        const uint8_t* line = cell.bits + size_t(row) * size_t(cell.stride);
        for (int column = 0; column < cell.width; column++) {
            int64_t sx = x + column;
            if (sx < 0 || sx >= s.width || (line[column >> 3] & (0x80 >> (column & 7)))) continue;
            uint8_t* p = s.bits.data() + (size_t(sy) * size_t(s.width) + size_t(sx)) * size_t(s.bytesPerPixel);
            if (s.bytesPerPixel == 2) {
                uint16_t word = NarrowColour(s.textColour);
                p[0] = uint8_t(word);
                p[1] = uint8_t(word >> 8);
            } else {
                p[0] = uint8_t(s.textColour >> 16);
                p[1] = uint8_t(s.textColour >> 8);
                p[2] = uint8_t(s.textColour);
            }
        }
    }
}

void DrawOnce(Surface& s, int font, int64_t x, int64_t y, const char* text, int length)
{
    std::vector<uint8_t> cell;
    int64_t pen = x;
    for (int i = 0; i < length;) {
        int n = IsMarkupLeadByte(uint8_t(text[i])) && i + 1 < length ? 2 : 1;
        int cellWidth = n * s.font.width;
        if (pen < s.width && pen + cellWidth > 0 && y < s.height && y + s.font.height > 0) {
            int stride = (cellWidth + 7) / 8;
            cell.assign(size_t(stride) * size_t(s.font.height), 0xFF);
            FontBitmap target{cell.data(), cellWidth, s.font.height, stride};
            FontDrawGlyph(font, std::string_view(text + i, size_t(n)), target, 0, 0);
            PutInk(s, target, pen, y);
        }
        pen += cellWidth;
        i += n;
    }
}

}  // namespace

void Surface::DrawTextRun(int x, int y, const char* text, int length, int bold)
{
    if (font.width <= 0 || font.height <= 0 || font.width > 8192 || font.height > 8192 || bits.empty() ||
        length <= 0)
        return;
    int id = CreateRunFont(font);
    if (id == 0) return;
    DrawOnce(*this, id, x, y, text, length);
    if (bold == 1) DrawOnce(*this, id, int64_t(x) + 1, y, text, length);
    FontDelete(id);
}
