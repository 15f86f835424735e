// The fonts module's face table, its lock and the helpers its files share. Internal to platform/.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct FaceEntry {
    std::string path;
    int index;
    FT_Face face;
    FT_Size baseSize;  // the face's own size, which the dialogs' calls set; a glyph font has a size of its own
    int pixelSize;     // the pixel size baseSize is set to, 0 for none yet
};

// Guards every FreeType and fontconfig call and all of the module's state; held only inside the module.
extern std::mutex g_fontsMutex;
extern std::vector<FaceEntry> g_faces;  // face id = position + 1

// The face id of face `index` of a file, opened once; 0 when FreeType cannot open it. Lock held.
int FontOpenLocked(const std::string& path, int index);
// Starts fontconfig once; false when it cannot start. Lock held.
bool FontconfigStartLocked();
// The coverage 0..255 of one pixel of a rendered glyph bitmap (mono or grey, either row order).
uint8_t FontBitmapCoverage(const FT_Bitmap& bitmap, int row, int column);

// One face of a listed family.
struct FamilyFace {
    std::string path;
    int index;
    int weight;  // fontconfig weight
    int slant;   // fontconfig slant, 0 upright
};
// One listed family: the name it is listed under and what a font of it is made from.
struct FamilyEntry {
    std::string name;  // CP932
    bool japanese;
    int pitch;  // 1 fixed, 2 variable
    std::vector<FamilyFace> faces;
};
// The listing, built on first use; the lock held.
const std::vector<FamilyEntry>& FontListingLocked();
void FontClearListingLocked();
// Forgets every glyph font (their sizes go with their faces). Lock held.
void FontDeleteAllLocked();
// The hooks a test put in, or nullptr.
struct FontHooks;
const FontHooks* FontActiveHooks();
