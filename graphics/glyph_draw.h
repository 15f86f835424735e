// One character of a text style drawn into a layer's pixels: rendered into the current text slot's glyph
// bitmap, then copied into a cell font size wide and cell height high with a vertical colour gradient, hard
// (mono) or with 4 x 4 coverage from a four-times rendering (smooth), replacing the cell or blended over it.
#pragma once
#include <cstdint>
#include <string_view>

struct ObjectNode;

// A bottom colour that stands for the top colour: no gradient.
constexpr uint32_t GLYPH_NO_GRADIENT = 0xFFFFFFFFu;

// Renders the character (1 or 2 bytes) and blits it once at (x, y), or nine times around it for an offset
// other than 0. The advance width RasterizeGlyph measured.
int32_t DrawOutlinedGlyph(std::string_view character, uint32_t topColour, uint32_t bottomColour, int32_t size,
                          int32_t cellHeight, int32_t bold, int32_t smooth, int64_t offset, int64_t x, int64_t y,
                          int32_t glyphOnly, ObjectNode* layer);
// The current slot's glyph bitmap into the cell at (x, y), its top-left corner in layer pixels; a cell that
// does not fit whole draws nothing. 0.
int BlitGlyphMono(uint32_t topColour, uint32_t bottomColour, int32_t size, int32_t cellHeight, int64_t x, int64_t y,
                  int32_t glyphOnly, ObjectNode* layer);
int BlitGlyphSmooth(uint32_t topColour, uint32_t bottomColour, int32_t size, int32_t cellHeight, int64_t x,
                    int64_t y, int32_t glyphOnly, ObjectNode* layer);
