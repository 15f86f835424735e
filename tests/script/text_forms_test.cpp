// The case and width forms of the edit command over every byte and every double-byte code, against
// references made from Unicode: the platform's CP932 conversion, glibc's case mapping under C.UTF-8, and
// the full-width forms of U+FF01.. and the JIS X 0201 katakana written here.
#include <locale.h>
#include <wctype.h>

#include "platform/text.h"
#include "tests/script/var_commands_fixture.h"

namespace {

std::string Utf8Of(uint32_t u)
{
    std::string s;
    if (u < 0x80) {
        s.push_back(char(u));
    } else if (u < 0x800) {
        s.push_back(char(0xC0 | (u >> 6)));
        s.push_back(char(0x80 | (u & 0x3F)));
    } else {
        s.push_back(char(0xE0 | (u >> 12)));
        s.push_back(char(0x80 | ((u >> 6) & 0x3F)));
        s.push_back(char(0x80 | (u & 0x3F)));
    }
    return s;
}

// The CP932 code of a character, "" when it has none.
std::string Cp932Of(uint32_t u)
{
    const std::string bytes = TextUtf8ToCp932(Utf8Of(u));
    return bytes == "?" && u != '?' ? "" : bytes;
}

// The half-width katakana and signs 0xA1..0xDF (U+FF61..U+FF9F) and their full-width forms, in order.
const char32_t FULL_KANA[] = U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
                              U"マミムメモヤユヨラリルレロワン゛゜";

uint32_t FullWidthOf(uint8_t b)
{
    if (b == 0x20) return 0x3000;
    if (b > 0x20 && b < 0x7F) return 0xFF01 + (b - 0x21);
    if (b >= 0xA1 && b <= 0xDF) return FULL_KANA[b - 0xA1];
    return 0;
}

std::vector<std::string> DoubleByteCodes()
{
    std::vector<std::string> codes;
    for (int lead = 0x81; lead <= 0xFC; lead++) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; trail++) codes.push_back({char(lead), char(trail)});
    }
    return codes;
}

using TextFormsTest = VarCommandsTest;

TEST_F(TextFormsTest, ReferenceTableHoldsItsSixtyThreeForms)
{
    EXPECT_EQ(sizeof FULL_KANA / sizeof FULL_KANA[0], size_t(0xE0 - 0xA1 + 1));
    EXPECT_EQ(TextCp932CharCodepoint("\xB6"), 0xFF76u) << "0xB6 is the half-width ka";
}

// 11 on every single byte: its full-width form where CP932 has it, else the byte itself.
TEST_F(TextFormsTest, EveryByteToFullWidth)
{
    for (int b = 1; b < 256; b++) {
        const std::string text(1, char(b));
        const uint32_t full = FullWidthOf(uint8_t(b));
        const std::string want = full ? Cp932Of(full) : text;
        ASSERT_EQ(want.size(), full ? 2u : 1u) << b;
        SetVarElementString(TEXT, 0, text.c_str());
        ASSERT_EQ(Edit({Var(0, TEXT), Var(1, DEST), Int(11, 1)}), 0);
        EXPECT_EQ(Text(DEST), want) << "byte " << b;
    }
    EXPECT_EQ(Cp932Of(FullWidthOf('"')), "\xFA\x57");
    EXPECT_EQ(Cp932Of(FullWidthOf(0xDE)), "\x81\x4A");
}

// 12 on every double-byte code: the half-width byte of every code that shows one of those forms.
TEST_F(TextFormsTest, EveryDoubleByteCodeToHalfWidth)
{
    int changed = 0;
    for (const std::string& code : DoubleByteCodes()) {
        const uint32_t u = TextCp932CharCodepoint(code);
        std::string want = code;
        for (int b = 0x20; b < 256 && u; b++)
            if (FullWidthOf(uint8_t(b)) == u) want = std::string(1, char(b));
        changed += want != code;
        SetVarElementString(TEXT, 0, code.c_str());
        ASSERT_EQ(Edit({Var(0, TEXT), Var(1, DEST), Int(12, 1)}), 0);
        EXPECT_EQ(Text(DEST), want) << std::hex << (uint8_t(code[0]) << 8 | uint8_t(code[1]));
    }
    EXPECT_EQ(changed, 95 + 63 + 2) << "the IBM row repeats the full-width ' and \"";
}

// 8 and 10 on every double-byte code: glibc's simple case mapping where CP932 holds the result.
TEST_F(TextFormsTest, EveryDoubleByteCodeChangesCaseAsUnicode)
{
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    ASSERT_NE(utf8, locale_t(0));
    for (int op : {8, 10}) {
        for (const std::string& code : DoubleByteCodes()) {
            const uint32_t u = TextCp932CharCodepoint(code);
            std::string want = code;
            if (u) {
                const uint32_t mapped = op == 8 ? towupper_l(u, utf8) : towlower_l(u, utf8);
                const std::string bytes = mapped != u ? Cp932Of(mapped) : "";
                if (bytes.size() == 2) want = bytes;
            }
            SetVarElementString(TEXT, 0, code.c_str());
            ASSERT_EQ(Edit({Var(0, TEXT), Var(1, DEST), Int(uint8_t(op), 1)}), 0);
            EXPECT_EQ(Text(DEST), want) << "operation " << op << " code " << std::hex
                                         << (uint8_t(code[0]) << 8 | uint8_t(code[1]));
        }
    }
    freelocale(utf8);
    // The Angstrom sign has no CP932 lower case; the Roman numerals take the codes CP932 gives.
    SetVarElementString(TEXT, 0, "\x81\xF0\xEE\xEF\xFA\x4A");
    EXPECT_EQ(Edit({Var(0, TEXT), Var(1, DEST), Int(10, 1)}), 0);
    EXPECT_EQ(Text(DEST), "\x81\xF0\xEE\xEF\xFA\x40");
    EXPECT_EQ(Edit({Var(0, TEXT), Var(1, DEST), Int(8, 1)}), 0);
    EXPECT_EQ(Text(DEST), "\x81\xF0\x87\x54\xFA\x4A");
}

// Single bytes: only the ASCII letters change case, in all four operations; 0x80..0xFF never.
TEST_F(TextFormsTest, SingleBytesChangeOnlyAsciiLetters)
{
    for (int op : {7, 8, 9, 10}) {
        for (int b = 1; b < 256; b++) {
            char want = char(b);
            if ((op == 7 || op == 8) && b >= 'a' && b <= 'z') want = char(b - 32);
            if ((op == 9 || op == 10) && b >= 'A' && b <= 'Z') want = char(b + 32);
            const std::string text(1, char(b));
            SetVarElementString(TEXT, 0, text.c_str());
            ASSERT_EQ(Edit({Var(0, TEXT), Var(1, DEST), Int(uint8_t(op), 1)}), 0);
            EXPECT_EQ(Text(DEST), std::string(1, want)) << "operation " << op << " byte " << b;
        }
    }
    // 7 and 9 keep double-byte characters whose trail byte is a letter: ヂ 83 61, ア 83 41.
    SetVarElementString(TEXT, 0, "\x83\x61\x83\x41");
    for (int op : {7, 9}) {
        EXPECT_EQ(Edit({Var(0, TEXT), Var(1, DEST), Int(uint8_t(op), 1)}), 0);
        EXPECT_EQ(Text(DEST), "\x83\x61\x83\x41");
    }
    ExpectNoReport();
}

}  // namespace
