// Fonts for the engine's own text: the list of installed font families (built once at start-up), eight
// text slots each holding a font choice, a text style and the platform font that renders one character
// into a 1-bit glyph bitmap, the tables the glyph blitters read, and the text-style commands (slots 21 and
// 22).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

constexpr int FONT_SLOTS = 8;
constexpr int FONT_SIZE_LIMIT = 256;     // font sizes and cell heights the glyph tables cover: 0..256
constexpr size_t FONT_FACE_BYTES = 32;   // a face name of 31 bytes and its NUL

constexpr uint8_t SLOT_TEXT_STYLE = 21;
constexpr uint8_t SLOT_TEXT_STYLE_QUERY = 22;

constexpr int32_t ERR_FONT_CREATE = 102040;      // fatal: the platform cannot open the slot's font
constexpr int32_t ERR_FONT_NUMBER_ABOVE = 101240;  // fatal: command, parameter, value, the font count

// The style text is drawn with.
struct TextStyle {
    int32_t fontSize = 20;     // width of a full-width cell; the font's height (four times it when smooth)
    int32_t lineHeight = 20;   // height of the drawn cell: the glyph's rows are stretched or squeezed to it
    uint32_t topColour = 0xFFFFFF;     // 0xRRGGBB at the cell's top row
    uint32_t bottomColour = 0xFFFFFF;  // at its bottom row
    int32_t bold = 0;          // weight 700 instead of 400
    uint8_t glyphOnly = 0;     // 1: ink blended over the layer; 0: the cell replaces the layer's pixels
    uint8_t smooth = 1;        // 1: rendered at four times the size, reduced with 4 x 4 coverage
};

// Font list (BuildFontList; never changed afterwards).
extern char** g_fontNames;          // face name of each entry (CP932)
extern int32_t g_fontCount;
extern uint8_t* g_fontScriptFlags;  // 0 when the entry's script is "日本語", else 1
extern uint8_t* g_fontPitchFlags;   // 1 default or variable pitch, 0 fixed, 255 the fourth value

// Text slots.
extern int32_t g_currentFontSlot;              // the slot every font operation acts on
extern int32_t g_slotFontIndex[FONT_SLOTS];    // index into the font list
extern TextStyle g_textStyles[FONT_SLOTS];

// A slot's platform objects: its font, its glyph bitmap (side x side pixels, one bit each, rows top-down,
// side / 8 bytes per row, ink = 0 bit) and the font description it was made from.
struct FontSlotObjects {
    int font = 0;                         // platform font id, 0 none
    std::unique_ptr<uint8_t[]> bitmap;    // the glyph bitmap, NULL none
    size_t bitmapBytes = 0;               // side x side / 8
    int32_t side = 0;
    char faceName[FONT_FACE_BYTES] = "";
    int32_t weight = 400;
    int32_t height = 0;
};
extern FontSlotObjects g_fontSlotGdi[FONT_SLOTS];

// The key of each slot's last CreateSlotFont; every field -1 until the first call.
struct SlotFontKey {
    int32_t fontSize = -1, cellHeight = -1, renderHeight = -1, fontIndex = -1, bold = -1;
};
extern SlotFontKey g_slotFontCache[FONT_SLOTS];

// Glyph tables (InitFontSlots).
extern int32_t g_glyphBitmapSide[FONT_SIZE_LIMIT + 1];  // ((4 x size + 32) div 32) x 32 + 32
extern int32_t g_inkNibbleCounts[256];  // 0 bits among bits 7..4 x 256 + 0 bits among bits 3..0
extern uint8_t g_coverageAlpha[32];     // i x 16 for i < 16, 255 from 16

// The list of the installed fonts, every slot's default face, then InitFontSlots. 0.
int BuildFontList();
// One listed family: counts it, and stores it once the tables exist. 1 (go on).
int EnumFontFamilyCallback(const char* name, const char* script, int pitch, void* param);
// The glyph tables and every slot's default style and font description. 0.
int InitFontSlots();

int SelectFontSlot(int32_t slot);
// 1 when index < g_fontCount and stored into the current slot, else 0.
int SetSlotFontIndex(int32_t index);
int32_t GetSlotFontIndex();
// The current slot's face name ("" when the list is empty), and its entry's pitch flag.
const char* GetSlotFontName();
uint8_t GetSlotFontPitchFlag();
const char* GetFontName(int32_t index);
uint8_t GetFontScriptFlag(int32_t index);
int32_t GetFontCount();
// 1 and the current slot's index set to the first entry whose name equals it byte for byte, else 0.
int FindSlotFontByName(const char* name);

// The current slot's font and glyph bitmap for the key: 0 unchanged, 1 recreated, -1 failed (reported:
// 100010 no bitmap, 102040 no font).
int CreateSlotFont(int32_t size, int32_t cellHeight, int32_t bold, int32_t renderHeight, int32_t side);
// Renders one character (1 or 2 bytes) into the current slot's glyph bitmap and measures it. Size and
// cell height outside 0..256 are taken clamped. Width and height are 0 when the font cannot be made.
int RasterizeGlyph(std::string_view character, int32_t size, int32_t cellHeight, int32_t bold, int32_t smooth,
                   int32_t* width, int32_t* height);
// The character that starts at `text`: a lead byte and the byte after it (the terminator when the text
// ends there), or one byte.
std::string_view SjisCharAt(const char* text);
// Size or cell height taken into 0..256.
int32_t ClampFontSize(int64_t value);

// Every slot's font and bitmap (shutdown).
void DeleteFontSlotObjects();

int CmdTextStyle();
int CmdTextStyleQuery();
