// The case and width tables of code page 932 and the walks over a text that use them.
#include "script/text_forms.h"

#include <cstdint>

#include "common/ascii_case.h"
#include "core/sjis.h"

namespace {

// A run of double-byte codes whose counterparts are a run of the same length.
struct CodeRun {
    uint16_t first;
    uint16_t count;
    uint16_t target;
};

// Lower to upper case: full-width Latin, Greek, Cyrillic (its lower run steps over the trail byte 0x7F),
// and the small Roman numerals of both extension rows to the capitals of row 13.
constexpr CodeRun UPPER_RUNS[] = {
    {0x8281, 26, 0x8260}, {0x83BF, 24, 0x839F}, {0x8470, 15, 0x8440},
    {0x8480, 18, 0x844F}, {0xEEEF, 10, 0x8754}, {0xFA40, 10, 0x8754},
};
// Upper to lower case; both rows of capital Roman numerals to the small ones of the IBM row.
constexpr CodeRun LOWER_RUNS[] = {
    {0x8260, 26, 0x8281}, {0x839F, 24, 0x83BF}, {0x8440, 15, 0x8470},
    {0x844F, 18, 0x8480}, {0x8754, 10, 0xFA40}, {0xFA4A, 10, 0xFA40},
};

template <size_t N>
uint16_t MapCode(const CodeRun (&runs)[N], uint16_t code)
{
    for (const CodeRun& r : runs)
        if (code >= r.first && code < r.first + r.count) return uint16_t(r.target + (code - r.first));
    return code;
}

// The full-width forms of 0x20..0x7E and of 0xA1..0xDF, in byte order (compiled to Shift-JIS).
constexpr char FULL_ASCII[] =
    "　！＂＃＄％＆＇（）＊＋，－．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
    "［＼］＾＿｀ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝～";
constexpr char FULL_KANA[] =
    "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリ"
    "ルレロワン゛゜";
static_assert(sizeof FULL_ASCII == 2 * (0x7F - 0x20) + 1 && sizeof FULL_KANA == 2 * (0xE0 - 0xA1) + 1);

struct WidthTable {
    uint16_t full[256] = {};  // 0: the byte has no full-width form
};

constexpr WidthTable MakeWidthTable()
{
    WidthTable t;
    for (int b = 0x20; b < 0x7F; b++)
        t.full[b] = uint16_t(uint8_t(FULL_ASCII[2 * (b - 0x20)]) << 8 | uint8_t(FULL_ASCII[2 * (b - 0x20) + 1]));
    for (int b = 0xA1; b < 0xE0; b++)
        t.full[b] = uint16_t(uint8_t(FULL_KANA[2 * (b - 0xA1)]) << 8 | uint8_t(FULL_KANA[2 * (b - 0xA1) + 1]));
    return t;
}
constexpr WidthTable WIDTH = MakeWidthTable();

// Codes of the NEC-selected IBM row that show the same characters as the full-width ' and ".
constexpr struct {
    uint16_t code;
    char half;
} HALF_DUPLICATES[] = {{0xEEFB, '\''}, {0xEEFC, '"'}};

// The half-width byte of a double-byte code, 0 for none.
char HalfWidthOf(uint16_t code)
{
    for (int b = 0; b < 256; b++)
        if (WIDTH.full[b] == code) return char(b);
    for (const auto& d : HALF_DUPLICATES)
        if (d.code == code) return d.half;
    return 0;
}

bool DoubleByteAt(const char* p) { return IsSjisLeadByte(p[0]) && p[1] != '\0'; }

uint16_t CodeAt(const char* p) { return uint16_t(uint8_t(p[0]) << 8 | uint8_t(p[1])); }

template <size_t N>
void MapLetters(char* text, const CodeRun (&runs)[N], char (*single)(char))
{
    for (char* p = text; *p;) {
        if (DoubleByteAt(p)) {
            const uint16_t code = MapCode(runs, CodeAt(p));
            p[0] = char(code >> 8);
            p[1] = char(code & 0xFF);
            p += 2;
        } else {
            *p = single(*p);
            p++;
        }
    }
}

}  // namespace

size_t TextCharBytes(const char* text) { return DoubleByteAt(text) ? 2 : 1; }

void ToUpperAscii(char* text)
{
    for (char* p = text; *p; p += TextCharBytes(p))
        if (!DoubleByteAt(p)) *p = ToUpperAscii(*p);
}

void UpperCaseText(char* text) { MapLetters(text, UPPER_RUNS, [](char c) { return ToUpperAscii(c); }); }
void LowerCaseText(char* text) { MapLetters(text, LOWER_RUNS, [](char c) { return ToLowerAscii(c); }); }

void ToFullWidth(const char* text, std::string* out)
{
    out->clear();
    for (const char* p = text; *p;) {
        const uint16_t full = WIDTH.full[uint8_t(*p)];
        if (DoubleByteAt(p)) {
            out->append(p, 2);
            p += 2;
            continue;
        }
        if (full) {
            out->push_back(char(full >> 8));
            out->push_back(char(full & 0xFF));
        } else {
            out->push_back(*p);
        }
        p++;
    }
}

void ToHalfWidth(const char* text, std::string* out)
{
    out->clear();
    for (const char* p = text; *p;) {
        if (!DoubleByteAt(p)) {
            out->push_back(*p++);
            continue;
        }
        const char half = HalfWidthOf(CodeAt(p));
        if (half) out->push_back(half);
        else out->append(p, 2);
        p += 2;
    }
}

size_t CountTextChars(const char* text)
{
    size_t n = 0;
    for (const char* p = text; *p; p += TextCharBytes(p)) n++;
    return n;
}
