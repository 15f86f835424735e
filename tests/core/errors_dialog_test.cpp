// The error dialog: its edit button, its text, the file-name helper and the licence text.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/config.h"
#include "core/errors.h"
#include "platform/text.h"
#include "script/types.h"
#include "tests/support/headless.h"
#include "shell/subsystem_calls.h"

namespace {

struct ErrorDialogTest : ::testing::Test {
    HeadlessPlatform platform;
    int32_t lines[1] = {5};
    char name[16] = "main.txt";
    char* names[1] = {name};
    ScriptThread thread;

    void SetUp() override { RegisterSubsystemCalls(); }

    void TearDown() override
    {
        // The globals point into this fixture, which is destroyed after each test, so they must
        // not outlast it.
        g_currentThread = nullptr;
        g_scriptFileNames = nullptr;
        g_scriptFileCount = 0;
    }

    void EnterThread()
    {
        thread.lineTable = lines;
        thread.lineCount = 1;
        g_currentThread = &thread;
        // Indexes the one-entry line table, so the reported line is lines[0], which is 5.
        g_currentInstruction = 0;
        g_scriptFileNames = names;
        g_scriptFileCount = 1;
    }
};

// Gives UTF-8 bytes whatever the charset of ordinary literals, which reach run time as code page
// 932.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

}  // namespace

TEST_F(ErrorDialogTest, EditButtonAbsentWithDebugFeaturesOff)
{
    g_debugFeatures = 0;
    // A file is known here, so the button's absence comes from g_debugFeatures alone.
    EnterThread();
    ReportErrorAtLine(100010, 1);
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].editButton, ERROR_EDIT_ABSENT);
}

TEST_F(ErrorDialogTest, EditButtonDisabledWithDebugFeaturesOnAndNoFile)
{
    g_debugFeatures = 1;
    HeadlessQueueErrorDialogEdits(1);  // a disabled button cannot be pressed
    ReportErrorAtLine(100010, 1);      // no thread is current: no location
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].editButton, ERROR_EDIT_DISABLED);
    // The press queued above was not used up by the disabled button.
    EXPECT_EQ(dialogs[0].editPresses, 0);
    EXPECT_EQ(dialogs[0].rawText, "メモリ不足です。");
}

TEST_F(ErrorDialogTest, EditButtonEnabledWithDebugFeaturesOnAndAFile)
{
    g_debugFeatures = 1;
    EnterThread();
    ReportErrorAtLine(100010, 1);
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].editButton, ERROR_EDIT_ENABLED);
    // The text with its line feeds as "\r\n".
    EXPECT_EQ(dialogs[0].rawText,
              "[対象ファイル]\r\nmain.txt\r\n\r\n[場所]\r\n5 行目\r\n\r\n[内容]\r\n\r\nメモリ不足です。");
}

TEST_F(ErrorDialogTest, ProcFillsTheDescription)
{
    g_debugFeatures = 1;
    // Set by hand, since ErrorDialogProc takes the file and text from globals; a file that is not
    // null enables the edit button.
    g_errorFile = "x.txt";
    g_errorDialogText = "a\nb";
    ErrorDialogDesc desc{};
    EXPECT_EQ(ErrorDialogProc(ERROR_DIALOG_INIT, &desc), 0);
    EXPECT_STREQ(desc.title, "ORVANE Debug Info.");
    EXPECT_STREQ(desc.text, "a\r\nb");
    EXPECT_EQ(desc.editButton, ERROR_EDIT_ENABLED);
    EXPECT_STREQ(desc.editLabel, "編集(&E)");
    EXPECT_STREQ(desc.quitLabel, "終了(&X)");
    EXPECT_NE(desc.onEdit, nullptr);
    // The quit message is sent without a description, so its handling must not touch the pointer.
    EXPECT_EQ(ErrorDialogProc(ERROR_DIALOG_QUIT, nullptr), 1034);
    EXPECT_STREQ(desc.editLabel, "\x95\xd2\x8f\x57(&E)");  // 編集 in CP932
}

TEST(ErrorDialogText, CrLfTable)
{
    struct Row {
        std::string in, want;
    } rows[] = {
        {"", ""},
        {"abc", "abc"},
        {"a\nb", "a\r\nb"},
        {"\n\n", "\r\n\r\n"},
        {"a\r\nb", "a\r\r\nb"},  // every "\n" gets its "\r"
        {"\x83\x5c\n", "\x83\x5c\r\n"},
    };
    for (const Row& row : rows) EXPECT_EQ(SetDialogTextCrLf(row.in.c_str()), row.want) << row.in;
    // A null text counts as an empty one.
    EXPECT_EQ(SetDialogTextCrLf(nullptr), "");
}

TEST(ErrorDialogText, AReportAlwaysFitsAndLongerInputIsCutSafely)
{
    // 1023 line feeds: the worst report, 2046 bytes.
    std::string feeds(1023, '\n');
    // Each feed doubles to two bytes, so 1023 of them give 2046, within the 2047 the helper can
    // return.
    std::string out = SetDialogTextCrLf(feeds.c_str());
    EXPECT_EQ(out.size(), 2046u);
    // Longer than the work buffer: at most 2047 bytes, never a lone "\r" at the end.
    std::string many(5000, '\n');
    out = SetDialogTextCrLf(many.c_str());
    // Byte 2047 would be a "\r" parted from its "\n", so the result stops after 1023 whole pairs.
    EXPECT_EQ(out.size(), 2046u);
    std::string text(5000, 'x');
    // With no pairs to keep together, the full 2047 bytes are used.
    EXPECT_EQ(SetDialogTextCrLf(text.c_str()).size(), 2047u);
    std::string kana;
    for (int i = 0; i < 1500; i++) kana += "\x82\xa0";
    // One byte and 1023 double-byte characters fill 2047 exactly. Without the leading "a", the
    // next line expects 2046, because the last byte would be half a character.
    EXPECT_EQ(SetDialogTextCrLf(("a" + kana).c_str()).size(), 2047u);
    EXPECT_EQ(SetDialogTextCrLf(kana.c_str()).size(), 2046u);
}

// The result is 1 when a separator is followed by a name, and 0 with an empty output otherwise,
// even for a bare name such as "name.exe". Both slashes separate, and the last one counts.
TEST(FileNamePart, Table)
{
    struct Row {
        const char* path;
        int result;
        const char* name;
    } rows[] = {
        {"c:\\tools\\TeraPad.exe", 1, "TeraPad.exe"},
        {"/usr/bin/gedit", 1, "gedit"},
        {"a\\b/c", 1, "c"},
        {"name.exe", 0, ""},
        {"folder\\", 0, ""},
        {"", 0, ""},
        {"\\x", 1, "x"},
        // ソ (83 5C) and 能 (94 5C): their trail byte is no separator.
        {"\x83\x5c\x83\x74\x83\x67.exe", 0, ""},                              // ソフト.exe
        {"c:\\\x83\x5c\x83\x74\x83\x67\\\x83\x5c.txt", 1, "\x83\x5c.txt"},  // c:\ソフト\ソ.txt
        {"\x94\x5c\\\x94\x5c\x97\xcd.txt", 1, "\x94\x5c\x97\xcd.txt"},      // 能\能力.txt
        {"dir\\\x94\x5c", 1, "\x94\x5c"},                                   // ends in 能, not a separator
        {"dir\\\x83\x5c\\", 0, ""},
    };
    for (const Row& row : rows) {
        // Filled beforehand so that a call which leaves the output untouched on failure is caught.
        char out[264] = "junk";
        EXPECT_EQ(GetFileNamePart(out, row.path), row.result) << row.path;
        EXPECT_STREQ(out, row.name) << row.path;
    }
    char out[264] = "junk";
    EXPECT_EQ(GetFileNamePart(out, nullptr), 0);
    EXPECT_STREQ(out, "");
    std::string longName = "d\\" + std::string(400, 'z');
    EXPECT_EQ(GetFileNamePart(out, longName.c_str()), 1);
    // The 400-byte name is cut to the 264-byte buffer less its NUL, and the result is still 1.
    EXPECT_EQ(std::strlen(out), 263u);
}

TEST(LicenceText, FitsTheReportBufferAndOpensWithItsTitle)
{
    const char* text = LookupErrorText(100000);
    std::string cp932 = text;
    // A report holds 1023 bytes and a NUL; a longer text would be cut and lose its closing lines.
    EXPECT_LT(cp932.size(), 1024u);
    // The CP932 bytes of "■ライセンスについて", by iconv from UTF-8 and written out.
    std::string title = TextUtf8ToCp932(Utf8(u8"■ライセンスについて"));
    EXPECT_EQ(title, "\x81\xa1\x83\x89\x83\x43\x83\x5a\x83\x93\x83\x58\x82\xc9\x82\xc2\x82\xa2\x82\xc4");
    // A search backwards from position 0 can match at the very start alone, so this is a prefix
    // test.
    EXPECT_EQ(cp932.rfind(title, 0), 0u);
    EXPECT_TRUE(TextIsValidCp932(cp932));
    // Each library the program links, and where the full notices are.
    for (const char* name : {"zlib", "libpng", "libjpeg-turbo", "Independent JPEG Group", "libogg", "libvorbis",
                             "SDL2", "FreeType", "fontconfig", "LICENSES-THIRD-PARTY.txt"})
        EXPECT_NE(cp932.find(name), std::string::npos) << name;
    // Shown whole: a report of it is not cut.
    HeadlessPlatform platform;
    ReportError(100000, 1);
    // Equality with the full text shows that formatting neither cut it nor changed a percent sign.
    EXPECT_STREQ(g_errorMessageText, text);
}

TEST(LicenceText, TheFullNoticesFileNamesEveryLinkedLibrary)
{
    // Read from the source tree through the path macro the build defines, so the test needs the
    // sources at run time.
    std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/LICENSES-THIRD-PARTY.txt", std::ios::binary);
    std::string notices((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file also reads as empty and stops the test here, before a long list of failed
    // searches.
    ASSERT_FALSE(notices.empty());
    for (const char* heading : {"1. zlib", "2. libpng", "3. libjpeg-turbo", "4. libogg", "5. libvorbis",
                                "6. SDL2", "7. FreeType", "8. fontconfig"})
        EXPECT_NE(notices.find(heading), std::string::npos) << heading;
    for (const char* phrase : {"Jean-loup Gailly and Mark Adler", "PNG Reference Library License version 2",
                               "based in part on the work of", "Xiph.org Foundation", "Sam Lantinga",
                               "The FreeType Project LICENSE", "Keith Packard"})
        EXPECT_NE(notices.find(phrase), std::string::npos) << phrase;
    // The test framework is not part of the program, so its notice does not belong in the list.
    EXPECT_EQ(notices.find("GoogleTest"), std::string::npos);
}

TEST(MessageBoxF, FormatsCutsAndShowsAPlainBox)
{
    HeadlessPlatform platform;
    // Two arguments for three conversions: the last "%s" stays as it is, and the "%s" inside the
    // argument is not expanded again.
    ShowMessageBoxF(nullptr, "%d%% of [%s] %s", 50, "a%sb");
    // The 3000 bytes are cut to 1023, the same limit as for error reports.
    ShowMessageBoxF("情報", "%s", std::string(3000, 'm'));
    ShowMessageBoxF("", "no arguments %d");
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].kind, HEADLESS_MESSAGE_BOX);
    EXPECT_FALSE(dialogs[0].hasCaption);  // the default caption
    EXPECT_EQ(dialogs[0].rawText, "50% of [a%sb] %s");
    EXPECT_EQ(dialogs[0].buttons, DIALOG_OK);
    EXPECT_EQ(dialogs[0].icon, DIALOG_ICON_NONE);
    EXPECT_TRUE(dialogs[1].hasCaption);
    EXPECT_EQ(dialogs[1].caption, Utf8(u8"情報"));
    EXPECT_EQ(dialogs[1].rawText, std::string(1023, 'm'));
    EXPECT_EQ(dialogs[2].rawText, "no arguments %d");
    // Message boxes are not the error dialog: a later report still shows it.
    EXPECT_EQ(g_errorShown, 0);
}
