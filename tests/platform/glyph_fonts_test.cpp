// The fonts module's families, fonts and single-character glyphs; the CP932 character table they draw from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "font_test_support.h"
#include "platform/fonts.h"
#include "platform/text.h"

namespace {

// A side x side 1-bit glyph bitmap, blank (all bits 1).
struct Glyph {
    int side;
    std::vector<uint8_t> bits;
    explicit Glyph(int s) : side(s), bits(size_t(s) * size_t(s) / 8, 0xFF) {}
    FontBitmap Target() { return {bits.data(), side, side, side / 8}; }
    bool Ink(int x, int y) const { return !(bits[size_t(y * side / 8 + x / 8)] & (0x80 >> (x % 8))); }
    int InkCount() const
    {
        int n = 0;
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++) n += Ink(x, y);
        return n;
    }
};

struct Family {
    std::string name, script;
    int pitch;
};

int Collect(const char* name, const char* script, int pitch, void* param)
{
    static_cast<std::vector<Family>*>(param)->push_back({name, script, pitch});
    return 1;
}

std::vector<Family> Families()
{
    std::vector<Family> out;
    FontEnumFamilies(Collect, &out);
    return out;
}

// Fontconfig limited to the folders of the IPA font packages, with the system's rules.
class IpaFonts : public FontsTest {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf") ||
            !std::filesystem::exists("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"))
            GTEST_SKIP() << "the IPA font packages are not installed";
        dir_ = std::filesystem::temp_directory_path() / ("orvane-fc-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        std::ofstream conf(dir_ / "fonts.conf");
        conf << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                "<dir>/usr/share/fonts/opentype/ipafont-gothic</dir>\n"
                "<dir>/usr/share/fonts/opentype/ipafont-mincho</dir>\n"
                "<cachedir>" << (dir_ / "cache").string() << "</cachedir>\n"
                "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                "</fontconfig>\n";
        conf.close();
        FontsClose();
        setenv("FONTCONFIG_FILE", (dir_ / "fonts.conf").c_str(), 1);
    }
    void TearDown() override
    {
        FontsClose();
        unsetenv("FONTCONFIG_FILE");
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
};

const std::string GOTHIC = "IPAゴシック";  // CP932, as this program is compiled

}  // namespace

TEST(TextCp932Char, DecodesOneCharacterFromTheTable)
{
    struct Case {
        std::string bytes;
        uint32_t codepoint;
    } cases[] = {
        {"A", 'A'},
        {"\x5C", 0x5C},           // the backslash, not the yen sign
        {"\x7E", 0x7E},
        {"\xB1", 0xFF71},         // half-width katakana
        {"\x82\xA0", 0x3042},     // "あ"
        {"\x81\x42", 0x3002},     // "。"
        {"\x83\x5C", 0x30BD},     // "ソ": its trail byte is 5C
        {"\x88\x9F", 0x4E9C},     // the first level-1 kanji
        {"\x82", 0},              // a lead byte alone
        {"\x82\x00", 0},          // a lead byte before the terminator
        {"\x85\x40", 0},          // a pair CP932 leaves undefined
        {"", 0},
        {"AB", 0},                // two characters are not one
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextCp932CharCodepoint(c.bytes), c.codepoint) << "bytes of length " << c.bytes.size();
}

TEST_F(IpaFonts, ListsTheFourFamiliesInByteOrderWithGothicAsDefault)
{
    std::vector<Family> got = Families();
    ASSERT_EQ(got.size(), 4u);
    const std::string names[] = {"IPA Pゴシック", "IPA P明朝", "IPAゴシック", "IPA明朝"};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(got[i].name, names[i]) << i;
        EXPECT_EQ(got[i].script, "日本語") << i;
    }
    EXPECT_EQ(got[0].pitch, FONT_PITCH_VARIABLE);
    EXPECT_EQ(got[1].pitch, FONT_PITCH_VARIABLE);
    EXPECT_EQ(got[2].pitch, FONT_PITCH_FIXED);
    EXPECT_EQ(got[3].pitch, FONT_PITCH_FIXED);
    EXPECT_EQ(FontDefaultFamily(), GOTHIC);
}

TEST_F(IpaFonts, AGlyphInksInsideItsCellAtTheScaledHeight)
{
    int font = FontCreate({GOTHIC, 20, 400});
    ASSERT_NE(font, 0);
    Glyph a(128);
    // The em is smaller than the height (the Windows ascent and descent span it), and so is the advance.
    const int advance = FontDrawGlyph(font, "あ", a.Target(), 0, 0);
    EXPECT_GE(advance, 16);
    EXPECT_LE(advance, 20);
    EXPECT_GT(a.InkCount(), 30);
    for (int y = 0; y < a.side; y++)
        for (int x = 0; x < a.side; x++)
            if (a.Ink(x, y)) {
                EXPECT_LT(x, 20) << y;
                EXPECT_LT(y, 20) << x;
            }
    // The same character at (5, 7) is the same ink moved; at four times the height it fills four times the
    // cell.
    Glyph moved(128);
    FontDrawGlyph(font, "あ", moved.Target(), 5, 7);
    for (int y = 0; y + 7 < 128; y++)
        for (int x = 0; x + 5 < 128; x++) ASSERT_EQ(moved.Ink(x + 5, y + 7), a.Ink(x, y)) << x << "," << y;
    int big = FontCreate({GOTHIC, 80, 400});
    Glyph large(128);
    EXPECT_GE(FontDrawGlyph(big, "あ", large.Target(), 0, 0), 4 * advance - 4);
    int bottom = 0;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            if (large.Ink(x, y)) bottom = y;
    EXPECT_GT(bottom, 60);
    EXPECT_LT(bottom, 80);
}

// The byte 5C is drawn as U+005C: a face whose glyph for it is a backslash shows a backslash, not a yen sign.
TEST_F(FontsTest, BackslashByteRendersTheBackslash)
{
    bool listed = false;
    for (const Family& f : Families()) listed = listed || f.name == "DejaVu Sans Mono";
    if (!listed) GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    int font = FontCreate({"DejaVu Sans Mono", 40, 400});
    ASSERT_NE(font, 0);
    Glyph g(192);
    EXPECT_GT(FontDrawGlyph(font, "\x5C", g.Target(), 0, 0), 10);
    // A backslash falls from top left to bottom right; a yen sign is symmetric about its stem.
    int top = -1, bottom = -1;
    for (int y = 0; y < g.side; y++)
        for (int x = 0; x < g.side; x++)
            if (g.Ink(x, y)) {
                if (top < 0) top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0);
    auto leftmost = [&](int y) {
        for (int x = 0; x < g.side; x++)
            if (g.Ink(x, y)) return x;
        return -1;
    };
    auto rightmost = [&](int y) {
        for (int x = g.side - 1; x >= 0; x--)
            if (g.Ink(x, y)) return x;
        return -1;
    };
    EXPECT_LT(rightmost(top), leftmost(bottom));
}

TEST_F(IpaFonts, NoCharacterNoGlyphAndNoFontLeaveNoInk)
{
    int font = FontCreate({GOTHIC, 20, 400});
    ASSERT_NE(font, 0);
    for (std::string ch : {std::string("\x82"), std::string("\x82\x00", 2), std::string("\x85\x40"),
                           std::string(" "), std::string("\x01")}) {
        Glyph g(128);
        FontDrawGlyph(font, ch, g.Target(), 0, 0);
        EXPECT_EQ(g.InkCount(), 0) << "bytes of length " << ch.size();
    }
    Glyph g(128);
    EXPECT_EQ(FontDrawGlyph(font + 7, "あ", g.Target(), 0, 0), 0);
    FontDelete(font);
    EXPECT_EQ(FontDrawGlyph(font, "あ", g.Target(), 0, 0), 0);
    EXPECT_EQ(g.InkCount(), 0);
    EXPECT_EQ(FontCreate({"no such family", 20, 400}), 0);
    EXPECT_EQ(FontCreate({GOTHIC, 0, 400}), 0);
}

TEST_F(IpaFonts, BoldInksMoreAndInkIsClippedAtTheEdges)
{
    int regular = FontCreate({GOTHIC, 24, 400});
    int bold = FontCreate({GOTHIC, 24, 700});
    ASSERT_NE(regular, 0);
    ASSERT_NE(bold, 0);
    Glyph r(128), b(128);
    FontDrawGlyph(regular, "永", r.Target(), 0, 0);
    FontDrawGlyph(bold, "永", b.Target(), 0, 0);
    EXPECT_GT(b.InkCount(), r.InkCount() + 20) << "the family has no bold face: emboldened";
    Glyph cut(128);
    FontDrawGlyph(regular, "永", cut.Target(), 118, -10);
    FontDrawGlyph(regular, "永", cut.Target(), -10, 118);
    EXPECT_GT(cut.InkCount(), 0);
}

// Fonts of two sizes on one face, and the dialogs' own size on it, do not change each other.
TEST_F(IpaFonts, FontsKeepTheirOwnSizes)
{
    int small = FontCreate({GOTHIC, 16, 400});
    Glyph before(128);
    FontDrawGlyph(small, "字", before.Target(), 0, 0);
    int large = FontCreate({GOTHIC, 60, 400});
    Glyph other(128);
    FontDrawGlyph(large, "字", other.Target(), 0, 0);
    int face = JapaneseFace();
    if (face) {
        std::vector<uint8_t> coverage(100 * 40);
        FontDraw(face, 30, U8(u8"終了"), {coverage.data(), 100, 40, 100}, 0, 30);
    }
    Glyph after(128);
    FontDrawGlyph(small, "字", after.Target(), 0, 0);
    EXPECT_EQ(before.bits, after.bits);
}

// A glyph drawn on one thread while a dialog's text is drawn on another: the one lock serialises them, and
// neither changes the other's result.
using ThreadedGlyphFonts = IpaFonts;
TEST_F(ThreadedGlyphFonts, GlyphsBesideDialogText)
{
    int font = FontCreate({GOTHIC, 20, 400});
    int face = JapaneseFace();
    ASSERT_NE(font, 0);
    if (face == 0) GTEST_SKIP() << "no user-interface face";
    Glyph reference(128);
    FontDrawGlyph(font, "あ", reference.Target(), 0, 0);
    std::vector<uint8_t> dialogReference(120 * 30);
    FontDraw(face, 16, U8(u8"終了"), {dialogReference.data(), 120, 30, 120}, 0, 20);
    bool glyphsSame = true, dialogSame = true;
    std::thread glyphs([&] {
        for (int i = 0; i < 200; i++) {
            Glyph g(128);
            FontDrawGlyph(font, "あ", g.Target(), 0, 0);
            glyphsSame = glyphsSame && g.bits == reference.bits;
        }
    });
    for (int i = 0; i < 200; i++) {
        std::vector<uint8_t> c(120 * 30);
        FontDraw(face, i % 2 ? 16 : 9, U8(u8"終了"), {c.data(), 120, 30, 120}, 0, 20);
        if (i % 2) dialogSame = dialogSame && c == dialogReference;
    }
    glyphs.join();
    EXPECT_TRUE(glyphsSame);
    EXPECT_TRUE(dialogSame);
}
