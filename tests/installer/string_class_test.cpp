/*
 * Checks the installer's Shift-JIS string class and the text helpers beside it: reading numbers,
 * telling the bytes of characters apart, and copying within a fixed size. Bytes are written as
 * escapes where the split of a character matters. The recurring case is 95 5C, whose second byte
 * equals a backslash, so code looking at single bytes would take it for a path separator.
 */
#include <gtest/gtest.h>

#include <climits>

#include "installer/sjis_text.h"
#include "installer/string_class.h"

namespace {

TEST(StringClassNumbers, IntegerTestAndConversion)
{
    // The two answers are independent: "12a" is no integer yet converts to 12, and a lone "-" is
    // one with the value 0. Values outside int are clamped, so 2147483648 gives INT_MAX.
    struct Case {
        const char* text;
        bool integer;
        int value;
    } cases[] = {
        {"-12", true, -12},        {"-", true, 0},         {"12a", false, 12},
        {"+3", false, 3},          {"", false, 0},         {"007", true, 7},
        {" 42", false, 42},        {"2147483647", true, INT_MAX},
        {"2147483648", true, INT_MAX}, {"-2147483648", true, INT_MIN},
        {"-99999999999", true, INT_MIN}, {"99999999999999999999999", true, INT_MAX},
        {"1-2", false, 1},         {"\x82\x4F", false, 0},
    };
    for (const Case& c : cases) {
        StringClass s(c.text);
        EXPECT_EQ(s.IsInteger(), c.integer) << c.text;
        EXPECT_EQ(s.ToInt(), c.value) << c.text;
    }
}

TEST(StringClassText, CharacterKindsAndCounts)
{
    // "a", the double-byte character 95 5C, and a lone lead byte left by a cut.
    StringClass s("a\x95\x5C\x81");
    EXPECT_EQ(s.length, 4);
    EXPECT_EQ(s.count, 3);
    // 1 is a single byte, 2 and 3 are the halves of a double-byte character, and 0 is the
    // terminator at index 4. The lone lead byte counts as single; positions outside give 255.
    const int kinds[] = {1, 2, 3, 1, 0};
    for (int i = 0; i <= 4; i++) EXPECT_EQ(s.CharKindAt(i), kinds[i]) << i;
    EXPECT_EQ(s.CharKindAt(5), 255);
    EXPECT_EQ(s.CharKindAt(-1), 255);
}

TEST(StringClassText, EmptyNullAssignClearAndReserve)
{
    StringClass empty;
    ASSERT_NE(empty.data, nullptr);
    EXPECT_STREQ(empty.data, "");
    StringClass fromNull(nullptr);
    EXPECT_EQ(fromNull.length, 0);
    EXPECT_FALSE(fromNull.IsInteger());

    StringClass s("12");
    s.Assign("\x88\x9F\x88\xA0x");
    EXPECT_EQ(s.length, 5);
    EXPECT_EQ(s.count, 3);
    ASSERT_EQ(s.Reserve(100), 1);
    EXPECT_STREQ(s.data, "\x88\x9F\x88\xA0x");
    s.Clear();
    EXPECT_STREQ(s.data, "");
    EXPECT_EQ(s.count, 0);
}

TEST(InstallerLeadBytes, TableMatchesTheCompiledTexts)
{
    for (int b = 0; b < 256; b++) {
        bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(IsSjisLeadByte(static_cast<unsigned char>(b)), lead) << b;
    }
    // Texts in the source are compiled to Shift-JIS: "表" is 95 5C and the ideographic space 81 40.
    EXPECT_STREQ("表", "\x95\x5C");
    EXPECT_STREQ("　", "\x81\x40");
    EXPECT_TRUE(EndsWithChar("a\\", '\\'));
    EXPECT_FALSE(EndsWithChar("ゲーム表", '\\'));
    EXPECT_FALSE(EndsWithChar("", '\\'));
}

TEST(InstallerLeadBytes, BoundedCopiesNeverOverrun)
{
    // The size includes the terminator, so four characters fit, and after "ab" the append has room
    // for "cd" only.
    char small[5];
    CopyTextBounded(small, sizeof small, "abcdefgh");
    EXPECT_STREQ(small, "abcd");
    CopyTextBounded(small, sizeof small, "ab");
    AppendTextBounded(small, sizeof small, "cdef");
    EXPECT_STREQ(small, "abcd");
    CopyTextBounded(small, sizeof small, nullptr);
    EXPECT_STREQ(small, "");
    EXPECT_TRUE(EqualsNoCase("#endPage", "#ENDPAGE"));
    EXPECT_FALSE(EqualsNoCase("#END", "#ENDPAGE"));
}

}  // namespace
