// Quoted Japanese texts are written in UTF-8 and must reach run time as their code page 932 bytes.
#include <gtest/gtest.h>

#include <string>

TEST(Charset, QuotedJapaneseTextsCompileToCp932Bytes)
{
    struct Case {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"エラー", "\x83\x47\x83\x89\x81\x5b"},
        {"ソ", "\x83\x5c"},
        {"能", "\x94\x5c"},
        {"■", "\x81\xa1"},
        {"ORVANE", "ORVANE"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.bytes);
}
