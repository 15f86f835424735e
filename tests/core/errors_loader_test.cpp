// The error-text table of ovbin\ove.obn: LoadErrorTexts and LookupErrorText.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "tests/support/error_text_writer.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "resource/error_text_file.h"

namespace {

// Writes small error-text files into a game folder, loads them and looks codes up again. The tests
// build an ErrorTextFile, change its count or its bytes, and call LoadErrorTexts before they
// compare g_errorTextCount and the texts found. Lookup also knows built-in texts, which need no
// file and win over the loaded ones. The headless platform shows whether loading raised a dialog
// or asked the program to quit.
struct ErrorTextLoaderTest : ::testing::Test {
    HeadlessPlatform platform;
    GameFolder folder;
};

// The std::string makes EXPECT_EQ compare contents and not pointers.
std::string Text(int32_t code) { return LookupErrorText(code); }

// Codes run upwards from 500000, so record n is found under 500000 + n with the text "text n".
ErrorTextFile Numbered(int count)
{
    ErrorTextFile file;
    for (int n = 0; n < count; n++) file.records.push_back({500000 + n, "text " + std::to_string(n)});
    return file;
}

}  // namespace

// The count loaded is the smallest of the declared N, the complete records in the file and the 256
// slots. A last text without its NUL is not complete, so three records give two.
TEST_F(ErrorTextLoaderTest, RecordsTable)
{
    struct Row {
        const char* name;
        ErrorTextFile file;
        int count;        // g_errorTextCount after loading
        int lastFound;    // the last record number whose text is found
    };
    ErrorTextFile counted = Numbered(3);
    counted.count = 10;  // N beyond the records
    ErrorTextFile fewer = Numbered(5);
    // The other three records are in the file, but code 500002 must not be found.
    fewer.count = 2;
    ErrorTextFile noNul = Numbered(3);
    noNul.lastWithoutNul = true;
    ErrorTextFile huge = Numbered(2);
    // Checks that the largest 32-bit count ends at the data and not in a huge loop or allocation.
    huge.count = 0xffffffffu;
    Row rows[] = {
        {"normal", Numbered(4), 4, 3},
        {"300 records", Numbered(300), 256, 255},
        {"N beyond the records", counted, 3, 2},
        {"N below the records", fewer, 2, 1},
        {"last text without NUL", noNul, 2, 1},
        {"N of 0xffffffff", huge, 2, 1},
        {"no records", Numbered(0), 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteErrorTextFile(folder, row.file);
        // The rows share one fixture, so each load must replace the table that the row before it
        // left.
        ASSERT_EQ(LoadErrorTexts(), 0);
        EXPECT_EQ(g_errorTextCount, row.count);
        for (int n = 0; n <= row.lastFound; n++) EXPECT_EQ(Text(500000 + n), "text " + std::to_string(n));
        // The records past the last counted one are not found.
        EXPECT_STREQ(LookupErrorText(500000 + row.lastFound + 1), INTERNAL_ERROR_TEXT);
        // The 300-record row fills every slot, so later rows would show its texts here if loading
        // did not clear them.
        for (int n = row.count; n < ERROR_TEXT_SLOTS; n++) EXPECT_STREQ(g_errorTexts[n], "") << n;
    }
    // None of these is reported: the run's one dialog stays for the real error.
    EXPECT_TRUE(HeadlessDialogs().empty());
    EXPECT_EQ(g_quitRequested.load(), 0);
}

TEST_F(ErrorTextLoaderTest, AFileUnder16BytesHasNoRecords)
{
    for (size_t size : {0, 1, 8, 12, 15}) {
        std::vector<uint8_t> bytes = BuildErrorTextFile(Numbered(1));
        // Cuts a valid file short, so length is the one thing wrong with it.
        bytes.resize(size);
        folder.Write("ovbin\\ove.obn", bytes);
        ASSERT_EQ(LoadErrorTexts(), 0) << size;
        EXPECT_EQ(g_errorTextCount, 0) << size;
    }
    // Exactly the header: no records either.
    std::vector<uint8_t> header = BuildErrorTextFile(Numbered(1));
    header.resize(16);
    folder.Write("ovbin\\ove.obn", header);
    ASSERT_EQ(LoadErrorTexts(), 0);
    EXPECT_EQ(g_errorTextCount, 0);
    // A record cut inside its code.
    header.resize(18);
    folder.Write("ovbin\\ove.obn", header);
    ASSERT_EQ(LoadErrorTexts(), 0);
    EXPECT_EQ(g_errorTextCount, 0);
    EXPECT_TRUE(HeadlessDialogs().empty());
}

TEST_F(ErrorTextLoaderTest, FirstMatchWinsAndBuiltInTextsTakePrecedence)
{
    ErrorTextFile file;
    file.records = {{700000, "first"}, {700000, "second"}, {104060, "file text %s"}, {100010, "not this"}};
    WriteErrorTextFile(folder, file);
    ASSERT_EQ(LoadErrorTexts(), 0);
    EXPECT_EQ(Text(700000), "first");
    // The file's "file text %s" for 104060 loses to the built-in text.
    EXPECT_STREQ(LookupErrorText(104060), BuiltInErrorText(104060));
    EXPECT_EQ(Text(104060), "[%s]ファイルが\n存在しません。");
    EXPECT_EQ(Text(100010), "メモリ不足です。");
}

TEST_F(ErrorTextLoaderTest, ACodeFoundNowhereGetsTheInternalErrorText)
{
    // An unknown code still yields a printable text, so callers need no null check.
    EXPECT_STREQ(LookupErrorText(123456), INTERNAL_ERROR_TEXT);
    EXPECT_EQ(Text(123456), "[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。");
    // Before the table is loaded only the built-in texts are known.
    EXPECT_EQ(Text(104110), "フォルダの数が多すぎます。");
}

TEST_F(ErrorTextLoaderTest, MissingFileIsReportedByTheLoaderAndAnswersMinusOne)
{
    // Nothing has been written to the folder in this test, so the file cannot be opened.
    EXPECT_EQ(LoadErrorTexts(), -1);
    EXPECT_EQ(g_quitRequested.load(), 1);  // 104060 is fatal
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    // The report can name its own missing file because the text of 104060 is built in.
    EXPECT_EQ(dialogs[0].rawText, "[ovbin\\ove.obn]ファイルが\r\n存在しません。");
}

// Escaped bytes keep the expectation independent of how the compiler encodes literals.
TEST(ErrorTexts, BuiltInTextsAreCp932BytesForAFixedSetOfCodes)
{
    struct Row {
        int32_t code;
        const char* bytes;  // CP932, written out byte by byte
    } rows[] = {
        {100010, "\x83\x81\x83\x82\x83\x8a\x95\x73\x91\xab\x82\xc5\x82\xb7\x81\x42"},  // メモリ不足です。
        {104110, "\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xcc\x90\x94\x82\xaa\x91\xbd\x82\xb7\x82\xac\x82\xdc"
                 "\x82\xb7\x81\x42"},  // フォルダの数が多すぎます。 (ダ is 83 5F)
    };
    for (const Row& row : rows) EXPECT_STREQ(LookupErrorText(row.code), row.bytes) << row.code;
    int32_t codes[] = {100000, 100010, 104010, 104030, 104060, 104100, 104110, 104111,
                       104120, 104130, 104140, 104150, 106010, 900040, 901040};
    for (int32_t code : codes) EXPECT_NE(BuiltInErrorText(code), nullptr) << code;
    // Unlike LookupErrorText, this answers null for a code it lacks, with no fallback text.
    EXPECT_EQ(BuiltInErrorText(104070), nullptr);
}
