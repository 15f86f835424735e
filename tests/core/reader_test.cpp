/*
 * Checks the bounded little-endian reads and peeks over a byte buffer, where 0 means success and
 * -1 refusal, and the table of Shift-JIS lead bytes.
 */
#include "core/reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/sjis.h"

TEST(ByteReader, ReadsLittleEndianValuesInOrder)
{
    // The widths 1, 2, 4, 4 and 8 add up to these 19 bytes, so nothing may be left after the last
    // read.
    const uint8_t bytes[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xff, 0xff, 0xff, 0xff,
                             1, 2, 3, 4, 5, 6, 7, 8};
    ByteReader r = MakeReader(bytes, sizeof bytes);
    uint8_t u8;
    uint16_t u16;
    uint32_t u32;
    int32_t i32;
    uint64_t u64;
    ASSERT_EQ(ReadU8(r, &u8), 0);
    ASSERT_EQ(ReadU16(r, &u16), 0);
    ASSERT_EQ(ReadU32(r, &u32), 0);
    ASSERT_EQ(ReadI32(r, &i32), 0);
    ASSERT_EQ(ReadU64(r, &u64), 0);
    EXPECT_EQ(u8, 1);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(i32, -1);
    EXPECT_EQ(u64, 0x0807060504030201ull);
    EXPECT_FALSE(ReaderHas(r, 1));
}

TEST(ByteReader, ARefusedReadLeavesTheReaderFailed)
{
    const uint8_t bytes[] = {1, 2, 3};
    ByteReader r = MakeReader(bytes, sizeof bytes);
    // Three bytes are one short of a 32-bit value; the 99 shows that a refused read leaves its
    // output alone.
    uint32_t v = 99;
    EXPECT_EQ(ReadU32(r, &v), -1);
    EXPECT_EQ(v, 99u);
    EXPECT_TRUE(r.failed);
    uint8_t b;
    EXPECT_EQ(ReadU8(r, &b), -1) << "a failed reader stays failed";
}

TEST(ByteReader, LengthsNearTheEndAndHugeCountsAreRefused)
{
    // A start past the end refuses even an empty skip. From 8, adding SIZE_MAX wraps to 7 and
    // SIZE_MAX - 7 wraps to 0, so a bounds check on the plain sum would accept both.
    std::vector<uint8_t> bytes(16);
    struct Case {
        size_t start, skip;
        int expect;
    } cases[] = {
        {0, 16, 0}, {0, 17, -1}, {15, 1, 0}, {16, 0, 0}, {17, 0, -1}, {8, SIZE_MAX, -1}, {8, SIZE_MAX - 7, -1},
    };
    for (const Case& c : cases) {
        ByteReader r = MakeReader(bytes.data(), bytes.size(), c.start);
        EXPECT_EQ(SkipBytes(r, c.skip), c.expect) << c.start << " + " << c.skip;
    }
}

TEST(ByteReader, CStringNeedsItsNulInsideTheBuffer)
{
    const uint8_t bytes[] = {'a', 'b', 0, 'c', 'd'};
    ByteReader r = MakeReader(bytes, sizeof bytes);
    std::string_view s;
    ASSERT_EQ(ReadCString(r, &s), 0);
    EXPECT_EQ(s, "ab");
    // This also shows that the first read consumed its NUL, as otherwise an empty text would be
    // read here.
    EXPECT_EQ(ReadCString(r, &s), -1) << "the last text has no NUL";
}

TEST(ByteReader, PeekChecksOffsetAndWidth)
{
    const uint8_t bytes[] = {1, 0, 0, 0, 2};
    uint32_t v;
    uint16_t w;
    EXPECT_EQ(PeekU32(bytes, 5, 0, &v), 0);
    EXPECT_EQ(v, 1u);
    // Offset 2 needs bytes 2 to 5, one too many; the two bytes at offset 3 just fit.
    EXPECT_EQ(PeekU32(bytes, 5, 2, &v), -1);
    EXPECT_EQ(PeekU32(bytes, 5, SIZE_MAX, &v), -1);
    EXPECT_EQ(PeekU16(bytes, 5, 3, &w), 0);
    EXPECT_EQ(w, 0x0200);
}

TEST(SjisLeadByte, MarksExactlyTheTwoLeadRanges)
{
    for (int c = 0; c < 256; c++) {
        // 0xa0 to 0xdf lie between the ranges because they are not lead bytes in Shift-JIS.
        bool lead = (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
        EXPECT_EQ(g_sjisLeadByte[size_t(c)], lead ? 1 : 0) << std::hex << c;
    }
}
