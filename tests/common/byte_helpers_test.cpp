// The header-only byte helpers of common/: little-endian loads, ASCII case folding and the Shift-JIS
// lead-byte rule, at the values where a wrong shift, a sign extension or an off-by-one range shows.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/ascii_case.h"
#include "common/le_load.h"
#include "common/sjis_lead.h"

namespace {

// Checks the byte helpers by tables of input and expected output, with rows placed at the edges of
// the ranges and at bytes of 0x80 and above. One LoadCase gives the same eight bytes as seen by
// the four loaders, which read as many leading bytes as their width needs. The tests share no
// state and can run in any order.
struct LoadCase {
    uint8_t bytes[8];
    uint16_t u16;
    uint32_t u32;
    int32_t i32;
    uint64_t u64;
};

TEST(LeLoad, ReadsLeastSignificantByteFirstWithoutSignExtension)
{
    const LoadCase cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0},
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, 0x0201, 0x04030201u, 0x04030201, 0x0807060504030201ull},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFF, 0xFFFFFFFFu, -1, 0xFFFFFFFFFFFFFFFFull},
        {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x0080, 0x00000080u, 0x80, 0x80ull},
        {{0x00, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80}, 0x8000, 0x80008000u, int32_t(0x80008000u),
         0x8000000080008000ull},
        {{0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A}, 0x5678, 0x12345678u, 0x12345678, 0x9ABCDEF012345678ull},
    };
    for (const LoadCase& c : cases) {
        // Names the failing row by its 64-bit value in hex.
        SCOPED_TRACE(testing::Message() << std::hex << c.u64);
        EXPECT_EQ(LoadU16Le(c.bytes), c.u16);
        EXPECT_EQ(LoadU32Le(c.bytes), c.u32);
        EXPECT_EQ(LoadI32Le(c.bytes), c.i32);
        EXPECT_EQ(LoadU64Le(c.bytes), c.u64);
    }
}

TEST(LeLoad, ReadsAtTheGivenPointerOnly)
{
    const uint8_t bytes[] = {0xAA, 0x34, 0x12, 0xBB};
    // Takes 0x34 as the low byte and 0x12 as the high one; starting a byte early would give
    // 0x34AA, a byte late 0xBB12.
    EXPECT_EQ(LoadU16Le(bytes + 1), 0x1234);
}

TEST(AsciiCase, FoldsOnlyTheLettersBothWays)
{
    struct Case {
        char in, lower, upper;
    };
    // The at sign, brackets and backtick sit just outside the letter ranges. Bytes from 0x80 up
    // must stay unchanged, since they can be halves of a Shift-JIS character.
    const Case cases[] = {
        {'A', 'a', 'A'},   {'Z', 'z', 'Z'},   {'a', 'a', 'A'},   {'z', 'z', 'Z'},   {'M', 'm', 'M'},
        {'@', '@', '@'},   {'[', '[', '['},   {'`', '`', '`'},   {'{', '{', '{'},   {'0', '0', '0'},
        {'\\', '\\', '\\'}, {'\0', '\0', '\0'}, {char(0xC1), char(0xC1), char(0xC1)},
        {char(0xE1), char(0xE1), char(0xE1)}, {char(0x81), char(0x81), char(0x81)},
    };
    for (const Case& c : cases) {
        // The cast through uint8_t keeps high bytes from printing as negative numbers.
        EXPECT_EQ(ToLowerAscii(c.in), c.lower) << int(uint8_t(c.in));
        EXPECT_EQ(ToUpperAscii(c.in), c.upper) << int(uint8_t(c.in));
    }
}

TEST(SjisLead, TheTwoLeadRangesAndTheirNeighbours)
{
    struct Case {
        uint8_t b;
        bool lead;
    };
    // Leads are 0x81 to 0x9F and 0xE0 to 0xFC; the bytes from 0xA0 to 0xDF between them stand
    // alone.
    const Case cases[] = {
        {0x00, false}, {0x5C, false}, {0x7F, false}, {0x80, false}, {0x81, true}, {0x9F, true},
        {0xA0, false}, {0xC1, false}, {0xDF, false}, {0xE0, true},  {0xFC, true}, {0xFD, false},
        {0xFF, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSjisLead(c.b), c.lead) << std::hex << int(c.b);
}

}  // namespace
