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

// Closes every face and releases FreeType and fontconfig; later calls open them again.
void FontsClose();
