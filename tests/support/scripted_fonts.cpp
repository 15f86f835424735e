/*
 * Answers the fonts module's hooks from the families a test lists, and counts the calls. The hooks
 * carry no context argument, so they reach the live ScriptedFonts through g_active. Create stores
 * a description and returns its position plus one; Draw uses that number to find the height and
 * inks the rectangle from ScriptedGlyphInk.
 */
#include "tests/support/scripted_fonts.h"

#include "common/sjis_lead.h"

namespace {

ScriptedFonts* g_active = nullptr;

void Enumerate(FontFamilyCallback callback, void* param)
{
    g_active->enumCalls++;
    for (const ScriptedFamily& f : g_active->families) callback(f.name.c_str(), f.script.c_str(), f.pitch, param);
}

std::string DefaultFamily() { return g_active->defaultFamily; }

int Create(const FontDescription& d)
{
    g_active->createCalls++;
    bool listed = false;
    for (const ScriptedFamily& f : g_active->families) listed = listed || f.name == d.family;
    if (g_active->failCreate || !listed || d.height < 1) return 0;
    g_active->created.push_back(d);
    return int(g_active->created.size());
}

// The entry stays in `created`, so ids are not reused.
void Destroy(int) { g_active->deleteCalls++; }

int Draw(int font, std::string_view character, const FontBitmap& target, int x, int y)
{
    g_active->drawCalls++;
    if (font < 1 || font > int(g_active->created.size())) return 0;
    const int h = g_active->created[size_t(font - 1)].height;
    const ScriptedInk ink = ScriptedGlyphInk(character, h);
    for (int row = ink.top; row <= ink.bottom; row++)
        for (int col = ink.left; col <= ink.right; col++) {
            const int px = x + col, py = y + row;
            if (px < 0 || py < 0 || px >= target.width || py >= target.height) continue;
            // One bit per pixel, leftmost in the top bit, and ink clears it: px 10 clears 0x20 in
            // byte 1.
            target.bits[size_t(py) * size_t(target.stride) + size_t(px / 8)] &= uint8_t(~(0x80 >> (px % 8)));
        }
    return character.size() == 2 ? h : h / 2;
}

const FontHooks HOOKS = {Enumerate, DefaultFamily, Create, Destroy, Draw};

}  // namespace

ScriptedInk ScriptedGlyphInk(std::string_view character, int height)
{
    // With right and bottom below left and top, Draw's loops run zero times.
    const ScriptedInk none = {0, -1, 0, -1};
    if (character.empty()) return none;
    const uint8_t first = uint8_t(character[0]);
    if (character.size() == 2) {
        if (!IsSjisLead(first) || uint8_t(character[1]) < 0x40) return none;
        // At height 16 this is columns 1 to 12 and rows 4 to 14; a 1-byte character ends at column
        // 6.
        return {1, height * 3 / 4, height / 4, height - 2};
    }
    if (first == ' ' || IsSjisLead(first) || first < 0x20) return none;
    return {1, height * 3 / 8, height / 4, height - 2};
}

ScriptedFonts::ScriptedFonts()
{
    // Set before the hooks go in and cleared after they come out, because they dereference it
    // unchecked.
    g_active = this;
    FontSetHooks(&HOOKS);
}

ScriptedFonts::~ScriptedFonts()
{
    FontSetHooks(nullptr);
    g_active = nullptr;
}
