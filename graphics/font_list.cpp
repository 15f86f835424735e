// The font list and the text slots' choice among its entries.
#include <cstring>
#include <new>

#include "graphics/fonts.h"
#include "platform/fonts.h"
#include "resource/names.h"

// Lists the platform's font families into three parallel tables and keeps, for each text slot, an
// index into them. BuildFontList runs the callback twice: while g_fontNames is null it only
// counts, then it fills tables of that size. After that each slot gets a default face, and
// InitFontSlots runs last because it reads a chosen face name. The slot functions act on
// g_currentFontSlot, so a slot is selected before it is set or queried.
char** g_fontNames = nullptr;
int32_t g_fontCount = 0;
uint8_t* g_fontScriptFlags = nullptr;
uint8_t* g_fontPitchFlags = nullptr;
int32_t g_currentFontSlot = 0;
int32_t g_slotFontIndex[FONT_SLOTS] = {};

namespace {

// The faces a slot takes first, in this order, when the system has them.
const char* const DEFAULT_FACES[] = {"ＭＳ ゴシック", "標準ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "標準明朝"};

// How many entries the tables were made for (the storing pass keeps to it).
int32_t g_fontTableSize = 0;

int32_t CurrentSlot() { return g_currentFontSlot >= 0 && g_currentFontSlot < FONT_SLOTS ? g_currentFontSlot : 0; }

}  // namespace

int EnumFontFamilyCallback(const char* name, const char* script, int pitch, void*)
{
    if (g_fontNames) {
        // The second pass may list more families than the first counted; the extra ones are
        // dropped while the enumeration goes on.
        if (g_fontCount >= g_fontTableSize) return 1;
        size_t length = std::strlen(name);
        char* copy = new (std::nothrow) char[length + 1];
        if (copy) std::memcpy(copy, name, length + 1);
        // A failed copy still takes its place as a null entry, so the three tables stay aligned;
        // GetFontName gives "" for it and the name search passes over it.
        g_fontNames[g_fontCount] = copy;
        g_fontScriptFlags[g_fontCount] = EqualNamesNoCase(script, "日本語") ? 0 : 1;
        static const uint8_t PITCH_FLAGS[4] = {1, 0, 1, 255};
        // The mask keeps the lookup inside the four entries: a pitch of 5 reads entry 1.
        g_fontPitchFlags[g_fontCount] = PITCH_FLAGS[pitch & 3];
    }
    g_fontCount++;
    return 1;
}

int BuildFontList()
{
    g_fontCount = 0;
    FontEnumFamilies(EnumFontFamilyCallback, nullptr);
    g_fontTableSize = g_fontCount;
    g_fontNames = new (std::nothrow) char*[size_t(g_fontTableSize) + 1]();
    g_fontScriptFlags = new (std::nothrow) uint8_t[size_t(g_fontTableSize) + 1]();
    g_fontPitchFlags = new (std::nothrow) uint8_t[size_t(g_fontTableSize) + 1]();
    // The count now serves as the write index. If a table could not be allocated it stays 0, and
    // the lookups treat the list as empty.
    g_fontCount = 0;
    if (g_fontNames && g_fontScriptFlags && g_fontPitchFlags) FontEnumFamilies(EnumFontFamilyCallback, nullptr);
    for (int32_t slot = 0; slot < FONT_SLOTS; slot++) {
        SelectFontSlot(slot);
        bool found = false;
        for (const char* face : DEFAULT_FACES)
            if (FindSlotFontByName(face)) {
                found = true;
                break;
            }
        // None of the default faces: the Japanese fixed-pitch gothic the platform picks stands in.
        if (!found) FindSlotFontByName(FontDefaultFamily().c_str());
    }
    SelectFontSlot(0);
    InitFontSlots();
    return 0;
}

int SelectFontSlot(int32_t slot)
{
    g_currentFontSlot = slot >= 0 && slot < FONT_SLOTS ? slot : 0;
    return 0;
}

int SetSlotFontIndex(int32_t index)
{
    // A refused index leaves the slot's earlier choice in place.
    if (index < 0 || index >= g_fontCount) return 0;
    g_slotFontIndex[CurrentSlot()] = index;
    return 1;
}

int32_t GetSlotFontIndex() { return g_slotFontIndex[CurrentSlot()]; }

const char* GetSlotFontName() { return GetFontName(GetSlotFontIndex()); }

uint8_t GetSlotFontPitchFlag()
{
    int32_t index = GetSlotFontIndex();
    // Without an entry the flag is 1, which makes MeasureGlyph measure the ink.
    return index >= 0 && index < g_fontCount && g_fontPitchFlags ? g_fontPitchFlags[index] : 1;
}

const char* GetFontName(int32_t index)
{
    if (index < 0 || index >= g_fontCount || !g_fontNames || !g_fontNames[index]) return "";
    return g_fontNames[index];
}

uint8_t GetFontScriptFlag(int32_t index)
{
    return index >= 0 && index < g_fontCount && g_fontScriptFlags ? g_fontScriptFlags[index] : 1;
}

int32_t GetFontCount() { return g_fontCount; }

int FindSlotFontByName(const char* name)
{
    if (!name || !g_fontNames) return 0;
    for (int32_t i = 0; i < g_fontCount; i++)
        if (g_fontNames[i] && std::strcmp(g_fontNames[i], name) == 0) return SetSlotFontIndex(i);
    return 0;
}
