// The typed-argument formatter behind the error reports (core/error_format.h).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/error_format.h"

namespace {

template <class... A>
std::string Format(const char* format, const A&... args)
{
    const FormatArg list[] = {MakeFormatArg(args)..., MakeFormatArg("")};
    return FormatWithArgs(format, list, sizeof...(A), 1023);
}

}  // namespace

TEST(ErrorFormat, ConversionsTable)
{
    struct Case {
        std::string got, want;
    } cases[] = {
        {Format("plain"), "plain"},
        {Format("%d", 42), "42"},
        {Format("%i", -7), "-7"},
        {Format("%5d|%-5d|%05d", 42, 42, 42), "   42|42   |00042"},
        {Format("%+d % d", 5, 5), "+5  5"},
        {Format("%.3d", 7), "007"},
        {Format("%u", 4000000000u), "4000000000"},
        {Format("%x %X %#x %o", 255, 255, 255, 8), "ff FF 0xff 10"},
        {Format("%x", -1), "ffffffff"},                       // an int's unsigned view is 32 bits
        {Format("%x", int64_t(-1)), "ffffffffffffffff"},      // an int64's is 64
        {Format("%u", int16_t(-1)), "65535"},
        {Format("%hd", 70000), "4464"},                       // h narrows as printf does
        {Format("%hhu", 300), "44"},
        {Format("%ld %lld %lu", 1, 2, 3u), "1 2 3"},
        {Format("%I64d", int64_t(-9000000000)), "-9000000000"},
        {Format("%I64u", uint64_t(18446744073709551615ull)), "18446744073709551615"},
        {Format("%I64x", int64_t(0x123456789a)), "123456789a"},
        {Format("%I32d", 12), "12"},
        {Format("%d", INT64_MIN), "-9223372036854775808"},    // an int64 keeps its value under %d
        {Format("%c%c", 'o', 'k'), "ok"},
        {Format("[%s]", "name"), "[name]"},
        {Format("[%6s][%-6s][%.2s]", "ab", "ab", "abcdef"), "[    ab][ab    ][ab]"},
        {Format("%f %.2f %e %g", 1.5, 2.0, 1000.0, 0.25), "1.500000 2.00 1.000000e+03 0.25"},
        {Format("%8.3f|", 3.14159), "   3.142|"},
        {Format("%*d|%-*d|%.*f", 4, 7, 3, 7, 1, 2.25), "   7|7  |2.2"},
        {Format("%*d", -4, 7), "7   "},
        {Format("%p", 0x1234), "00001234"},
        {Format("100%%"), "100%"},
        {Format("%5%"), "%"},
        // Arguments by their own types: a text under %d prints as a text, a number under %s as a number.
        {Format("%d", "abc"), "abc"},
        {Format("%s|%s|%s", 12, 3u, 1.5), "12|3|1.5"},
        {Format("%d", 2.9), "2"},
        {Format("%f", 2), "2.000000"},
        // Printed literally: missing arguments, %n, unknown conversions, a cut conversion at the end.
        {Format("[%s]"), "[%s]"},
        {Format("%d and %s", 1), "1 and %s"},
        {Format("%*d", 5), "%*d"},
        {Format("a%nb", 5), "a%nb"},
        {Format("%y %k"), "%y %k"},
        {Format("end %"), "end %"},
        {Format("end %-5"), "end %-5"},
        {Format("%I64d"), "%I64d"},
        // A trail byte of a double-byte character is never taken for '%' or '\'.
        {Format("\x83\x25s"), "\x83\x25s"},
        {Format("%s", static_cast<const char*>(nullptr)), "(null)"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) EXPECT_EQ(cases[i].got, cases[i].want) << "row " << i;
}

TEST(ErrorFormat, AHugeWidthIsCutToTheLimit)
{
    std::string out = Format("%999999999d", 1);
    EXPECT_EQ(out.size(), 1023u);
    const FormatArg arg = MakeFormatArg(5);
    EXPECT_EQ(FormatWithArgs("%d%d%d", &arg, 1, 2), "5%");
}

TEST(ErrorFormat, CutNeverSplitsADoubleByteCharacter)
{
    struct Case {
        std::string text;
        size_t limit;
        std::string want;
    } cases[] = {
        {"abcdef", 4, "abcd"},
        {"ab\x82\xa0", 3, "ab"},             // the cut would fall inside あ
        {"ab\x82\xa0", 4, "ab\x82\xa0"},
        {"\x82\xa0\x82\xa0\x82\xa0", 5, "\x82\xa0\x82\xa0"},
        {"a\x83\x5c" "b", 3, "a\x83\x5c"},   // ソ
        {"short", 100, "short"},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        CutSjisText(s, c.limit);
        EXPECT_EQ(s, c.want) << c.text;
    }
}
