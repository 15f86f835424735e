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

// The full-width forms of 0x20..0x7E and of 0xA1..0xDF, in byte order: their Shift-JIS codes, written
// as escapes so that every compiler makes the same table whatever its execution character set.
constexpr char FULL_ASCII[] =
    "\x81\x40\x81\x49\xFA\x57\x81\x94\x81\x90\x81\x93\x81\x95\xFA\x56\x81\x69\x81\x6A\x81\x96\x81\x7B"  // 　！＂＃＄％＆＇（）＊＋
    "\x81\x43\x81\x7C\x81\x44\x81\x5E\x82\x4F\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54\x82\x55\x82\x56"  // ，－．／０１２３４５６７
    "\x82\x57\x82\x58\x81\x46\x81\x47\x81\x83\x81\x81\x81\x84\x81\x48\x81\x97\x82\x60\x82\x61\x82\x62"  // ８９：；＜＝＞？＠ＡＢＣ
    "\x82\x63\x82\x64\x82\x65\x82\x66\x82\x67\x82\x68\x82\x69\x82\x6A\x82\x6B\x82\x6C\x82\x6D\x82\x6E"  // ＤＥＦＧＨＩＪＫＬＭＮＯ
    "\x82\x6F\x82\x70\x82\x71\x82\x72\x82\x73\x82\x74\x82\x75\x82\x76\x82\x77\x82\x78\x82\x79\x81\x6D"  // ＰＱＲＳＴＵＶＷＸＹＺ［
    "\x81\x5F\x81\x6E\x81\x4F\x81\x51\x81\x4D\x82\x81\x82\x82\x82\x83\x82\x84\x82\x85\x82\x86\x82\x87"  // ＼］＾＿｀ａｂｃｄｅｆｇ
    "\x82\x88\x82\x89\x82\x8A\x82\x8B\x82\x8C\x82\x8D\x82\x8E\x82\x8F\x82\x90\x82\x91\x82\x92\x82\x93"  // ｈｉｊｋｌｍｎｏｐｑｒｓ
    "\x82\x94\x82\x95\x82\x96\x82\x97\x82\x98\x82\x99\x82\x9A\x81\x6F\x81\x62\x81\x70\x81\x60";  // ｔｕｖｗｘｙｚ｛｜｝～
constexpr char FULL_KANA[] =
    "\x81\x42\x81\x75\x81\x76\x81\x41\x81\x45\x83\x92\x83\x40\x83\x42\x83\x44\x83\x46\x83\x48\x83\x83"  // 。「」、・ヲァィゥェォャ
    "\x83\x85\x83\x87\x83\x62\x81\x5B\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49\x83\x4A\x83\x4C\x83\x4E"  // ュョッーアイウエオカキク
    "\x83\x50\x83\x52\x83\x54\x83\x56\x83\x58\x83\x5A\x83\x5C\x83\x5E\x83\x60\x83\x63\x83\x65\x83\x67"  // ケコサシスセソタチツテト
    "\x83\x69\x83\x6A\x83\x6B\x83\x6C\x83\x6D\x83\x6E\x83\x71\x83\x74\x83\x77\x83\x7A\x83\x7D\x83\x7E"  // ナニヌネノハヒフヘホマミ
    "\x83\x80\x83\x81\x83\x82\x83\x84\x83\x86\x83\x88\x83\x89\x83\x8A\x83\x8B\x83\x8C\x83\x8D\x83\x8F"  // ムメモヤユヨラリルレロワ
    "\x83\x93\x81\x4A\x81\x4B";  // ン゛゜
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
