// The reporting pipeline: text lookup, location prefix, formatting, the quit request and the
// once-per-run dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "script/types.h"
#include "tests/support/error_text_writer.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "resource/error_text_file.h"
#include "shell/subsystem_calls.h"

namespace {

// Follows a report from its code to the stored texts, the dialog, the quit flag and standard
// error. Reports look up the text, add the script's file and line when asked and known, format the
// arguments and cut the result at 1023 bytes. Every report refreshes g_errorMessageText and
// g_errorContextText, while the dialog opens once, so most tests read the globals and not the
// dialog. EnterThread sets up the location that the AtLine variants use, and LoadTexts supplies
// codes that are not built in.
const char PREFIX_HEAD[] = "[対象ファイル]\n";

// Owns the line table, names and thread that the script globals point to. The names are writable
// arrays, so a test can change a file name in place.
struct ReportTest : ::testing::Test {
    HeadlessPlatform platform;
    GameFolder folder;
    int32_t lines[4] = {3, 7, 12, 40};
    char name0[32] = "start.txt";
    char name1[32] = "main.txt";
    char* names[2] = {name0, name1};
    ScriptThread thread;

    void SetUp() override { RegisterSubsystemCalls(); }

    void TearDown() override
    {
        // These point into the fixture and must be cleared before it is destroyed. One test also
        // calls TearDown between its rows.
        g_currentThread = nullptr;
        g_scriptFileNames = nullptr;
        g_scriptFileCount = 0;
    }

    // Error texts of the game for the codes the tests use.
    void LoadTexts(const std::vector<ErrorTextRecord>& records)
    {
        ErrorTextFile file;
        file.records = records;
        WriteErrorTextFile(folder, file);
        // A failed ASSERT returns from this helper alone; the calling test goes on.
        ASSERT_EQ(LoadErrorTexts(), 0);
    }

    // A current script thread in file 1 at instruction 2 (line 12).
    void EnterThread(uint16_t fileNumber = 1, int32_t instruction = 2)
    {
        thread.fileNumber = fileNumber;
        thread.lineTable = lines;
        thread.lineCount = 4;
        g_currentThread = &thread;
        g_currentInstruction = instruction;
        g_scriptFileNames = names;
        g_scriptFileCount = 2;
    }
};

// Rebuilds the prefix independently of the reporter, with plain "\n"; the dialog's copy has "\r\n"
// instead.
std::string Prefix(const std::string& file, int line)
{
    return std::string(PREFIX_HEAD) + file + "\n\n[場所]\n" + std::to_string(line) + " 行目\n\n[内容]\n\n";
}

}  // namespace

TEST_F(ReportTest, OnlyTheFirstReportShowsADialog)
{
    // Non-fatal, yet it uses up the one dialog of the run.
    ReportError(100010, 0);
    ReportErrorF(104010, 0, "b.png");
    ReportErrorAtLine(104110, 0);
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, HEADLESS_ERROR_DIALOG);
    // The first report's text: the two later ones neither open a dialog nor alter this one.
    EXPECT_EQ(dialogs[0].rawText, "メモリ不足です。");
    EXPECT_EQ(dialogs[0].caption, "ORVANE Debug Info.");
    EXPECT_EQ(g_errorShown, 1);
    // Later reports still update the texts.
    EXPECT_STREQ(g_errorMessageText, "フォルダの数が多すぎます。");
}

TEST_F(ReportTest, FatalSetsTheQuitRequestAndANonFatalReportKeepsIt)
{
    ReportError(100010, 0);
    EXPECT_EQ(g_quitRequested.load(), 0);
    ReportError(100010, 1);
    EXPECT_EQ(g_quitRequested.load(), 1);
    // Reporting with 0 leaves the flag alone and does not write 0 into it, so an earlier request
    // to quit survives.
    ReportError(100010, 0);
    ReportErrorAtLineF(104010, 0, "x");
    EXPECT_EQ(g_quitRequested.load(), 1);
}

TEST_F(ReportTest, FatalBeforeTheDialogIsShown)
{
    ReportErrorF(104060, 1, "a.txt");
    EXPECT_EQ(g_quitRequested.load(), 1);
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].rawText, "[a.txt]ファイルが\r\n存在しません。");
    // The record keeps two forms: rawText in code page 932 and text in UTF-8.
    EXPECT_EQ(dialogs[0].text, reinterpret_cast<const char*>(u8"[a.txt]ファイルが\r\n存在しません。"));  // UTF-8
}

TEST_F(ReportTest, LocationPrefixWithAndWithoutACurrentThread)
{
    struct Row {
        const char* name;
        bool thread;
        uint16_t fileNumber;
        int32_t instruction;
        bool namesTable;
        bool located;
        const char* file;
        int line;
    } rows[] = {
        {"no thread", false, 1, 2, true, false, nullptr, 1},
        {"thread, no names table", true, 1, 2, false, false, nullptr, 1},
        {"thread in file 1", true, 1, 2, true, true, "main.txt", 12},
        {"thread in file 0", true, 0, 0, true, true, "start.txt", 3},
        {"file number past the table", true, 2, 0, true, false, nullptr, 1},
        {"instruction past the line table", true, 1, 4, true, true, "main.txt", 0},
        {"negative instruction", true, 1, -1, true, true, "main.txt", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row set; without it the "no thread" state would depend on row
        // order.
        TearDown();
        if (row.thread) EnterThread(row.fileNumber, row.instruction);
        // Has to follow EnterThread, which installs the names table.
        if (!row.namesTable) g_scriptFileNames = nullptr;
        ReportErrorAtLine(100010, 0);
        std::string want = std::string(row.located ? Prefix(row.file, row.line) : "") + "メモリ不足です。";
        EXPECT_EQ(std::string(g_errorMessageText), want);
        // The context text carries the prefix too, and equals the message here because this text
        // has nothing to format.
        EXPECT_EQ(std::string(g_errorContextText), want);
        if (row.located) EXPECT_STREQ(g_errorFile, row.file);
        else EXPECT_EQ(g_errorFile, nullptr);
        EXPECT_EQ(g_errorLine, row.line);
    }
    // The variants without location ignore the thread and clear the remembered location.
    EnterThread();
    ReportErrorAtLine(100010, 0);
    // Proves that a location was stored, so that the null below comes from the next report.
    ASSERT_NE(g_errorFile, nullptr);
    ReportErrorF(104010, 0, "n");
    EXPECT_EQ(g_errorFile, nullptr);
    EXPECT_EQ(g_errorLine, 1);
    EXPECT_STREQ(g_errorMessageText, "[n]ファイルを\n読み込めませんでした。");
}

TEST_F(ReportTest, AFileNameIsPrintedLiterally)
{
    // names[1] points at this array, so the change reaches the reporter with no further setup.
    std::strcpy(name1, "a%s%n.txt");
    EnterThread();
    // The prefix must stay out of the format string: its "%s" would otherwise take "pic.png", and
    // the real one would be left without an argument.
    ReportErrorAtLineF(104010, 0, "pic.png");
    EXPECT_EQ(std::string(g_errorMessageText),
              Prefix("a%s%n.txt", 12) + "[pic.png]ファイルを\n読み込めませんでした。");
    ReportErrorAtLine(100010, 0);
    EXPECT_EQ(std::string(g_errorMessageText), Prefix("a%s%n.txt", 12) + "メモリ不足です。");
    EXPECT_STREQ(g_errorFile, "a%s%n.txt");
}

// Arguments carry their types, so 64-bit values print whole, and a conversion without an argument
// is printed as written. "%n" writes nothing to memory and stays in the text.
TEST_F(ReportTest, TextsAreFormattedAgainstTheCallersArgumentsByTheirTypes)
{
    LoadTexts({{700001, "100%% of %d"},
               {700002, "big %I64d / %I64u / %I64x"},
               {700003, "%s has %d items (%.1f%%)"},
               {700004, "[%s] and [%s]"},
               {700005, "write %n here"}});
    struct Row {
        std::string want;
        // A plain function pointer is enough, since the lambdas capture nothing; it lets rows
        // differ in the number and types of their arguments.
        void (*report)();
    } rows[] = {
        {"100% of 5", [] { ReportErrorF(700001, 0, 5); }},
        {"100% of %d", [] { ReportError(700001, 0); }},  // %% prints '%' without arguments too
        {"big -9000000000 / 18446744073709551615 / ff",
         [] { ReportErrorF(700002, 0, int64_t(-9000000000), uint64_t(UINT64_MAX), int64_t(255)); }},
        {"bag has 3 items (37.5%)", [] { ReportErrorF(700003, 0, "bag", 3, 37.5); }},
        {"[only] and [%s]", [] { ReportErrorF(700004, 0, "only"); }},  // a missing argument prints literally
        {"[%s] and [%s]", [] { ReportError(700004, 0); }},
        {"write %n here", [] { ReportErrorF(700005, 0, 1); }},
        {"[%s]ファイルを\n読み込めませんでした。", [] { ReportErrorF(104010, 0); }},
        {"パックファイルを同時に扱えるのは 16 個までです。", [] { ReportErrorF(104130, 0, 16); }},
        {"パックファイル中に破損ファイルが見つかりました。\n\nPacFile = a.pac\nFile = b.png",
         [] { ReportErrorF(104100, 0, "a.pac", "b.png"); }},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        rows[i].report();
        EXPECT_EQ(std::string(g_errorMessageText), rows[i].want) << "row " << i;
    }
    // The context text is the code's text before formatting.
    ReportErrorF(700003, 0, "bag", 3, 37.5);
    EXPECT_STREQ(g_errorContextText, "%s has %d items (%.1f%%)");
}

TEST_F(ReportTest, OutputIsCutAt1023Bytes)
{
    // The texts exceed the limit in three ways: single bytes, double-byte characters at an odd
    // offset and at an even one.
    std::string longText(2000, 'a');
    std::string kana;
    for (int i = 0; i < 600; i++) kana += "\x82\xa0";  // あ
    LoadTexts({{700010, longText}, {700011, "a" + kana}, {700012, kana}, {700013, "%s"}});

    ReportError(700010, 0);
    EXPECT_EQ(std::strlen(g_errorMessageText), 1023u);
    EXPECT_EQ(std::strlen(g_errorContextText), 1023u);
    // The first report's dialog text: 1023 bytes of 'a' (no line feeds to widen).
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].rawText, std::string(1023, 'a'));

    ReportError(700011, 0);  // 'a' and 511 whole characters fill 1023 bytes exactly
    EXPECT_EQ(std::strlen(g_errorMessageText), 1023u);
    ReportError(700012, 0);  // the 512th character would be split: cut before it
    // 511 characters of two bytes make 1022; one byte of the limit stays unused.
    EXPECT_EQ(std::strlen(g_errorMessageText), 1022u);
    EXPECT_EQ(std::string(g_errorMessageText), kana.substr(0, 1022));

    // A long argument, and a long file name in the prefix.
    ReportErrorF(700013, 0, std::string(5000, 'b'));
    // The format is two bytes long, so the limit must apply to the formatted result.
    EXPECT_EQ(std::string(g_errorMessageText), std::string(1023, 'b'));
    std::string longName(1500, 'n');
    std::vector<char> name(longName.begin(), longName.end());
    // The vector has no terminator of its own, and the names table holds C strings.
    name.push_back('\0');
    EnterThread();
    // The vector is local, so this pointer is good just until the test body ends; no report is
    // made after that.
    names[1] = name.data();
    ReportErrorAtLine(100010, 0);
    EXPECT_EQ(std::strlen(g_errorMessageText), 1023u);
    // The name alone passes the limit, so the line number and the description are both lost.
    EXPECT_EQ(std::string(g_errorMessageText), (std::string(PREFIX_HEAD) + longName).substr(0, 1023));
}

TEST_F(ReportTest, LicenceInformationTitle)
{
    // Set before the report, because the dialog takes its caption when it opens.
    g_errorDialogTitle = "License Information";
    ReportError(100000, 1);
    EXPECT_EQ(g_quitRequested.load(), 1);
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, "License Information");
    EXPECT_EQ(dialogs[0].text.rfind("\xe2\x96\xa0", 0), 0u);  // starts with ■ (UTF-8 in the record)
    EXPECT_NE(dialogs[0].text.find("LICENSES-THIRD-PARTY.txt"), std::string::npos);
}

// Standard error gets the report that opens the dialog and every fatal one, each on one line of UTF-8
// with the script's location and without the dialog's prefix; later non-fatal reports and the licence
// notices are not written, and only a fatal error fails the run.
TEST_F(ReportTest, TheDialogsReportAndFatalReportsAreWrittenOnStandardError)
{
    // The flag lasts for the whole run, so an earlier test's fatal report could have left it at 1.
    g_runFailed = 0;
    EnterThread();
    ::testing::internal::CaptureStderr();
    ReportErrorAtLineF(104060, 0, "a.txt");
    // Neither first nor fatal, so it leaves no line in the captured output.
    ReportError(100010, 0);
    EXPECT_EQ(g_runFailed.load(), 0) << "a non-fatal report does not fail the run";
    // Fatal, but code 100000 is exempt from both the output and the failure flag.
    ReportError(100000, 1);
    EXPECT_EQ(g_runFailed.load(), 0) << "the licence notices are no failure";
    // Written because it is fatal, though the dialog is already used up. This variant ignores the
    // thread, so its line has no file or number.
    ReportErrorF(104010, 1, "b.png");
    EXPECT_EQ(g_runFailed.load(), 1);
    // The line feeds inside the texts have become spaces, which keeps one report on one line.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              reinterpret_cast<const char*>(u8"orvane: main.txt:12: error 104060: [a.txt]ファイルが 存在しません。\n"
                                            u8"orvane: error 104010: [b.png]ファイルを 読み込めませんでした。\n"));
    // Puts the flag back so that this test's deliberate failure does not carry over to later ones.
    g_runFailed = 0;
}
