// The text slots' styles and platform fonts, the glyph tables, and one character rendered into a slot's
// glyph bitmap and measured.
#include <cstring>
#include <new>

#include "core/errors.h"
#include "core/error_codes.h"
#include "core/sjis.h"
#include "graphics/fonts.h"
#include "graphics/span_kernels.h"
#include "platform/fonts.h"

// Keeps each text slot's style, platform font and glyph bitmap, and renders one character at a
// time into that bitmap. RasterizeGlyph clamps the sizes, looks up the bitmap side, lets
// CreateSlotFont rebuild the slot's objects if their key changed, then wipes, draws and measures.
// InitFontSlots has to run first, since it fills the table of sides. The rendered glyph stays in
// the slot until the next one replaces it, and the glyph blitters read it there.
TextStyle g_textStyles[FONT_SLOTS];
FontSlotObjects g_fontSlotGdi[FONT_SLOTS];
SlotFontKey g_slotFontCache[FONT_SLOTS];
int32_t g_glyphBitmapSide[FONT_SIZE_LIMIT + 1] = {};
int32_t g_inkNibbleCounts[256] = {};
uint8_t g_coverageAlpha[32] = {};

namespace {

int ZeroBits(unsigned nibble)
{
    int n = 0;
    for (int b = 0; b < 4; b++) n += ((nibble >> b) & 1) == 0;
    return n;
}

void BuildGlyphTables()
{
    // For 0x1F the high nibble has three 0 bits and the low one none, giving 3 x 256 + 0 = 768.
    for (int v = 0; v < 256; v++) g_inkNibbleCounts[v] = ZeroBits(unsigned(v) >> 4) * 256 + ZeroBits(unsigned(v) & 15);
    // The index is the ink count of a 4 x 4 block, 0 to 16; 16 x 16 = 256 would not fit a byte,
    // hence 255.
    for (int i = 0; i < 32; i++) g_coverageAlpha[i] = i < 16 ? uint8_t(i * 16) : 255;
    // Size 20 gives 112 / 32 = 3, then 3 x 32 + 32 = 128, which leaves room around an 80-pixel
    // smooth rendering. The side is a multiple of 32, so a row is a whole number of bytes.
    for (int size = 0; size <= FONT_SIZE_LIMIT; size++) g_glyphBitmapSide[size] = ((4 * size + 32) / 32) * 32 + 32;
}

void CopyFaceName(char* out, const char* name)
{
    std::strncpy(out, name, FONT_FACE_BYTES - 1);
    // strncpy writes no terminator when the name fills the space, so the last byte is set here.
    out[FONT_FACE_BYTES - 1] = 0;
}

void ReleaseSlotObjects(FontSlotObjects& s)
{
    if (s.font) FontDelete(s.font);
    s.font = 0;
    s.bitmap.reset();
    s.bitmapBytes = 0;
    s.side = 0;
}

// The measured width and height of the ink in the slot's bitmap, by the font's pitch.
void MeasureGlyph(const FontSlotObjects& s, int32_t size, int32_t cellHeight, bool twoBytes, int32_t* width,
                  int32_t* height)
{
    const uint8_t pitch = GetSlotFontPitchFlag();
    // Fixed pitch needs no look at the bitmap: at size 20 a two-byte character is 20 wide and a
    // one-byte character 10.
    if (pitch == 0) {
        *width = twoBytes ? size : size / 2;
        *height = cellHeight;
        return;
    }
    if (pitch == 255) {
        *width = size < 4 ? size : 4;
        *height = cellHeight < 4 ? cellHeight : 4;
        return;
    }
    const int32_t rowBytes = s.side / 8;
    int32_t inkRight = 0, firstInkRow = -1;
    for (int32_t y = 0; y < s.side; y++)
        for (int32_t b = 0; b < rowBytes; b++) {
            const uint8_t v = s.bitmap[size_t(y) * size_t(rowBytes) + size_t(b)];
            // Ink is a 0 bit, so a byte of 0xFF holds none and can be skipped.
            if (v == 0xFF) continue;
            if (firstInkRow < 0) firstInkRow = y;
            for (int bit = 7; bit >= 0; bit--)
                if (!(v & (1 << bit)) && b * 8 + (7 - bit) > inkRight) inkRight = b * 8 + (7 - bit);
        }
    const int32_t inkHeight = firstInkRow < 0 ? 0 : s.side - firstInkRow;
    // Ink reaching column 39 gives 39 / 4 + 4 = 13. A blank glyph such as a space gives 4 for
    // both, and the results are capped at the size and the cell height.
    const int32_t w = inkRight / 4 + 4, h = inkHeight / 4 + 4;
    *width = size < w ? size : w;
    *height = cellHeight < h ? cellHeight : h;
}

}  // namespace

int32_t ClampFontSize(int64_t value) { return value < 0 ? 0 : value > FONT_SIZE_LIMIT ? FONT_SIZE_LIMIT : int32_t(value); }

// The view borrows from `text`. At the terminator it is still one byte long, so the caller has to
// test for the end of the text itself.
std::string_view SjisCharAt(const char* text) { return std::string_view(text, IsSjisLeadByte(text[0]) ? 2 : 1); }

int InitFontSlots()
{
    BuildGlyphTables();
    for (int32_t slot = 0; slot < FONT_SLOTS; slot++) {
        g_textStyles[slot] = TextStyle();
        FontSlotObjects& s = g_fontSlotGdi[slot];
        // Only the description is set here; the font itself is made by CreateSlotFont, which
        // overwrites these fields.
        s.weight = 400;
        s.height = 0;
        CopyFaceName(s.faceName, GetSlotFontName());
    }
    return 0;
}

int CreateSlotFont(int32_t size, int32_t cellHeight, int32_t bold, int32_t renderHeight, int32_t side)
{
    const int32_t slot = g_currentFontSlot >= 0 && g_currentFontSlot < FONT_SLOTS ? g_currentFontSlot : 0;
    SlotFontKey& key = g_slotFontCache[slot];
    const int32_t index = GetSlotFontIndex();
    if (key.fontSize == size && key.cellHeight == cellHeight && key.renderHeight == renderHeight &&
        key.bold == bold && key.fontIndex == index)
        return 0;
    // The key is stored before anything can fail, so a failing combination is tried and reported
    // once, not again for each character; later calls with it return 0.
    key = {size, cellHeight, renderHeight, index, bold};
    FontSlotObjects& s = g_fontSlotGdi[slot];
    ReleaseSlotObjects(s);
    const size_t bytes = size_t(side) * size_t(side) / 8;
    s.bitmap.reset(new (std::nothrow) uint8_t[bytes]);
    if (!s.bitmap) {
        ReportError(ERR_OUT_OF_MEMORY, 1);
        return -1;
    }
    s.bitmapBytes = bytes;
    s.side = side;
    s.weight = bold ? 700 : 400;
    s.height = renderHeight;
    CopyFaceName(s.faceName, GetSlotFontName());
    FontDescription description;
    description.family = s.faceName;
    // A height of 0 asks Windows for its default height; the platform is asked for the smallest. Such a
    // glyph is never blitted (a size of 0 draws no pixel).
    description.height = renderHeight > 0 ? renderHeight : 1;
    description.weight = s.weight;
    s.font = FontCreate(description);
    if (!s.font) {
        // The bitmap goes too, so that after a failure the slot holds neither object.
        ReleaseSlotObjects(s);
        ReportError(ERR_FONT_CREATE, 1);
        return -1;
    }
    if (std::strcmp(s.faceName, "メイリオ") == 0) ShowMessageBoxF("", "メイリオ 選択.");
    else if (std::strcmp(s.faceName, "Meiryo UI") == 0) ShowMessageBoxF("", "Meiryo UI 選択.");
    return 1;
}

int RasterizeGlyph(std::string_view character, int32_t size, int32_t cellHeight, int32_t bold, int32_t smooth,
                   int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    // Clamping comes first because the size indexes g_glyphBitmapSide, which ends at
    // FONT_SIZE_LIMIT.
    size = ClampFontSize(size);
    cellHeight = ClampFontSize(cellHeight);
    const int32_t side = g_glyphBitmapSide[size];
    const int32_t renderHeight = smooth == 1 ? 4 * size : size;
    if (CreateSlotFont(size, cellHeight, bold, renderHeight, side) < 0) return 0;
    const int32_t slot = g_currentFontSlot >= 0 && g_currentFontSlot < FONT_SLOTS ? g_currentFontSlot : 0;
    FontSlotObjects& s = g_fontSlotGdi[slot];
    if (!s.bitmap || !s.font) return 0;  // an earlier try with this key failed and was reported
    // The bitmap is reused between characters, so the previous glyph's ink has to be reset to 1
    // bits before drawing.
    SpanKernel<SPAN_FILL_BYTE>()(s.bitmap.get(), s.bitmapBytes, 0xFF);
    FontDrawGlyph(s.font, character, {s.bitmap.get(), s.side, s.side, s.side / 8}, 0, 0);
    MeasureGlyph(s, size, cellHeight, character.size() == 2, width, height);
    return 0;
}

void DeleteFontSlotObjects()
{
    // The keys in g_slotFontCache stay as they are, so a slot asked for its last key again is not
    // rebuilt and RasterizeGlyph measures 0.
    for (FontSlotObjects& s : g_fontSlotGdi) ReleaseSlotObjects(s);
}
