/*
 * Exercises a text buffer in its two roles, as a reader that cuts a loaded file into tokens and as
 * a writer that collects text and saves it. For reading, raw bytes go through a temporary file
 * into the buffer, which then hands out tokens until its end is met. Reading moves the position
 * and the line count, so the order of calls matters within a test. For writing, appended pieces
 * are compared with the bytes found in the saved file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/text_buffer.h"
#include "tests/installer/installer_test_support.h"

namespace {

// Every token up to the call that meets the end of the text.
std::vector<std::string> Tokens(TextBuffer& buffer, int maxLen = 1000)
{
    std::vector<std::string> tokens;
    // The nonzero fill means a token ends only where ReadToken put its zero, not at a zero that
    // was already there.
    std::vector<char> dst(size_t(maxLen) + 8, '\x7f');
    // A reader that never reports its end stops after 100 tokens and fails the comparison instead
    // of hanging.
    for (int guard = 0; guard < 100; guard++) {
        buffer.ReadToken(dst.data(), maxLen);
        tokens.emplace_back(dst.data());
        // The end is tested after the token is stored, so a token that runs into the end is kept.
        // With "a,," the first call leaves a separator behind, and the second adds an empty token.
        if (buffer.IsAtEnd()) break;
    }
    return tokens;
}

struct Loaded {
    TempFolder folder;
    TextBuffer buffer;
    explicit Loaded(std::string_view bytes)
    {
        // A constructor cannot use gtest's ASSERT macros, which return from the function, so a
        // failed load aborts.
        if (!buffer.LoadTextFile(folder.WriteRaw("text.txt", bytes).c_str())) std::abort();
    }
};

struct TokenCase {
    const char* name;
    std::string input;
    std::vector<std::string> tokens;
};

TEST(TextBufferTokens, CutsTextIntoTokens)
{
    // An at sign escapes only a quote that follows it inside quotes. Letters before an opening
    // quote join the quoted text, but the closing quote ends the token, so abc"d e"f gives "abcd
    // e" and "f". The explicit length 5 keeps the bytes after the embedded zero in the input.
    const std::vector<TokenCase> cases = {
        {"separators", "a,b;c", {"a", "b", "c"}},
        {"blanks around a word", " \t word \r\n", {"word", ""}},
        {"quoted spaces", "\"two words\" x", {"two words", "x"}},
        {"at sign before a quote", "\"say @\"hi@\"\"", {"say \"hi\""}},
        {"at sign elsewhere", "a@b \"@c\"", {"a@b", "@c"}},
        {"empty quotes", "\"\" next", {"", "next"}},
        {"letters before a quote", "abc\"d e\"f", {"abcd e", "f"}},
        {"word then line comment", "word// note\nnext", {"word", "next"}},
        {"block comment splits", "a/* x */b", {"a", "b"}},
        {"lone slash", "a/b /", {"a/b", "/"}},
        {"line break inside quotes", "\"line\r\nbreak\"", {"linebreak"}},
        {"backslash is plain", "\"data\\\" x", {"data\\", "x"}},
        {"ideographic space before the closing quote", "\"\x81\x40\" next", {"\x81\x40", "next"}},
        {"double-byte trail 0x5C inside quotes", "\"\x95\x5C\" x", {"\x95\x5C", "x"}},
        {"unclosed quote at the end", "a \"open", {"a", "open"}},
        {"unclosed block comment at the end", "a /* open", {"a", ""}},
        {"comment only", "// nothing", {""}},
        {"zero byte ends the text", std::string("ab\0cd", 5), {"ab"}},
        {"trailing separators", "a,,", {"a", ""}},
    };
    for (const TokenCase& c : cases) {
        Loaded loaded(c.input);
        EXPECT_EQ(Tokens(loaded.buffer), c.tokens) << c.name;
    }
}

TEST(TextBufferTokens, CountsLinesOutsideQuotesOnly)
{
    Loaded loaded("a\nb // c\n/* \n\n */ d \"e\nf\" g");
    char token[1000];
    EXPECT_STREQ(loaded.buffer.ReadToken(token, 1000), "a");
    // Reading "a" also consumes the line break after it, so the count is already 2.
    EXPECT_EQ(loaded.buffer.line, 2);
    EXPECT_STREQ(loaded.buffer.ReadToken(token, 1000), "b");
    EXPECT_STREQ(loaded.buffer.ReadToken(token, 1000), "d");
    // The break after the line comment makes 3, and the two inside the block comment make 5. The
    // break between e and f is quoted, so the count stays at 5 to the end.
    EXPECT_EQ(loaded.buffer.line, 5);
    EXPECT_STREQ(loaded.buffer.ReadToken(token, 1000), "ef");
    EXPECT_STREQ(loaded.buffer.ReadToken(token, 1000), "g");
    EXPECT_EQ(loaded.buffer.line, 5);
}

TEST(TextBufferTokens, RepeatedCallsAtTheEndGiveEmptyTokens)
{
    Loaded loaded("last");
    char token[1000];
    EXPECT_STREQ(loaded.buffer.ReadToken(token, 1000), "last");
    for (int i = 0; i < 3; i++) {
        // `token` still holds "last" from the first call, so a call that left it untouched and
        // returned it would fail here.
        EXPECT_STREQ(loaded.buffer.NextToken(token, 1000), "");
        EXPECT_EQ(loaded.buffer.IsAtEnd(), 1);
    }
}

TEST(TextBufferTokens, LongTokensAreCutAtTheLimit)
{
    {
        Loaded loaded(std::string(1200, 'x'));
        // The limit includes the ending zero: 999 characters fit, and the other 201 come out as
        // the next token.
        EXPECT_EQ(Tokens(loaded.buffer), (std::vector<std::string>{std::string(999, 'x'), std::string(201, 'x')}));
    }
    {
        // A quoted text is cut and the rest of it dropped, up to its closing quote: an at sign before a
        // quote and line breaks in the dropped part count as inside the text.
        Loaded loaded("\"" + std::string(1200, 'y') + "@\" #WIDE\n\" next");
        EXPECT_EQ(Tokens(loaded.buffer), (std::vector<std::string>{std::string(999, 'y'), "next"}));
        EXPECT_EQ(loaded.buffer.line, 1);
    }
    {
        Loaded loaded(std::string(300, 'z') + " \"" + std::string(300, 'q') + "\" w");
        // At limit 260 the plain word continues, 259 + 41 = 300, while the quoted one loses its
        // last 41 characters.
        EXPECT_EQ(Tokens(loaded.buffer, 260),
                  (std::vector<std::string>{std::string(259, 'z'), std::string(41, 'z'), std::string(259, 'q'), "w"}));
    }
    {
        // A cut between the two bytes of a character leaves the lead byte alone at the end.
        Loaded loaded(std::string(998, 'x') + "\x81\x40");
        // The lead byte is the 999th character and fills the token. Its trail byte 0x40 then
        // starts the next token as an ordinary character.
        std::vector<std::string> tokens = Tokens(loaded.buffer);
        ASSERT_EQ(tokens.size(), 2u);
        EXPECT_EQ(tokens[0], std::string(998, 'x') + "\x81");
        EXPECT_EQ(tokens[1], "\x40");
    }
}

TEST(TextBufferFiles, LoadFailsForAMissingFile)
{
    TempFolder folder;
    TextBuffer buffer;
    EXPECT_EQ(buffer.LoadTextFile((folder.path + "missing.txt").c_str()), 0);
    EXPECT_EQ(buffer.owns, 0);
    EXPECT_EQ(buffer.LoadTextFile(nullptr), 0);
    char token[16];
    // After failed loads the buffer must still be readable, as an empty text already at its end.
    EXPECT_STREQ(buffer.ReadToken(token, 16), "");
    EXPECT_EQ(buffer.IsAtEnd(), 1);
}

TEST(TextBufferFiles, LoadedTextIsFollowedByAZeroByte)
{
    Loaded loaded("abc");
    EXPECT_EQ(loaded.buffer.size, 3);
    EXPECT_EQ(loaded.buffer.data[3], '\0');
    EXPECT_EQ(loaded.buffer.owns, 1);
    EXPECT_EQ(loaded.buffer.AllocTextBuffer(10), 0);  // refused while it owns data
    EXPECT_EQ(loaded.buffer.size, 3);
}

TEST(TextBufferFiles, AppendGrowsPastTheFirstAllocationAndSaves)
{
    TempFolder folder;
    TextBuffer buffer;
    ASSERT_EQ(buffer.AllocTextBuffer(16), 1);
    std::string expected;
    for (int i = 0; i < 400; i++) {
        // Pieces are 11 to 13 bytes long, 5090 in all. Their double-byte character ends in 0x5C,
        // the backslash code, and must reach the file unchanged, as must the CR LF pair.
        std::string piece = "line " + std::to_string(i) + " \x83\x5C\r\n";
        ASSERT_EQ(buffer.AppendText(piece.c_str()), 1);
        expected += piece;
    }
    ASSERT_GT(expected.size(), 4096u);
    std::string path = folder.path + "record.txt";
    ASSERT_EQ(buffer.SaveTextFile(path.c_str()), 1);
    EXPECT_EQ(folder.Read("record.txt"), expected);
}

TEST(TextBufferFiles, SaveWritesOnlyWhatWasAppended)
{
    TempFolder folder;
    TextBuffer buffer;
    ASSERT_EQ(buffer.AllocTextBuffer(100), 1);
    buffer.AppendText("abc");
    // The file gets the 3 bytes appended, not the 100 allocated.
    ASSERT_EQ(buffer.SaveTextFile((folder.path + "short.txt").c_str()), 1);
    EXPECT_EQ(folder.Read("short.txt"), "abc");
    EXPECT_EQ(buffer.SaveTextFile((folder.path + "no/such/folder.txt").c_str()), 0);
}

TEST(TextBufferFiles, AppendWithoutAllocationMakesAWriteBuffer)
{
    TextBuffer buffer;
    ASSERT_EQ(buffer.AppendText("hello "), 1);
    ASSERT_EQ(buffer.AppendText("world"), 1);
    // `pos` marks the end of the written text, so the string is built from it rather than from an
    // ending zero.
    EXPECT_EQ(std::string(buffer.data, size_t(buffer.pos)), "hello world");
    buffer.ResetTextBuffer();
    EXPECT_EQ(buffer.owns, 0);
    char token[16];
    EXPECT_STREQ(buffer.ReadToken(token, 16), "");
}

}  // namespace
