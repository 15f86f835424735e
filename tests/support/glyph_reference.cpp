/*
 * Works out how one character should look by drawing it four times enlarged in one-bit pixels and
 * counting the ink in each 4 x 4 block. DefaultSlotFace chooses the face from the listed families,
 * and DrawSmoothCell uses its name for the font and its pitch for the advance.
 */
#include "tests/support/glyph_reference.h"

#include <algorithm>
#include <utility>

#include "platform/fonts.h"

namespace {

int Collect(const char* name, const char*, int pitch, void* param)
{
    static_cast<std::vector<std::pair<std::string, int>>*>(param)->push_back({name, pitch});
    return 1;
}

}  // namespace

SlotFace DefaultSlotFace()
{
    std::vector<std::pair<std::string, int>> families;
    FontEnumFamilies(Collect, &families);
    auto find = [&](const std::string& name) -> const std::pair<std::string, int>* {
        for (const auto& f : families)
            if (f.first == name) return &f;
        return nullptr;
    };
    // The order of this list decides, not the order of enumeration; names must match byte for
    // byte.
    for (const char* face : {"ＭＳ ゴシック", "標準ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "標準明朝"})
        if (const auto* f = find(face)) return {f->first, f->second == FONT_PITCH_FIXED};
    if (const auto* f = find(FontDefaultFamily())) return {f->first, f->second == FONT_PITCH_FIXED};
    if (families.empty()) return {"", false};
    return {families[0].first, families[0].second == FONT_PITCH_FIXED};
}

SmoothCell DrawSmoothCell(const SlotFace& face, std::string_view character, int size)
{
    SmoothCell cell;
    cell.size = size;
    cell.alpha.assign(size_t(size) * size_t(size), 0);
    // A multiple of 32 that always exceeds 4 x size, so the sampling below stays inside the
    // bitmap: size 20 gives 112 / 32 = 3, then 96 + 32 = 128.
    const int side = ((4 * size + 32) / 32) * 32 + 32;
    std::vector<uint8_t> bits(size_t(side) * size_t(side) / 8, 0xFF);
    const int font = FontCreate({face.name, 4 * size, 400});
    if (font) FontDrawGlyph(font, character, {bits.data(), side, side, side / 8}, 0, 0);
    FontDelete(font);
    // Ink is a cleared bit, with the leftmost pixel in the high bit; the bitmap starts all ones,
    // hence blank.
    auto ink = [&](int x, int y) { return !(bits[size_t(y) * size_t(side / 8) + size_t(x / 8)] & (0x80 >> (x % 8))); };
    int inkRight = 0;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            if (ink(x, y)) inkRight = std::max(inkRight, x);
    for (int j = 0; j < size; j++)
        for (int i = 0; i < size; i++) {
            int n = 0;
            for (int r = 4 * j; r < 4 * j + 4; r++)
                for (int k = 4 * i; k < 4 * i + 4; k++) n += ink(k, r);
            // 16 x 16 = 256 would wrap to 0 in a byte.
            cell.alpha[size_t(j) * size_t(size) + size_t(i)] = uint8_t(n == 16 ? 255 : n * 16);
        }
    const bool twoBytes = character.size() == 2;
    cell.advance = face.fixed ? (twoBytes ? size : size / 2) : std::min(size, inkRight / 4 + 4);
    return cell;
}
