// The CSV scan: bytes to elements, and the count the scan gives equals the elements handed on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource/csv_scan.h"

namespace {

// Gathers what ScanCsv hands to its sink: the context pointer carries the vector, and the sink
// returns 0 so that the scan goes on. The scan's own return value goes out through count, so a
// test can hold it against the size of the list.
std::vector<std::string> Scan(const std::string& bytes, int64_t* count)
{
    std::vector<std::string> out;
    *count = ScanCsv(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                     [](void* ctx, const char* b, size_t n) {
                         // Built from pointer and length, so the element needs no terminator and
                         // outlives the scanned bytes.
                         static_cast<std::vector<std::string>*>(ctx)->emplace_back(b, n);
                         return 0;
                     },
                     &out);
    return out;
}

// The expected lists hold this one-byte element at the end of a line even where the input has a
// bare LF. The lines ",,\n" and "\n" give none.
const std::string CR = "\r";

struct CsvCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> elements;
};

TEST(CsvScan, BytesToElements)
{
    // A field is handed on when the comma or line end after it is met, so "a,b" without a line end
    // gives just "a". A lead byte such as 0x83 takes the byte after it into its character: in
    // "a\x83,b,c\n" the first comma is content, and the elements are "a\x83,b", "c" and CR. The
    // half-width bytes 0xB1 to 0xB3 take nothing.
    const std::vector<CsvCase> cases = {
        {"two fields", "a,b\n", {"a", "b", CR}},
        {"no comma", "abc\n", {CR}},
        {"quoted comma", "a,\"b,c\"\n", {"a", "\"b,c\"", CR}},
        {"blanks", " x ,  y\n", {"x ", "y", CR}},
        {"two commas", ",,\n", {"", "", ""}},
        {"empty line", "\n", {}},
        {"CR LF is one line end", "a,b\r\nc,d\r\n", {"a", "b", CR, "c", "d", CR}},
        {"lone CR", "a,b\rc,d\r", {"a", "b", CR, "c", "d", CR}},
        {"CR CR LF", "a,b\r\r\n", {"a", "b", CR}},
        {"last line without end", "a,b", {"a"}},
        {"single quote across lines", "'a,b\nc,d',e\n", {CR, "c,d'", "e", CR}},
        {"doubled quotes", "\"a\"\"b\",c\n", {"\"a\"\"b\"", "c", CR}},
        {"quote then blank stays whole", "a,\" x\"\n", {"a", "\" x\"", CR}},
        {"tab", "\ta,\tb\n", {"a", "b", CR}},
        {"empty file", "", {}},
        {"first byte a comma", ",a\n", {"", "a", CR}},
        {"so", "\x83\x5C,x\n", {"\x83\x5C", "x", CR}},
        {"hyou", "\x95\x5C,x\n", {"\x95\x5C", "x", CR}},
        {"po", "\x83\x7C,x\n", {"\x83\x7C", "x", CR}},
        {"full-width blank is content", "\x81\x40x,y\n", {"\x81\x40x", "y", CR}},
        {"half-width katakana", "\xB1\xB2,\xB3\n", {"\xB1\xB2", "\xB3", CR}},
        {"lead byte takes a comma", "a\x83,b,c\n", {"a\x83,b", "c", CR}},
        {"lead byte takes a quote", "\x83\"x,y\n", {"\x83\"x", "y", CR}},
        {"lead byte takes a single quote", "\x83'x,y\n", {"\x83'x", "y", CR}},
        {"lead byte takes LF", "a,\x83\nb\n", {"a", "\x83\nb", CR}},
        {"lead byte at the end", "a,\x83", {"a"}},
    };
    for (const CsvCase& c : cases) {
        int64_t count = 0;
        EXPECT_EQ(Scan(c.bytes, &count), c.elements) << c.what;
        EXPECT_EQ(count, int64_t(c.elements.size())) << c.what;
    }
}

TEST(CsvScan, LeadByteAtTheVeryEndTakesNothingPast)
{
    // The scan reads a buffer holding exactly the file: ASan sees a read past its end.
    std::vector<uint8_t> bytes = {'a', ',', 'b', 0x83};
    // The comma ends "a", which makes one element; the tail 'b', 0x83 has no end and is not
    // counted. The null context is fine here because this sink does not use it.
    int64_t n = ScanCsv(bytes.data(), bytes.size(), [](void*, const char*, size_t) { return 0; }, nullptr);
    EXPECT_EQ(n, 1);
}

TEST(CsvScan, LongFieldsAreCutAtACharacterBoundary)
{
    struct LongCase {
        std::string field;
        // Bytes of the field, from its start, that the sink must get.
        size_t kept;
    };
    const std::string ascii4095(4095, 'x');
    // Cutting at 4095 bytes would keep 0x83 and lose its trail byte, so the cut moves back to 4094
    // and the whole character goes.
    const std::string across = std::string(4094, 'x') + "\x83\x5C" + "yy";  // the character spans 4094..4095
    const std::vector<LongCase> cases = {
        {ascii4095, 4095},
        {std::string(5000, 'x'), 4095},
        {across, 4094},
    };
    for (const LongCase& c : cases) {
        int64_t count = 0;
        std::vector<std::string> out = Scan(c.field + ",z\n", &count);
        // The long field, "z" and the CR. The rest of a cut field is dropped, not handed on as a
        // further element. This has to be an ASSERT, as the lines below index the list.
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0], c.field.substr(0, c.kept));
        EXPECT_EQ(out[1], "z");
        EXPECT_EQ(count, 3);
    }
}

TEST(CsvScan, ASinkThatStopsEndsTheScan)
{
    int calls = 0;
    const std::string bytes = "a,b,c\n";
    // The sink returns 1 at its second call, for "b". The scan then answers -1 instead of a count,
    // and "c" is not handed on.
    int64_t n = ScanCsv(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                        [](void* ctx, const char*, size_t) { return ++*static_cast<int*>(ctx) == 2 ? 1 : 0; }, &calls);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(calls, 2);
}

}  // namespace
