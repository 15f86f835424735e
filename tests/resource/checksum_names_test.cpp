// CRC-32 against zlib, the lower-casing of Shift-JIS paths, suffix tests, and the fixed scrambling tables.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "resource/checksum.h"
#include "resource/names.h"
#include "resource/pack_format.h"
#include "resource/pack_index.h"

TEST(Crc32, MatchesZlibOnEveryLengthAndAlignment)
{
    std::mt19937 rng(12345);
    std::vector<uint8_t> buffer(4099 + 8);
    for (uint8_t& b : buffer) b = uint8_t(rng());
    for (size_t offset = 0; offset < 8; offset++)
        for (size_t length = 0; length <= 4099; length++) {
            uint32_t expected = uint32_t(crc32(0, buffer.data() + offset, uInt(length)));
            ASSERT_EQ(ComputeCrc32(buffer.data() + offset, length), expected) << "offset " << offset << " length " << length;
        }
}

TEST(Crc32, KnownValue)
{
    EXPECT_EQ(ComputeCrc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(ComputeCrc32("", 0), 0u);
}

TEST(LowerCaseAscii, FoldsLettersAndLeavesDoubleByteCharacters)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"OVBIN\\OvT00001.OBN", "ovbin\\ovt00001.obn"},
        {"abc-XYZ_09@[`{", "abc-xyz_09@[`{"},
        // A trail byte in 'A'..'Z' (0x83 0x41, 0x83 0x5A) stays as it is; the letters after it fold.
        {"\x83\x41\x83\x5A" "AB", "\x83\x41\x83\x5A" "ab"},
        // "\x83\x5C" holds a trail byte 0x5C; the next letter still folds.
        {"\x83\x5CX", "\x83\x5Cx"},
        // A lead byte right before the terminator is left alone and nothing past the NUL is touched.
        {"A\x83", "a\x83"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::vector<char> text(c.in, c.in + std::strlen(c.in) + 1);
        text.push_back('Q');  // a byte past the terminator that must stay upper-case
        LowerCaseAscii(text.data());
        EXPECT_STREQ(text.data(), c.out) << c.in;
        EXPECT_EQ(text.back(), 'Q');
    }
}

TEST(HasSuffixNoCase, Table)
{
    struct Case {
        const char* text;
        const char* suffix;
        bool result;
    } cases[] = {
        {"bg\\title.PNG", ".png", true}, {"a.opf", ".OPF", true}, {".png", ".png", true},
        {"png", ".png", false},          {"title.pngx", ".png", false}, {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(HasSuffixNoCase(c.text, c.suffix), c.result) << c.text << " " << c.suffix;
}

TEST(UnscrambleTables, MapIsAPermutationAndEveryLengthEncodes)
{
    InitUnscrambleTables();
    std::set<int> seen(g_packNameLengthMap, g_packNameLengthMap + 256);
    EXPECT_EQ(seen.size(), 256u);
    for (int length = 1; length < 256; length++) {
        uint8_t b = EncodePackNameLength(uint8_t(length));
        EXPECT_EQ(g_packNameLengthMap[255 - b], length);
    }
    // The map is not the identity, so a packer that forgets it writes names the engine cannot read.
    int moved = 0;
    for (int i = 0; i < 256; i++) moved += g_packNameLengthMap[i] != i;
    EXPECT_GT(moved, 0);
}

TEST(UnscrambleTables, ScriptKeyIsTheCrcOfTheKeyTextHighByteFirst)
{
    InitUnscrambleTables();
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(SCRIPT_KEY_TEXT), 6));
    const uint8_t expected[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    EXPECT_EQ(std::memcmp(g_scriptUnscrambleKey, expected, 4), 0);
}
