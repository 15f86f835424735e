// Fonts: faces found through fontconfig and drawn with FreeType. Texts are UTF-8 byte strings; drawn text is
// 8-bit coverage (0 nothing, 255 full ink) in a buffer the caller owns. Faces are opened once and kept until
// FontsClose; every call may come from any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A face id is 1 or above; 0 names no face.

// The face for dialogs and other user-interface text: fontconfig's best "sans-serif:lang=ja" face, or the
// proportional face of the same maker when that best one is dual-width (the dialogs' own font is
// proportional). Without any Japanese face, fontconfig's "sans-serif"; 0 when no face opens at all. Looked
// up once.
int FontUiFace();
// Opens face `index` of a font file; 0 when FreeType cannot open it.
int FontOpenFile(const std::string& path, int index);
// The file a face came from, "" for no face.
std::string FontFacePath(int face);
// True when the face has a glyph of its own for the character.
bool FontHasGlyph(int face, uint32_t codepoint);

struct FontMetrics {
    int ascent;      // pixels above the baseline
    int descent;     // pixels below it, positive
    int lineHeight;  // baseline to baseline
};
// Metrics at a pixel size (the em height). 0, or -1 for no face.
int FontGetMetrics(int face, int pixelSize, FontMetrics* out);
// The pen advance of one character, in whole pixels; 0 for no face.
int FontAdvance(int face, int pixelSize, uint32_t codepoint);
// The width of a text: the sum of its advances.
int FontMeasure(int face, int pixelSize, std::string_view utf8);

// A caller's coverage buffer: width x height bytes, rows `stride` bytes apart.
struct FontCoverage {
    uint8_t* pixels;
    int width, height, stride;
};
// Draws the text with the pen starting at x on the baseline; each pixel keeps the larger of its old and the
// new coverage, and ink outside the buffer is cut off. Returns the advance drawn (as FontMeasure).
int FontDraw(int face, int pixelSize, std::string_view utf8, const FontCoverage& target, int x, int baseline);

// The character that starts at `pos`, stepping `pos` past it. A byte that starts no whole UTF-8 sequence
// gives U+FFFD and steps one byte.
uint32_t FontNextCodepoint(std::string_view utf8, size_t& pos);

// Font families, as a text slot chooses among them. Names are CP932: a family's Japanese name where it has
// a CP932 form, else its first name that has one, cut at 31 bytes on a character boundary; a family with
// none is not listed. Scalable faces only.
constexpr int FONT_PITCH_FIXED = 1;     // spacing mono, dual or charcell
constexpr int FONT_PITCH_VARIABLE = 2;  // proportional
// Called once per family; `script` is "日本語" (CP932) when the family's languages include Japanese, else
// "Western". The answer is ignored.
using FontFamilyCallback = int (*)(const char* name, const char* script, int pitch, void* param);
// Calls `callback` for every family, in byte order of the names.
void FontEnumFamilies(FontFamilyCallback callback, void* param);
// The listed Japanese family fontconfig matches first for "monospace:lang=ja" (CP932); "" when none.
std::string FontDefaultFamily();

// A font for drawing single characters, as a text slot or the installer makes one.
struct FontDescription {
    std::string family;  // CP932, a listed family's name
    int height = 0;      // pixels from the top of the highest glyph to the bottom of the lowest: the font's
                         // Windows ascent plus descent (OS/2 usWinAscent + usWinDescent, else ascender minus
                         // descender) is scaled to it
    int weight = 400;    // 400, or 700 for the bold face (synthetic emboldening when the family has none)
    int width = 0;       // the advance of a half-width character in pixels, the glyphs scaled across to it;
                         // 0 keeps the face's own proportions
    bool italic = false;  // the outlines slanted to the right
};
// A 1-bit bitmap the caller owns: rows top-down, `stride` bytes apart, bit 7 of a byte the leftmost pixel.
struct FontBitmap {
    uint8_t* bits;
    int width, height, stride;
};
// A font id is 1 or above; 0 when the family is not listed, its face does not open, or the height is
// below 1.
int FontCreate(const FontDescription& description);
void FontDelete(int font);
// Draws one CP932 character (one byte, or a lead byte and its trail) as Windows' TextOut puts it with the
// cell's top-left corner at (x, y): the baseline at y plus the scaled ascent, the pen at x. Hinted
// monochrome rendering; ink clears its bits, nothing else changes, ink outside the bitmap is cut off. A
// character CP932 does not define, or one the face has no glyph for, leaves no ink. Returns the pen
// advance in pixels, 0 for no font or no character.
int FontDrawGlyph(int font, std::string_view character, const FontBitmap& target, int x, int y);

// Test seam: scripted listing and rendering in place of fontconfig's and FreeType's. Every field must be
// set; nullptr puts the real ones back.
struct FontHooks {
    void (*enumFamilies)(FontFamilyCallback callback, void* param);
    std::string (*defaultFamily)();
    int (*create)(const FontDescription& description);
    void (*destroy)(int font);
    int (*drawGlyph)(int font, std::string_view character, const FontBitmap& target, int x, int y);
};
void FontSetHooks(const FontHooks* hooks);

// Closes every face and releases FreeType and fontconfig; later calls open them again.
void FontsClose();
