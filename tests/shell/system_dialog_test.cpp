// The dialog command as scheduled instructions of booted projects, headless: the message box with its
// buttons, default button and icon, the number stored per answer, the cursor made visible first; the
// text-input dialog with its limit in CP932 bytes, characters without a CP932 form, Escape and the close
// button, and a dialog whose window cannot be made.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/text.h"
#include "script/variables.h"
#include "shell/cursor.h"
#include "shell/system_dialog.h"
#include "tests/support/project_world.h"

namespace {

using C = ExprCode;
// One output variable of each type. DialogWorld starts them at -1, "old" and -1.0, so an output
// that was not written can be told from a stored result.
constexpr uint16_t OUT_INT = 1000, OUT_TEXT = 1001, OUT_REAL = 1002;

// Plain literals here are CP932; u8 ones UTF-8.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Boots a project whose SYSTEM_START runs `body` once and then waits; check kinds 0 when asked.
struct DialogWorld {
    ProjectWorld w;
    // Construction already runs the script. Scripted answers, typed text and a forced failure
    // therefore have to be queued before a DialogWorld is made; afterwards only the results are
    // left to look at.
    explicit DialogWorld(const std::function<void(ScriptAssembler&)>& body, bool checkKindsZero = false)
    {
        ScriptAssembler s;
        s.Label("SYSTEM_START");
        body(s);
        // The script ends in a loop that waits a frame at a time, so the body is not run a second
        // time.
        s.Label("IDLE").Wait(1).Goto("IDLE");
        w.AddScript(s, "main.ovs");
        w.DeclareInt(OUT_INT, -1);
        w.DeclareText(OUT_TEXT, "old");
        w.DeclareReal(OUT_REAL, -1.0);
        if (checkKindsZero) {
            // The whole canonical table goes into the project and only the dialog command loses
            // its check kinds. This has to happen before Boot, which starts the project with these
            // definitions.
            w.project.commands.commands = CanonicalCommandTable();
            for (ParamDef& p : w.project.commands.commands[SLOT_DIALOG_BOX].params) p.check = 0;
        }
        EXPECT_EQ(w.Boot(), 0);
        // Drops what was recorded up to here, so Shown sees only the dialogs of the pass below.
        // Answers queued before construction have to survive this call.
        HeadlessClearDialogs();
        // Cleared after the boot and before the pass, so that a 1 found later was set by the
        // dialog command.
        g_cursorShown = 0;
        g_cursorRequest = 0;
        w.Pass();
    }
};

AsmArg Out(uint8_t param, uint16_t var) { return ExprArg(param, C().Out(var)); }

// The message boxes and input dialogs shown (the error dialog of a report is left out).
std::vector<HeadlessDialogRecord> Shown()
{
    // Keeps the order in which the dialogs appeared, so index 0 is the first one the script
    // showed.
    std::vector<HeadlessDialogRecord> out;
    for (const HeadlessDialogRecord& d : HeadlessDialogs())
        if (d.kind != HEADLESS_ERROR_DIALOG) out.push_back(d);
    return out;
}

struct BoxCase {
    const char* what;
    std::vector<AsmArg> args;
    int answer;  // scripted, 0 for none
    DialogButtons buttons;
    // The number handed to the box, not the button it ends on: 3 for a Yes/No box is recorded as 3
    // although the first button answers.
    int defaultButton;
    DialogIcon icon;
    // The place of the pressed button in its box, counted from 1, not the platform's answer code.
    // Cancel is 2 in OK/Cancel but 3 in Yes/No/Cancel.
    int64_t stored;
    // Turns the parameter checks off, so that values outside their range reach the command itself.
    bool kindsZero = false;
};

TEST(DialogBox, ButtonsDefaultIconAndTheNumberStoredPerAnswer)
{
    // Parameter 13 asks for OK/Cancel, 14 for Yes/No and 15 for Yes/No/Cancel, and 15 wins over
    // the other two. Parameter 18 is the default button and 19 the icon. Unchecked defaults 0 and
    // 4 are replaced by 1 before the box is shown, whereas 3 is passed on even to a box with fewer
    // buttons, which then answers its first.
    const std::vector<BoxCase> cases = {
        {"no ids: OK", {}, 0, DIALOG_OK, 1, DIALOG_ICON_NONE, 1},
        {"OK/Cancel, Cancel", {IntArg(13, 1)}, DIALOG_ANSWER_CANCEL, DIALOG_OK_CANCEL, 1, DIALOG_ICON_NONE, 2},
        {"Yes/No, No", {IntArg(14, 1)}, DIALOG_ANSWER_NO, DIALOG_YES_NO, 1, DIALOG_ICON_NONE, 2},
        {"14 and 15, Cancel", {IntArg(14, 1), IntArg(15, 1)}, DIALOG_ANSWER_CANCEL, DIALOG_YES_NO_CANCEL, 1,
         DIALOG_ICON_NONE, 3},
        {"13 and 15 give Yes/No/Cancel, Yes", {IntArg(13, 1), IntArg(15, 1)}, DIALOG_ANSWER_YES, DIALOG_YES_NO_CANCEL,
         1, DIALOG_ICON_NONE, 1},
        {"OK/Cancel, OK", {IntArg(13, 1)}, DIALOG_ANSWER_OK, DIALOG_OK_CANCEL, 1, DIALOG_ICON_NONE, 1},
        // Without a scripted answer the box answers its default button.
        {"default 2 of OK/Cancel", {IntArg(13, 1), IntArg(18, 2)}, 0, DIALOG_OK_CANCEL, 2, DIALOG_ICON_NONE, 2},
        {"default 3 of Yes/No/Cancel", {IntArg(15, 1), IntArg(18, 3)}, 0, DIALOG_YES_NO_CANCEL, 3, DIALOG_ICON_NONE, 3},
        {"default 2 of Yes/No/Cancel", {IntArg(15, 1), IntArg(18, 2)}, 0, DIALOG_YES_NO_CANCEL, 2, DIALOG_ICON_NONE, 2},
        {"default 3 past Yes/No: the first", {IntArg(14, 1), IntArg(18, 3)}, 0, DIALOG_YES_NO, 3, DIALOG_ICON_NONE, 1},
        {"default 3 past OK: the first", {IntArg(18, 3)}, 0, DIALOG_OK, 3, DIALOG_ICON_NONE, 1},
        {"default 0 (kinds 0): the first", {IntArg(15, 1), IntArg(18, 0)}, 0, DIALOG_YES_NO_CANCEL, 1, DIALOG_ICON_NONE,
         1, true},
        {"default 4 (kinds 0): the first", {IntArg(15, 1), IntArg(18, 4)}, 0, DIALOG_YES_NO_CANCEL, 1, DIALOG_ICON_NONE,
         1, true},
        {"default 2 (kinds 0)", {IntArg(13, 1), IntArg(18, 2)}, 0, DIALOG_OK_CANCEL, 2, DIALOG_ICON_NONE, 2, true},
        {"icon 1", {IntArg(19, 1)}, 0, DIALOG_OK, 1, DIALOG_ICON_INFORMATION, 1},
        {"icon 2", {IntArg(19, 2)}, 0, DIALOG_OK, 1, DIALOG_ICON_QUESTION, 1},
        {"icon 3", {IntArg(19, 3)}, 0, DIALOG_OK, 1, DIALOG_ICON_WARNING, 1},
        {"icon 4", {IntArg(19, 4)}, 0, DIALOG_OK, 1, DIALOG_ICON_ERROR, 1},
        {"icon 0", {IntArg(19, 0)}, 0, DIALOG_OK, 1, DIALOG_ICON_NONE, 1},
        {"icon 5 (kinds 0): none", {IntArg(19, 5)}, 0, DIALOG_OK, 1, DIALOG_ICON_NONE, 1, true},
        {"icon 4 (kinds 0)", {IntArg(19, 4)}, 0, DIALOG_OK, 1, DIALOG_ICON_ERROR, 1, true},
    };
    for (const BoxCase& c : cases) {
        std::vector<AsmArg> args = c.args;
        args.push_back(TextArg(0, "確認"));
        args.push_back(TextArg(1, "終了しますか？"));
        args.push_back(Out(11, OUT_INT));
        // Queued before the DialogWorld, whose constructor shows the box. With nothing queued the
        // box answers its default button.
        if (c.answer) HeadlessQueueDialogAnswer(c.answer);
        DialogWorld d([&](ScriptAssembler& s) { s.Emit(SLOT_DIALOG_BOX, args); }, c.kindsZero);
        const std::vector<HeadlessDialogRecord> dialogs = Shown();
        // Stops the test unless there is exactly one box, since the lines below index the first
        // record.
        ASSERT_EQ(dialogs.size(), 1u) << c.what;
        EXPECT_EQ(dialogs[0].kind, HEADLESS_MESSAGE_BOX) << c.what;
        EXPECT_EQ(dialogs[0].buttons, c.buttons) << c.what;
        EXPECT_EQ(dialogs[0].defaultButton, c.defaultButton) << c.what;
        EXPECT_EQ(dialogs[0].icon, c.icon) << c.what;
        EXPECT_EQ(dialogs[0].caption, U8(u8"確認")) << c.what;
        // The raw text is compared with the CP932 bytes the script passed, the caption above with
        // its UTF-8 form.
        EXPECT_EQ(dialogs[0].rawText, "終了しますか？") << c.what;
        EXPECT_EQ(GetVarElementInt(OUT_INT, 0), c.stored) << c.what;
        EXPECT_EQ(d.w.LastError(), 0) << c.what;
    }
}

TEST(DialogBox, ValuesOutsideTheCheckedRangesReport101000AndShowNothing)
{
    // With check kinds 0 these same values fall back to the first button or to no icon. With the
    // checks on they end in an error before a box appears, and the output keeps its -1.
    for (const AsmArg& arg : {IntArg(18, 0), IntArg(18, 4), IntArg(19, 5)}) {
        DialogWorld d([&](ScriptAssembler& s) { s.Emit(SLOT_DIALOG_BOX, {arg, Out(11, OUT_INT)}); });
        EXPECT_EQ(d.w.LastError(), 101000) << int(arg.param);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(GetVarElementInt(OUT_INT, 0), -1);
    }
}

TEST(DialogBox, WithoutTextsTheBoxHasEmptyOnesAndNothingIsStoredWithoutAnOutput)
{
    DialogWorld d([](ScriptAssembler& s) { s.Emit(SLOT_DIALOG_BOX, {IntArg(14, 1)}); });
    const std::vector<HeadlessDialogRecord> dialogs = Shown();
    ASSERT_EQ(dialogs.size(), 1u);
    // A caption that was not given arrives as an empty text, not as an absent one.
    EXPECT_TRUE(dialogs[0].hasCaption);
    EXPECT_EQ(dialogs[0].caption, "");
    EXPECT_EQ(dialogs[0].text, "");
    EXPECT_EQ(GetVarElementInt(OUT_INT, 0), -1);
}

TEST(DialogBox, TheButtonIntoATextVariableReports101140)
{
    DialogWorld d([](ScriptAssembler& s) { s.Emit(SLOT_DIALOG_BOX, {Out(11, OUT_TEXT)}); });
    EXPECT_EQ(d.w.LastError(), 101140);
    // A refused store leaves the old text in place.
    EXPECT_STREQ(GetVarElementString(OUT_TEXT, 0), "old");
}

TEST(DialogBox, TheButtonIntoARealVariableIsConverted)
{
    // No is the second button of Yes/No, so the number 2 is stored, as 2.0 in a real variable.
    HeadlessQueueDialogAnswer(DIALOG_ANSWER_NO);
    DialogWorld d([](ScriptAssembler& s) { s.Emit(SLOT_DIALOG_BOX, {IntArg(14, 1), Out(11, OUT_REAL)}); });
    EXPECT_DOUBLE_EQ(GetVarElementFloat(OUT_REAL, 0), 2.0);
}

TEST(DialogBox, TheCursorIsMadeVisibleBeforeEitherDialog)
{
    for (bool input : {false, true}) {
        std::vector<AsmArg> args = {IntArg(14, 1)};
        // Parameter 16 turns the command into the text-input dialog; the button parameter stays in
        // the list.
        if (input) args.push_back(IntArg(16, 1));
        DialogWorld d([&](ScriptAssembler& s) { s.Emit(SLOT_DIALOG_BOX, args); });
        ASSERT_EQ(Shown().size(), 1u);
        // Both variables were cleared just before the pass, so the 1s come from the command.
        EXPECT_EQ(g_cursorShown.load(), 1) << input;
        EXPECT_EQ(g_cursorRequest.load(), 1) << "a show is queued for the next frame " << input;
    }
}

struct InputCase {
    const char* what;
    std::vector<HeadlessInputStep> steps;
    // 0 is a value of its own here: it is passed on and must behave like no limit.
    int64_t limit;  // -1: not given
    std::string defaultText;
    // Expected both in the variable and in the dialog's own record of the typed bytes.
    std::string want;  // CP932
};

TEST(InputDialog, TypedTextsAndTheLimitInCp932Bytes)
{
    // With 4094 single bytes in front, the two bytes of 日 would be numbers 4095 and 4096. The
    // second is past the 4095 that fit, so the whole character is left out.
    const std::string a4094(4094, 'a');
    // A character that does not fit is skipped and typing goes on. With limit 5, 日本 takes 4 bytes,
    // 語 would need 6 and is dropped, and the a after it still fits as byte 5. No limit, 0 and
    // 100000 all end at 4095 bytes.
    const std::vector<InputCase> cases = {
        {"typed", {{HEADLESS_INPUT_TYPE, U8(u8"日本")}}, -1, "", "日本"},
        {"limit 4", {{HEADLESS_INPUT_TYPE, U8(u8"日本語文")}}, 4, "", "日本"},
        {"limit 5 takes no half character", {{HEADLESS_INPUT_TYPE, U8(u8"日本語文")}}, 5, "", "日本"},
        {"limit 5 takes a byte after", {{HEADLESS_INPUT_TYPE, U8(u8"日本語a")}}, 5, "", "日本a"},
        {"no limit: 5000 bytes give 4095", {{HEADLESS_INPUT_TYPE, std::string(5000, 'x')}}, -1, "",
         std::string(4095, 'x')},
        {"limit 0 is none", {{HEADLESS_INPUT_TYPE, std::string(5000, 'x')}}, 0, "", std::string(4095, 'x')},
        {"limit above the buffer", {{HEADLESS_INPUT_TYPE, std::string(5000, 'x')}}, 100000, "", std::string(4095, 'x')},
        {"a character across byte 4095", {{HEADLESS_INPUT_TYPE, a4094 + U8(u8"日")}}, -1, "", a4094},
        {"no CP932 form: dropped", {{HEADLESS_INPUT_TYPE, U8(u8"a\U0001F600b\uD55Cc")}}, -1, "", "abc"},
        {"the default text, untouched", {}, -1, "名無し", "名無し"},
        {"typed after the default text", {{HEADLESS_INPUT_TYPE, U8(u8"さん")}}, -1, "名無し", "名無しさん"},
        {"backspace takes a whole character", {{HEADLESS_INPUT_TYPE, U8(u8"日本")}, {HEADLESS_INPUT_BACKSPACE, ""}}, -1, "",
         "日"},
        {"Escape and close end nothing",
         {{HEADLESS_INPUT_ESCAPE, ""}, {HEADLESS_INPUT_CLOSE, ""}, {HEADLESS_INPUT_TYPE, U8(u8"続き")}}, -1, "",
         "続き"},
    };
    for (const InputCase& c : cases) {
        // The case without steps queues an empty list, which still counts as scripted: the dialog
        // is confirmed with its default text.
        HeadlessQueueInputDialog(c.steps);
        std::vector<AsmArg> args = {IntArg(16, 1), TextArg(0, "名前"), TextArg(1, "名前を入力してください"),
                                    Out(10, OUT_TEXT), Out(11, OUT_INT)};
        if (c.limit >= 0) args.push_back(IntArg(17, c.limit));
        if (!c.defaultText.empty()) args.push_back(TextArg(9, c.defaultText));
        DialogWorld d([&](ScriptAssembler& s) { s.Emit(SLOT_DIALOG_BOX, args); });
        EXPECT_EQ(GetVarElementString(OUT_TEXT, 0), c.want) << c.what;
        // A confirmed dialog stores 1.
        EXPECT_EQ(GetVarElementInt(OUT_INT, 0), 1) << c.what;
        EXPECT_EQ(d.w.LastError(), 0) << c.what;
        const std::vector<HeadlessDialogRecord> dialogs = Shown();
        ASSERT_EQ(dialogs.size(), 1u) << c.what;
        EXPECT_EQ(dialogs[0].kind, HEADLESS_INPUT_DIALOG) << c.what;
        EXPECT_EQ(dialogs[0].caption, U8(u8"名前")) << c.what;
        EXPECT_EQ(dialogs[0].text, U8(u8"名前を入力してください")) << c.what;
        EXPECT_EQ(dialogs[0].rawTyped, c.want) << c.what;
        EXPECT_EQ(dialogs[0].defaultText, TextCp932ToUtf8(c.defaultText)) << c.what;
        // The dialog is told 0 when there is no limit, and at most 4095 otherwise: 100000 becomes
        // 4095 and 5 stays 5.
        EXPECT_EQ(dialogs[0].limit, c.limit > 0 ? int(std::min<int64_t>(c.limit, 4095)) : 0) << c.what;
        EXPECT_TRUE(dialogs[0].scripted) << c.what;
        EXPECT_EQ(g_inputDialogResult, nullptr) << "the buffer lives for one dialog: " << c.what;
    }
}

TEST(InputDialog, AFailedWindowAnswersMinusOneUnreportedAndStoresNothing)
{
    HeadlessFailNextInputDialog();
    // Text is queued although the window fails, so the untouched variable shows that none of it
    // was stored.
    HeadlessQueueTypedText("typed");
    DialogWorld d([](ScriptAssembler& s) {
        s.Emit(SLOT_DIALOG_BOX, {IntArg(16, 1), Out(10, OUT_TEXT), Out(11, OUT_INT)});
        // This instruction must not be reached in the same pass, which is why the real variable
        // still holds -1.0 below.
        s.Set(OUT_REAL, 5);
    });
    EXPECT_STREQ(GetVarElementString(OUT_TEXT, 0), "old");
    EXPECT_EQ(GetVarElementInt(OUT_INT, 0), -1);
    EXPECT_EQ(d.w.LastError(), 0);
    EXPECT_DOUBLE_EQ(GetVarElementFloat(OUT_REAL, 0), -1.0) << "the answer -1 ends the thread's slice";
    const std::vector<HeadlessDialogRecord> dialogs = Shown();
    ASSERT_EQ(dialogs.size(), 1u);
    // The failed attempt is still recorded as a dialog, with the answer -1.
    EXPECT_EQ(dialogs[0].answer, -1);
    EXPECT_EQ(g_inputDialogResult, nullptr);
}

TEST(InputDialog, WithoutAScriptTheDefaultTextIsTakenAndTheTypedTextIntoANumberReports101140)
{
    DialogWorld d([](ScriptAssembler& s) {
        // Nothing is queued, so the dialog takes its default text. That text cannot go into the
        // number variable and is reported, yet the button number still arrives in the real one.
        s.Emit(SLOT_DIALOG_BOX, {IntArg(16, 1), TextArg(9, "abc"), Out(10, OUT_INT), Out(11, OUT_REAL)});
    });
    EXPECT_DOUBLE_EQ(GetVarElementFloat(OUT_REAL, 0), 1.0);
    EXPECT_EQ(d.w.LastError(), 101140);
    const std::vector<HeadlessDialogRecord> dialogs = Shown();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(dialogs[0].scripted);
    EXPECT_EQ(dialogs[0].typed, "abc");
}

TEST(InputDialog, TheProcedureCopiesAtMost4095BytesAndNoHalfCharacter)
{
    // The procedure is called directly here, without the command around it, so the test provides
    // the result buffer itself.
    g_inputDialogResult = std::make_unique<char[]>(INPUT_DIALOG_RESULT_BYTES);
    // 93 FA is 日 in CP932. Its second byte would be number 4096, so the copy must stop before the
    // first.
    const std::string across = std::string(4094, 'a') + "\x93\xfa";
    InputDialogProc(INPUT_DIALOG_OK, nullptr, across.c_str());
    EXPECT_EQ(std::string(g_inputDialogResult.get()), std::string(4094, 'a'));
    const std::string longer(5000, 'b');
    InputDialogProc(INPUT_DIALOG_OK, nullptr, longer.c_str());
    EXPECT_EQ(std::string(g_inputDialogResult.get()), std::string(4095, 'b'));
    // Released by hand, because other tests expect the pointer to be null once a dialog is over.
    g_inputDialogResult.reset();

    g_inputDialogCaption = "c";
    g_inputDialogPrompt = "p";
    g_inputDialogDefault = "d";
    // Each pair is the limit set and the limit the dialog receives. Negative values become 0 and
    // 4096 is cut to 4095, in line with the most the copy above takes.
    for (auto [limit, want] : {std::pair{8, 8}, {0, 0}, {-3, 0}, {4095, 4095}, {4096, 4095}}) {
        g_inputDialogLimit = limit;
        InputDialogDesc desc;
        // The init message fills the description from the globals set above; no typed text is
        // involved yet, hence the null.
        InputDialogProc(INPUT_DIALOG_INIT, &desc, nullptr);
        EXPECT_EQ(desc.limit, want) << limit;
        EXPECT_STREQ(desc.caption, "c");
        EXPECT_STREQ(desc.prompt, "p");
        EXPECT_STREQ(desc.defaultText, "d");
    }
}

}  // namespace
