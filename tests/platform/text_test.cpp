#include "platform/text.h"

#include <gtest/gtest.h>

// This file is compiled with code page 932 as its execution character set, so UTF-8 texts are written as
// byte escapes.
TEST(Text, ConvertsBothWays)
{
    struct Case {
        std::string cp932, utf8;
    } cases[] = {
        {"abc", "abc"},
        {"\x83\x5c", "\xe3\x82\xbd"},                  // katakana so: its trail byte is a backslash
        {"\x94\x5c", "\xe8\x83\xbd"},                  // kanji nou
        {"\\", "\\"},                                  // a backslash stays a backslash
        {"\x87\x40", "\xe2\x91\xa0"},                  // circled one, a Windows extension
        {"\xb1", "\xef\xbd\xb1"},                      // half-width katakana a
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextCp932ToUtf8(c.cp932), c.utf8);
        EXPECT_EQ(TextUtf8ToCp932(c.utf8), c.cp932);
        EXPECT_TRUE(TextIsValidCp932(c.cp932));
    }
}

TEST(Text, InvalidBytesBecomeReplacementsAndTheRestSurvives)
{
    const std::string R = "\xef\xbf\xbd";
    struct Case {
        std::string cp932, utf8;
    } cases[] = {
        {"ab\x83", "ab" + R},                   // a lone lead byte left by a cut
        {"\x83", R},
        {"a\xa0z", "a" + R + "z"},              // a byte that starts nothing
        {"\x81\x20x", R + " x"},                // a lead byte followed by no valid trail
        {"\x83\x41\xff\x83\x41", "\xe3\x82\xa2" + R + "\xe3\x82\xa2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextCp932ToUtf8(c.cp932), c.utf8);
        EXPECT_FALSE(TextIsValidCp932(c.cp932));
    }
}

TEST(Text, Utf8WithoutACp932FormBecomesOneQuestionMarkPerCharacter)
{
    EXPECT_EQ(TextUtf8ToCp932("a\xf0\x9f\x98\x80z"), "a?z");    // an emoji
    EXPECT_EQ(TextUtf8ToCp932("a\xc3z"), "a?z");                // a cut sequence
    EXPECT_EQ(TextUtf8ToCp932("\xe3\x82"), "?");                // cut at the end
    EXPECT_EQ(TextUtf8ToCp932(""), "");
}
