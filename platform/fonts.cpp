// Faces are opened with FreeType from the files fontconfig names, and kept in one table under one lock:
// a FreeType face is not safe to use from two threads at once.
#include "fonts.h"

#include <fontconfig/fontconfig.h>

#include "fonts_internal.h"
#include "text.h"

// Opens font faces, picks one for user-interface text, and measures and draws UTF-8 text as 8-bit
// coverage. Public calls take the mutex, check the face id against the table, set the size, then
// load one glyph at a time. Functions ending in Locked expect the caller to hold that mutex, which
// is not recursive, so they must not call the public ones that take it. FreeType and fontconfig
// start on first need, and FontsClose returns everything to the unopened state.
std::mutex g_fontsMutex;
// A face id is the position here plus 1. Entries are appended and then cleared all together, so an
// id stays valid until FontsClose.
std::vector<FaceEntry> g_faces;

namespace {

FT_Library g_library = nullptr;
int g_uiFace = -1;  // -1: not looked up yet
bool g_fontconfigStarted = false;

// With the face set to the size; NULL for no such face or a size FreeType refuses.
FaceEntry* FaceAtSize(int face, int pixelSize)
{
    if (face < 1 || face > int(g_faces.size()) || pixelSize < 1) return nullptr;
    FaceEntry& entry = g_faces[size_t(face - 1)];
    if (entry.face->size != entry.baseSize) FT_Activate_Size(entry.baseSize);  // a glyph font's size was on
    // FT_Set_Pixel_Sizes changes whichever size is active, so the base size has to be active by
    // now, or a glyph font's own size would be overwritten. The remembered pixelSize describes the
    // base size alone.
    if (entry.pixelSize != pixelSize) {
        if (FT_Set_Pixel_Sizes(entry.face, 0, FT_UInt(pixelSize)) != 0) return nullptr;
        entry.pixelSize = pixelSize;
    }
    // The pointer goes into the vector, so it is good only while the lock is held and no further
    // face is opened.
    return &entry;
}

}  // namespace

int FontOpenLocked(const std::string& path, int index)
{
    // The same path and index give the same id again, so a file is not opened twice. Failures are
    // not recorded and the next call tries again.
    for (size_t i = 0; i < g_faces.size(); i++)
        if (g_faces[i].path == path && g_faces[i].index == index) return int(i + 1);
    if (!g_library && FT_Init_FreeType(&g_library) != 0) {
        g_library = nullptr;
        return 0;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(g_library, path.c_str(), index, &face) != 0) return 0;
    // Keeps the size FreeType made with the face as the base size. Pixel size 0 matches no valid
    // request, so the first use sets a real one.
    g_faces.push_back({path, index, face, face->size, 0});
    return int(g_faces.size());
}

bool FontconfigStartLocked()
{
    if (!g_fontconfigStarted) {
        if (!FcInit()) return false;
        g_fontconfigStarted = true;
    }
    return true;
}

namespace {

struct FaceCandidate {
    std::string path;
    int index = 0;
    bool japanese = false;
    bool proportional = true;
    std::string foundry;
};

// Copies the strings because fontconfig's pattern owns them and is destroyed before the candidates
// are used. A property the pattern lacks keeps its default: index 0, proportional, empty foundry.
FaceCandidate CandidateOf(FcPattern* font)
{
    FaceCandidate c;
    FcChar8* text = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &text) == FcResultMatch) c.path = reinterpret_cast<char*>(text);
    FcPatternGetInteger(font, FC_INDEX, 0, &c.index);
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
    c.proportional = spacing == FC_PROPORTIONAL;
    if (FcPatternGetString(font, FC_FOUNDRY, 0, &text) == FcResultMatch) c.foundry = reinterpret_cast<char*>(text);
    FcLangSet* langs = nullptr;
    // FcLangEqual demands an exact "ja"; a match that differs in territory does not count.
    c.japanese = FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
                 FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    return c;
}

// Fontconfig's scalable faces for a pattern, best match first.
std::vector<FaceCandidate> SortedFaces(const char* pattern)
{
    std::vector<FaceCandidate> out;
    if (!FontconfigStartLocked()) return out;
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!wanted) return out;
    // Both substitutions have to run before the sort, which expects a pattern completed by the
    // configuration and the defaults.
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off. Trimming would drop faces that add no new characters, and with
    // them possibly the proportional twin FindUiFaceLocked looks for.
    if (FcFontSet* set = FcFontSort(nullptr, wanted, FcFalse, nullptr, &result)) {
        for (int i = 0; i < set->nfont; i++) {
            FcBool scalable = FcFalse;
            FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable);
            FaceCandidate c = CandidateOf(set->fonts[i]);
            if (scalable && !c.path.empty()) out.push_back(std::move(c));
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(wanted);
    return out;
}

int FindUiFaceLocked()
{
    std::vector<FaceCandidate> faces = SortedFaces("sans-serif:lang=ja");
    const FaceCandidate* best = nullptr;
    for (const FaceCandidate& c : faces)
        if (c.japanese) {
            best = &c;
            break;
        }
    // A dual-width Japanese face (half-width Latin on a fixed pitch) usually has a proportional twin from
    // the same maker, which is closer to how dialog text is set.
    if (best && !best->proportional && !best->foundry.empty()) {
        // The list is in match order, so the first hit is the best-matching twin; without one the
        // dual-width face stays chosen.
        for (const FaceCandidate& c : faces)
            if (c.japanese && c.proportional && c.foundry == best->foundry) {
                best = &c;
                break;
            }
    }
    if (best)
        if (int id = FontOpenLocked(best->path, best->index)) return id;
    // Reached when there is no Japanese face or the chosen one does not open: the first face that
    // opens wins.
    for (const FaceCandidate& c : faces)
        if (int id = FontOpenLocked(c.path, c.index)) return id;
    return 0;
}

// Rounds 26.6 fixed point to the nearest pixel: 95 (just under 1.5) gives 127 >> 6 = 1, and 96
// gives 128 >> 6 = 2.
int RoundPixels(FT_Pos value) { return int((value + 32) >> 6); }

// Loads the glyph of a character, rendered when asked; false when the face has none that loads.
bool LoadGlyph(FaceEntry& entry, uint32_t codepoint, bool render)
{
    // A character the face lacks gives glyph 0, the face's missing-glyph shape, which is still
    // loaded and takes up width.
    FT_UInt glyph = FT_Get_Char_Index(entry.face, codepoint);
    FT_Int32 flags = FT_LOAD_TARGET_LIGHT | (render ? FT_LOAD_RENDER : 0);
    // Outlines are tried first, so bitmaps embedded in a scalable face do not replace them.
    if (FT_Load_Glyph(entry.face, glyph, flags | FT_LOAD_NO_BITMAP) == 0) return true;
    return FT_Load_Glyph(entry.face, glyph, flags) == 0;  // a face of bitmaps only
}

int AdvanceLocked(FaceEntry& entry, uint32_t codepoint)
{
    if (codepoint < 0x20 || !LoadGlyph(entry, codepoint, false)) return 0;
    return RoundPixels(entry.face->glyph->advance.x);
}

}  // namespace

// Row and column must lie inside the bitmap. A negative pitch means the rows are stored bottom-up:
// with 3 rows and pitch -4, row 0 starts at byte 8. In a monochrome bitmap, column 10 is byte 1,
// mask 0x20.
uint8_t FontBitmapCoverage(const FT_Bitmap& bitmap, int row, int column)
{
    const unsigned char* line = bitmap.pitch >= 0 ? bitmap.buffer + size_t(row) * size_t(bitmap.pitch)
                                                  : bitmap.buffer + size_t(int(bitmap.rows) - 1 - row) * size_t(-bitmap.pitch);
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (line[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays < 2) return 0;
    // Stretches the bitmap's own grey range to 0..255: with 5 levels, value 2 becomes 2 * 255 / 4
    // = 127.
    return uint8_t(unsigned(line[column]) * 255u / unsigned(bitmap.num_grays - 1));
}

namespace {

void BlitGlyph(const FT_GlyphSlot slot, const FontCoverage& target, int left, int top)
{
    const FT_Bitmap& bitmap = slot->bitmap;
    for (int row = 0; row < int(bitmap.rows); row++) {
        int y = top + row;
        if (y < 0 || y >= target.height) continue;
        uint8_t* out = target.pixels + size_t(y) * size_t(target.stride);
        for (int column = 0; column < int(bitmap.width); column++) {
            int x = left + column;
            if (x < 0 || x >= target.width) continue;
            uint8_t c = FontBitmapCoverage(bitmap, row, column);
            // Neighbouring glyph boxes can overlap; a plain copy would let one glyph's empty edge
            // erase the ink of the one before.
            if (c > out[x]) out[x] = c;
        }
    }
}

}  // namespace

int FontUiFace()
{
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    // A result of 0 is remembered too, so a failed search is not repeated until FontsClose resets
    // this to -1.
    if (g_uiFace < 0) g_uiFace = FindUiFaceLocked();
    return g_uiFace;
}

int FontOpenFile(const std::string& path, int index)
{
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    return FontOpenLocked(path, index);
}

std::string FontFacePath(int face)
{
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    if (face < 1 || face > int(g_faces.size())) return "";
    return g_faces[size_t(face - 1)].path;
}

bool FontHasGlyph(int face, uint32_t codepoint)
{
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    if (face < 1 || face > int(g_faces.size())) return false;
    return FT_Get_Char_Index(g_faces[size_t(face - 1)].face, codepoint) != 0;
}

int FontGetMetrics(int face, int pixelSize, FontMetrics* out)
{
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    FaceEntry* entry = FaceAtSize(face, pixelSize);
    if (!entry) return -1;
    const FT_Size_Metrics& m = entry->face->size->metrics;
    // Ascent and descent round up so no part of a pixel row is lost: 845/64 (about 13.2) gives 14.
    // FreeType's descender is negative below the baseline, hence the sign change.
    out->ascent = int((m.ascender + 63) >> 6);
    out->descent = int((-m.descender + 63) >> 6);
    out->lineHeight = RoundPixels(m.height);
    // Rounding up can make the two exceed the rounded height, as 14 + 4 against 17; the line then
    // grows to 18.
    if (out->lineHeight < out->ascent + out->descent) out->lineHeight = out->ascent + out->descent;
    return 0;
}

int FontAdvance(int face, int pixelSize, uint32_t codepoint)
{
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    FaceEntry* entry = FaceAtSize(face, pixelSize);
    return entry ? AdvanceLocked(*entry, codepoint) : 0;
}

int FontMeasure(int face, int pixelSize, std::string_view utf8)
{
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    FaceEntry* entry = FaceAtSize(face, pixelSize);
    if (!entry) return 0;
    int width = 0;
    // FontNextCodepoint moves pos, so the loop ends only because each call steps at least one
    // byte.
    for (size_t pos = 0; pos < utf8.size();) width += AdvanceLocked(*entry, FontNextCodepoint(utf8, pos));
    return width;
}

int FontDraw(int face, int pixelSize, std::string_view utf8, const FontCoverage& target, int x, int baseline)
{
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    FaceEntry* entry = FaceAtSize(face, pixelSize);
    if (!entry) return 0;
    int pen = x;
    for (size_t pos = 0; pos < utf8.size();) {
        uint32_t codepoint = FontNextCodepoint(utf8, pos);
        // Skips what AdvanceLocked counts as 0, which keeps the drawn advance equal to the
        // measured one.
        if (codepoint < 0x20 || !LoadGlyph(*entry, codepoint, true)) continue;
        FT_GlyphSlot slot = entry->face->glyph;
        // bitmap_top counts upwards from the baseline while rows count downwards: baseline 20 and
        // bitmap_top 12 put the first row at 8.
        BlitGlyph(slot, target, pen + slot->bitmap_left, baseline - slot->bitmap_top);
        pen += RoundPixels(slot->advance.x);
    }
    return pen - x;
}

uint32_t FontNextCodepoint(std::string_view utf8, size_t& pos) { return TextNextCodepoint(utf8, pos); }

void FontsClose()
{
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    // Only empties the list of glyph fonts; their sizes belong to the faces and are freed by
    // FT_Done_Face below. The faces in turn must go before the library that owns them.
    FontDeleteAllLocked();
    FontClearListingLocked();
    for (FaceEntry& entry : g_faces) FT_Done_Face(entry.face);
    g_faces.clear();
    if (g_library) FT_Done_FreeType(g_library);
    g_library = nullptr;
    g_uiFace = -1;
    if (g_fontconfigStarted) FcFini();
    g_fontconfigStarted = false;
}
