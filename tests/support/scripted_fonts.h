// A scripted font listing and glyph renderer in place of fontconfig's and FreeType's, through the fonts
// module's test hooks. Installed by the constructor, removed by the destructor; every call is counted.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts.h"

struct ScriptedFamily {
    std::string name;    // CP932
    std::string script;  // CP932, "日本語" or "Western"
    int pitch;           // the platform's pitch value; the low two bits count
};

// The ink the scripted renderer draws for a font of height H at (x, y): a full-width (2-byte) character
// fills columns x + 1 .. x + 3H/4 and rows y + H/4 .. y + H - 2; a 1-byte character other than the
// space columns x + 1 .. x + 3H/8 of the same rows; the space and a byte CP932 leaves undefined draw
// nothing. Ink outside the bitmap is cut off.
struct ScriptedInk {
    int left, right, top, bottom;  // inclusive; right < left for none
};
ScriptedInk ScriptedGlyphInk(std::string_view character, int height);

struct ScriptedFonts {
    std::vector<ScriptedFamily> families;
    std::string defaultFamily;  // what FontDefaultFamily answers
    int enumCalls = 0, createCalls = 0, deleteCalls = 0, drawCalls = 0;
    std::vector<FontDescription> created;  // in order of creation; font id = position + 1
    bool failCreate = false;               // every create answers 0 (as a family not listed does)

    ScriptedFonts();
    ~ScriptedFonts();
    ScriptedFonts(const ScriptedFonts&) = delete;
    ScriptedFonts& operator=(const ScriptedFonts&) = delete;
};
