// Fonts for single characters: a listed family's face with a size of its own, scaled as Windows scales a
// font to a cell height, and one character at a time drawn hinted monochrome into a 1-bit bitmap.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cstdlib>

#include "fonts.h"
#include "fonts_internal.h"
#include "text.h"

namespace {

struct GlyphFont {
    int face = 0;  // 0: the entry is free
    FT_Size size = nullptr;
    int ascent = 0;        // pixels from the cell's top to the baseline
    bool embolden = false;  // bold asked for and the family has no bold face
    bool oblique = false;   // italic asked for
};

std::vector<GlyphFont> g_glyphFonts;  // font id = position + 1

// The family's face closest to the weight, upright ones first.
const FamilyFace* ChooseFace(const FamilyEntry& family, int fcWeight)
{
    const FamilyFace* best = nullptr;
    auto cost = [&](const FamilyFace& f) {
        return (f.slant != FC_SLANT_ROMAN) * 100000 + std::abs(f.weight - fcWeight);
    };
    for (const FamilyFace& f : family.faces)
        if (!best || cost(f) < cost(*best)) best = &f;
    return best;
}

// The font's design units of Windows ascent and descent.
void WindowsExtent(FT_Face face, long* ascent, long* descent)
{
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        *ascent = os2->usWinAscent;
        *descent = os2->usWinDescent;
        return;
    }
    *ascent = face->ascender;
    *descent = -face->descender;
}

// The nominal width request (26.6) that gives a half-width character ("0") an advance of `width` pixels;
// 0, the height's own width, for a width of 0 or a face without that character.
FT_Long HalfWidthRequest(FT_Face face, int width)
{
    if (width < 1) return 0;
    FT_UInt glyph = FT_Get_Char_Index(face, '0');
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) return 0;
    FT_Pos advance = face->glyph->advance.x;  // design units
    if (advance <= 0) return 0;
    int64_t request = (int64_t(width) * 64 * face->units_per_EM + advance / 2) / advance;
    return FT_Long(request < 1 ? 1 : request);
}

// Sets the font's own size so that the Windows extent spans `height` pixels (and a half-width character
// advances `width`, when given); false when it cannot.
bool ScaleToHeight(FT_Face face, GlyphFont& font, int height, int width)
{
    long ascent = 0, descent = 0;
    WindowsExtent(face, &ascent, &descent);
    long extent = ascent + descent;
    if (!FT_IS_SCALABLE(face) || extent <= 0 || face->units_per_EM == 0) return false;
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    request.height = FT_Long((int64_t(height) * 64 * face->units_per_EM + extent / 2) / extent);
    if (request.height < 1) request.height = 1;
    request.width = HalfWidthRequest(face, width);
    if (FT_Request_Size(face, &request) != 0) return false;
    font.ascent = int((int64_t(ascent) * height + extent / 2) / extent);
    return true;
}

int CreateLocked(const FontDescription& d)
{
    if (d.height < 1) return 0;
    const FamilyEntry* family = nullptr;
    for (const FamilyEntry& e : FontListingLocked())
        if (e.name == d.family) family = &e;
    if (!family) return 0;
    bool bold = d.weight >= 600;
    const FamilyFace* chosen = ChooseFace(*family, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    int faceId = chosen ? FontOpenLocked(chosen->path, chosen->index) : 0;
    if (faceId == 0) return 0;
    FaceEntry& entry = g_faces[size_t(faceId - 1)];
    GlyphFont font;
    font.face = faceId;
    font.embolden = bold && chosen->weight < FC_WEIGHT_DEMIBOLD;
    if (FT_New_Size(entry.face, &font.size) != 0) return 0;
    FT_Activate_Size(font.size);
    font.oblique = d.italic;
    bool scaled = ScaleToHeight(entry.face, font, d.height, d.width);
    FT_Activate_Size(entry.baseSize);
    if (!scaled) {
        FT_Done_Size(font.size);
        return 0;
    }
    for (size_t i = 0; i < g_glyphFonts.size(); i++)
        if (g_glyphFonts[i].face == 0) {
            g_glyphFonts[i] = font;
            return int(i + 1);
        }
    g_glyphFonts.push_back(font);
    return int(g_glyphFonts.size());
}

GlyphFont* FindFont(int font)
{
    if (font < 1 || font > int(g_glyphFonts.size()) || g_glyphFonts[size_t(font - 1)].face == 0) return nullptr;
    return &g_glyphFonts[size_t(font - 1)];
}

void ClearInk(const FT_Bitmap& bitmap, const FontBitmap& target, int left, int top)
{
    for (int row = 0; row < int(bitmap.rows); row++) {
        int64_t y = int64_t(top) + row;
        if (y < 0 || y >= target.height) continue;
        uint8_t* line = target.bits + size_t(y) * size_t(target.stride);
        for (int column = 0; column < int(bitmap.width); column++) {
            int64_t x = int64_t(left) + column;
            if (x < 0 || x >= target.width || FontBitmapCoverage(bitmap, row, column) < 128) continue;
            line[x >> 3] = uint8_t(line[x >> 3] & ~(0x80u >> (x & 7)));
        }
    }
}

int DrawLocked(GlyphFont& font, std::string_view character, const FontBitmap& target, int x, int y)
{
    uint32_t codepoint = TextCp932CharCodepoint(character);
    if (codepoint == 0) return 0;
    FaceEntry& entry = g_faces[size_t(font.face - 1)];
    FT_Activate_Size(font.size);
    FT_UInt glyph = FT_Get_Char_Index(entry.face, codepoint);
    int advance = 0;
    if (FT_Load_Glyph(entry.face, glyph, FT_LOAD_TARGET_MONO) == 0) {
        FT_GlyphSlot slot = entry.face->glyph;
        if (font.oblique && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
        if (font.embolden) FT_GlyphSlot_Embolden(slot);
        if (slot->format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
            if (glyph != 0 && codepoint >= 0x20)
                ClearInk(slot->bitmap, target, x + slot->bitmap_left, y + font.ascent - slot->bitmap_top);
            advance = int((slot->advance.x + 32) >> 6);
        }
    }
    FT_Activate_Size(entry.baseSize);
    return advance;
}

}  // namespace

void FontDeleteAllLocked() { g_glyphFonts.clear(); }

int FontCreate(const FontDescription& description)
{
    if (const FontHooks* hooks = FontActiveHooks()) return hooks->create(description);
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    return CreateLocked(description);
}

void FontDelete(int font)
{
    if (const FontHooks* hooks = FontActiveHooks()) return hooks->destroy(font);
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    if (GlyphFont* f = FindFont(font)) {
        FT_Done_Size(f->size);
        *f = GlyphFont();
    }
}

int FontDrawGlyph(int font, std::string_view character, const FontBitmap& target, int x, int y)
{
    if (const FontHooks* hooks = FontActiveHooks()) return hooks->drawGlyph(font, character, target, x, y);
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    GlyphFont* f = FindFont(font);
    return f ? DrawLocked(*f, character, target, x, y) : 0;
}
