// The family listing: every scalable family fontconfig knows, under a CP932 name, built once.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>

#include "common/sjis_lead.h"
#include "fonts.h"
#include "fonts_internal.h"
#include "text.h"

namespace {

// Sorted by name once built, with one entry per name; guarded by g_fontsMutex like the flag below.
std::vector<FamilyEntry> g_listing;
// Stays true when fontconfig could not start, so an empty listing is kept and not tried again
// until FontClearListingLocked.
bool g_listingBuilt = false;

const char SCRIPT_JAPANESE[] = "\x93\xFA\x96\x7B\x8C\xEA";  // "日本語" in CP932
const char SCRIPT_WESTERN[] = "Western";
// Counted in bytes: 15 double-byte characters and one single-byte one fill it.
const size_t NAME_LIMIT = 31;

// The CP932 form of a UTF-8 name, "" when some character of it has none.
std::string Cp932Form(const std::string& utf8)
{
    std::string cp932 = TextUtf8ToCp932(utf8);
    // Converting back and comparing finds a character that was dropped or replaced on the way,
    // which would otherwise list the family under a damaged name.
    if (cp932.empty() || TextCp932ToUtf8(cp932) != utf8) return "";
    return cp932;
}

// Cut to the name limit without splitting a double-byte character.
std::string CutName(const std::string& cp932)
{
    size_t end = 0;
    while (end < cp932.size()) {
        // Sixteen double-byte characters stop at 30 bytes, since the next step would reach 32,
        // past 31. The second test drops a lead byte that ends the string without its partner.
        size_t step = IsSjisLead(uint8_t(cp932[end])) ? 2 : 1;
        if (end + step > NAME_LIMIT || end + step > cp932.size()) break;
        end += step;
    }
    return cp932.substr(0, end);
}

// The name a font pattern's family is listed under: its Japanese name, else its first with a CP932 form.
std::string ListedName(FcPattern* font)
{
    std::string first;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; i++) {
        std::string cp932 = Cp932Form(reinterpret_cast<char*>(family));
        if (cp932.empty()) continue;
        FcChar8* lang = nullptr;
        bool japanese = FcPatternGetString(font, FC_FAMILYLANG, i, &lang) == FcResultMatch &&
                        std::string(reinterpret_cast<char*>(lang)) == "ja";
        if (japanese) return CutName(cp932);
        // A fallback while later names are searched for a Japanese one; if it stays empty, AddFont
        // skips the font.
        if (first.empty()) first = cp932;
    }
    return CutName(first);
}

bool HasJapanese(FcPattern* font)
{
    FcLangSet* langs = nullptr;
    // The set still belongs to the pattern, so it is not destroyed here. Only an exact match
    // counts.
    return FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
           FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

int PitchOf(FcPattern* font)
{
    // A pattern without a spacing value leaves this default in place, so the font counts as
    // variable.
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
    return spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL ? FONT_PITCH_FIXED
                                                                              : FONT_PITCH_VARIABLE;
}

void AddFont(FcPattern* font)
{
    FcBool scalable = FcFalse;
    FcChar8* file = nullptr;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return;
    std::string name = ListedName(font);
    if (name.empty()) return;
    // These values stand for whatever the pattern does not state; the path is copied because the
    // pattern is destroyed after the build.
    FamilyFace face{reinterpret_cast<char*>(file), 0, FC_WEIGHT_REGULAR, FC_SLANT_ROMAN};
    FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &face.weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &face.slant);
    auto same = [&](const FamilyEntry& e) { return e.name == name; };
    auto it = std::find_if(g_listing.begin(), g_listing.end(), same);
    if (it == g_listing.end()) {
        // The pitch comes from the family's first font in file order, and later ones do not change
        // it. Names that become equal once cut share one entry.
        g_listing.push_back({name, false, PitchOf(font), {}});
        // push_back may move the vector's storage, so the iterator is taken anew.
        it = g_listing.end() - 1;
    }
    it->japanese = it->japanese || HasJapanese(font);
    it->faces.push_back(std::move(face));
}

void BuildListingLocked()
{
    g_listingBuilt = true;
    if (!FontconfigStartLocked()) return;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT,
                                           FC_SPACING, FC_LANG, FC_SCALABLE, nullptr);
    FcFontSet* set = all && fields ? FcFontList(nullptr, all, fields) : nullptr;
    if (set) {
        // Fontconfig lists in no fixed order; sorting by file first makes each family's face order stable.
        std::vector<FcPattern*> fonts(set->fonts, set->fonts + set->nfont);
        auto fileOf = [](FcPattern* p) {
            FcChar8* f = nullptr;
            return FcPatternGetString(p, FC_FILE, 0, &f) == FcResultMatch ? std::string(reinterpret_cast<char*>(f))
                                                                         : std::string();
        };
        // Stable, so faces of one file keep the order fontconfig gave them.
        std::stable_sort(fonts.begin(), fonts.end(), [&](FcPattern* a, FcPattern* b) { return fileOf(a) < fileOf(b); });
        for (FcPattern* font : fonts) AddFont(font);
        // Destroys the patterns too, so it must follow the last AddFont.
        FcFontSetDestroy(set);
    }
    if (fields) FcObjectSetDestroy(fields);
    if (all) FcPatternDestroy(all);
    std::sort(g_listing.begin(), g_listing.end(),
              [](const FamilyEntry& a, const FamilyEntry& b) { return a.name < b.name; });
}

std::atomic<const FontHooks*> g_fontHooks{nullptr};

}  // namespace

const std::vector<FamilyEntry>& FontListingLocked()
{
    if (!g_listingBuilt) BuildListingLocked();
    return g_listing;
}

void FontClearListingLocked()
{
    g_listing.clear();
    g_listingBuilt = false;
}

// Keeps the pointer, not a copy, so the hooks must stay alive while installed.
void FontSetHooks(const FontHooks* hooks) { g_fontHooks.store(hooks); }

const FontHooks* FontActiveHooks() { return g_fontHooks.load(); }

void FontEnumFamilies(FontFamilyCallback callback, void* param)
{
    if (const FontHooks* hooks = FontActiveHooks()) return hooks->enumFamilies(callback, param);
    std::vector<FamilyEntry> copy;
    {
        std::lock_guard<std::mutex> lock(g_fontsMutex);
        // The listing may be cleared once the lock is released, so the loop reads names from a
        // copy.
        copy = FontListingLocked();
    }
    // The callback runs without the lock, so it may call the module again.
    for (const FamilyEntry& e : copy)
        callback(e.name.c_str(), e.japanese ? SCRIPT_JAPANESE : SCRIPT_WESTERN, e.pitch, param);
}

std::string FontDefaultFamily()
{
    if (const FontHooks* hooks = FontActiveHooks()) return hooks->defaultFamily();
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    // Building the listing also starts fontconfig, which the calls below rely on.
    const std::vector<FamilyEntry>& listing = FontListingLocked();
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>("monospace:lang=ja"));
    if (!wanted) return "";
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    std::string found;
    FcResult result = FcResultNoMatch;
    if (FcFontSet* set = FcFontSort(nullptr, wanted, FcFalse, nullptr, &result)) {
        // Goes from the best match down and stops at the first file and face index found in a
        // Japanese family. Fonts the listing lacks, or holds only under a Western family, are
        // passed over, so the answer is a listed name or empty.
        for (int i = 0; i < set->nfont && found.empty(); i++) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            for (const FamilyEntry& e : listing) {
                if (!e.japanese) continue;
                for (const FamilyFace& f : e.faces)
                    if (f.path == reinterpret_cast<char*>(file) && f.index == index) found = e.name;
            }
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(wanted);
    return found;
}
