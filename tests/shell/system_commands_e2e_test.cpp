// The real program, headless, on a generated game whose script shows a Yes/No/Cancel box (answered No
// from the scripted-input file) and a text-input dialog with a limit of 8 bytes ("テスト太郎" typed,
// "テスト太" stored), times 40 frames at 20 frames a second, turns the keyboard off across a key press and
// on for another, shows a menu popup and reads its choice, deletes and queries a menu folder, hides the
// cursor, warps it, sets a shape and a cursor made from a 16 x 16 PNG layer, reads a registry value that is
// not there, clears the screen-saver block and stops script timer 2 for a second. It ends at once when
// every check holds, after a long wait otherwise; the exit status and the run report's clock, spawns,
// dialog, popup, cursor and screen-saver lines say what happened.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/support/config_writers.h"
#include "tests/support/error_text_writer.h"
#include "tests/support/game_folder.h"
#include "tests/support/image_writers.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

namespace {

using C = ExprCode;
constexpr uint16_t PASSED = 1000, OUT = 1001, TEXT_OUT = 1002, T0 = 1003, T1 = 1004, BUTTON = 1005, TYPED = 1006,
                   OK = 1007;
constexpr int FAIL_WAIT_FRAMES = 3000;  // 150 s at 20 frames a second
constexpr int CURSOR_SIDE = 16, HOT_X = 3, HOT_Y = 4;
constexpr int64_t POPUP_ID = 70000;
constexpr uint8_t SLOT_DIALOG = 10, SLOT_FRAME_RATE = 23, SLOT_INPUT = 35, SLOT_MENU_SET = 48, SLOT_MENU_SHOW = 49,
                  SLOT_MENU_DELETE = 50, SLOT_MENU_QUERY = 51, SLOT_CURSOR = 55, SLOT_REGISTRY = 61,
                  SLOT_PAUSE = 76;

// Plain literals here are CP932; u8 ones UTF-8.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

int g_checks = 0;
// An assigned value that begins with a variable's element would be read as a reference: each value
// starts with a number.
void Check(ScriptAssembler& s, const C& condition)
{
    s.Set(C().Var(PASSED), C().Num(int64_t(1) << g_checks++).Then(condition).Op('*'), 1);
}
// low < value < high, for a value pushed by `value`.
void CheckBetween(ScriptAssembler& s, const C& value, int64_t low, int64_t high)
{
    Check(s, C(value).Num(low).Op('>'));
    Check(s, C().Num(high).Then(value).Op('>'));
}
C Timer(int n) { return ArrayElement(1, {n}); }
C KeyCounter(int vk) { return ArrayElement(109, {vk}); }

ScriptAssembler Game()
{
    g_checks = 0;
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Emit(1, {TextArg(0, "cur"), TextArg(29, "cur.png"), IntArg(7, 1), IntArg(1, 0)});
    // A Yes/No/Cancel box with No the default, then a text-input dialog that takes 8 bytes.
    s.Wait(1);
    s.Emit(SLOT_DIALOG, {TextArg(0, "確認"), TextArg(1, "セーブしますか？"), IntArg(15, 1),
                         IntArg(18, 2), IntArg(19, 2), ExprArg(11, C().Out(BUTTON))});
    s.Emit(SLOT_DIALOG, {IntArg(16, 1), TextArg(0, "名前"), TextArg(1, "名前を入力してください"),
                         IntArg(17, 8), ExprArg(10, C().Out(TYPED)), ExprArg(11, C().Out(OK))});
    Check(s, C().Var(BUTTON).Num(2).Op('='));
    Check(s, C().Var(OK).Num(1).Op('='));
    Check(s, C().Var(TYPED).Text("テスト太").Op('='));
    // 40 frames at 20 frames a second: 2000 ms, within a frame's interval.
    s.Emit(SLOT_FRAME_RATE, {IntArg(0, 20)});
    s.Wait(1);
    s.Set(C().Var(T0), C().Num(0).Then(Timer(1)).Op('+'));
    s.Wait(40);
    s.Set(C().Var(T1), C().Num(0).Then(Timer(1)).Op('+'));
    CheckBetween(s, C().Var(T1).Var(T0).Op('-'), 1999, 2051);
    // The keyboard off while 'A' goes down and up (at 2500 and 2600 ms): its slot never counts.
    s.Emit(SLOT_INPUT, {IntArg(0, 0)});
    s.WaitMs(900);
    // A key slot counts up while its key is held and stays at 0 or below otherwise.
    Check(s, C().Num(1).Then(KeyCounter('A')).Op('>'));
    s.Emit(SLOT_INPUT, {IntArg(0, 1)});
    // On again: 'B' (down at 3500 ms) counts.
    s.Loop(100).If(C().Then(KeyCounter('B')).Num(0).Op('>')).LoopBreak().EndIf().Wait(1).EndLoop();
    Check(s, C().Then(KeyCounter('B')).Num(0).Op('>'));
    Check(s, C().Num(1).Then(KeyCounter('A')).Op('>'));
    // A popup of a folder; the scripted choice comes back as the menu command's low 16 bits.
    s.Emit(SLOT_MENU_SET, {TextArg(0, "pop/"), TextArg(1, "pop"), IntArg(2, 1)});
    s.Emit(SLOT_MENU_SET, {TextArg(0, "pop/one"), TextArg(1, "一つ目"), IntArg(2, 1), IntArg(6, POPUP_ID)});
    s.Emit(SLOT_MENU_SET, {TextArg(0, "pop/two"), TextArg(1, "二つ目"), IntArg(2, 2), IntArg(6, 2)});
    s.Emit(SLOT_MENU_SHOW, {TextArg(0, "pop/"), IntArg(1, 1)});
    s.Wait(3);
    Check(s, C().Var(97).Num(POPUP_ID & 0xFFFF).Op('='));
    // A folder deleted with its item, then asked for.
    s.Emit(SLOT_MENU_SET, {TextArg(0, "gone/"), TextArg(1, "gone"), IntArg(2, 3)});
    s.Emit(SLOT_MENU_SET, {TextArg(0, "gone/x"), TextArg(1, "x"), IntArg(2, 1)});
    s.Emit(SLOT_MENU_DELETE, {TextArg(0, "gone/")});
    s.Set(C().Var(OUT), C().Num(9));
    s.Emit(SLOT_MENU_QUERY, {ExprArg(0, C().Out(OUT)), TextArg(1, "gone/"), IntArg(3, 1)});
    Check(s, C().Var(OUT).Num(0).Op('='));
    s.Emit(SLOT_MENU_QUERY, {ExprArg(0, C().Out(OUT)), TextArg(1, "pop/"), IntArg(3, 1)});
    Check(s, C().Var(OUT).Num(1).Op('='));
    // The cursor: hidden, warped, a shape, then a picture from the layer.
    s.Emit(SLOT_CURSOR, {IntArg(0, 0)});
    s.Emit(SLOT_CURSOR, {IntArg(5, 10), IntArg(6, 20)});
    s.Emit(SLOT_CURSOR, {IntArg(7, 1)});
    s.Emit(SLOT_CURSOR, {IntArg(8, HOT_X), IntArg(9, HOT_Y), TextArg(10, "cur")});
    // A registry value that is not there clears both variables.
    s.Set(C().Var(OUT), C().Num(5));
    s.Emit(SLOT_REGISTRY, {TextArg(0, "HKEY_CURRENT_USER/Software/orvane"), TextArg(1, "name"),
                           ExprArg(2, C().Out(TEXT_OUT))});
    s.Emit(SLOT_REGISTRY, {TextArg(0, "HKEY_CURRENT_USER/Software/orvane"), TextArg(1, "name"),
                           ExprArg(2, C().Out(OUT))});
    Check(s, C().Var(TEXT_OUT).Text("").Op('='));
    Check(s, C().Var(OUT).Num(0).Op('='));
    // The screen-saver block cleared; timer 2 stopped for 1000 ms falls that far behind timer 1.
    s.Emit(SLOT_PAUSE, {IntArg(0, 0)});
    s.Emit(SLOT_PAUSE, {IntArg(3, 0)});
    s.WaitMs(1000);
    s.Emit(SLOT_PAUSE, {IntArg(3, 1)});
    CheckBetween(s, C().Then(Timer(1)).Then(Timer(2)).Op('-'), 999, 1051);
    s.If(C().Var(PASSED).Num((int64_t(1) << g_checks) - 1).Op('=')).Exit().EndIf();
    s.Wait(FAIL_WAIT_FRAMES).Exit();
    return s;
}

// B, G, R, A bytes of the cursor picture's pixel (opaque, so premultiplying keeps it).
uint32_t CursorPixel(int x, int y) { return 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x80u; }

Bytes CursorPng()
{
    PngImage png;
    png.width = png.height = CURSOR_SIDE;
    png.colourType = 6;  // RGBA
    for (int y = 0; y < CURSOR_SIDE; y++)
        for (int x = 0; x < CURSOR_SIDE; x++) {
            const uint32_t p = CursorPixel(x, y);
            png.data.insert(png.data.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        }
    return BuildPng(png);
}

std::string CursorHash()
{
    uint32_t hash = 2166136261u;
    for (int y = 0; y < CURSOR_SIDE; y++)
        for (int x = 0; x < CURSOR_SIDE; x++) {
            const uint32_t p = CursorPixel(x, y);
            for (int b = 0; b < 4; b++) hash = (hash ^ uint8_t(p >> (8 * b))) * 16777619u;
        }
    char text[9];
    std::snprintf(text, sizeof text, "%08x", hash);
    return text;
}

void WriteGame(GameFolder& folder)
{
    CompiledProject project = OneScriptProject(Game());
    // The system values read: the timers, the last menu command and the key slots.
    project.initialValues = {
        DeclaredVariable(1, 1, {5}), DeclaredVariable(97, 1), DeclaredVariable(109, 1, {1024}),
        DeclaredVariable(PASSED, 1), DeclaredVariable(OUT, 1), DeclaredVariable(TEXT_OUT, 3), DeclaredVariable(T0, 1),
        DeclaredVariable(T1, 1), DeclaredVariable(BUTTON, 1), DeclaredVariable(TYPED, 3), DeclaredVariable(OK, 1)};
    WriteProject(folder, project);
    ProjectConfigFile config;
    config.width = 320;
    config.height = 240;
    config.sound = 0;
    config.title = "syscmds";
    WriteProjectConfig(folder, config);
    ErrorTextFile texts;
    // The engine keeps 256 texts: the commands' codes and the internal ones.
    AddNumberedTexts(texts, 100000, 101260);
    AddNumberedTexts(texts, 900000, 901260);
    WriteErrorTextFile(folder, texts);
    folder.Write("cur.png", CursorPng());
}

// A dialog of the report answered from the scripted input, with its caption and text (UTF-8).
void ExpectScriptedDialog(const ReportedDialog& d, const char* kind, const char* answer, const char8_t* caption,
                          const char8_t* text)
{
    SCOPED_TRACE(kind);
    EXPECT_EQ(d.kind, kind);
    EXPECT_EQ(d.answer, answer);
    EXPECT_TRUE(d.scripted);
    EXPECT_EQ(d.caption, U8(caption));
    EXPECT_EQ(d.text, U8(text));
}

TEST(SystemCommandsRun, DialogsPacingInputMenusCursorRegistryAndPause)
{
    GameFolder folder{false};
    WriteGame(folder);
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = "system-commands-run";
    run.input = "answer 7\n"
                "type " + U8(u8"テスト太郎") + "\n"
                "popup 70000\n"
                "at 2500 key down 65\nat 2600 key up 65\n"
                "at 3500 key down 66\nat 3600 key up 66\n"
                // The window is asked to close after the last line: not before the game ends.
                "at 1000000 move 1 1\n";
    const ProgramResult result = RunProgram(folder, run);
    ASSERT_EQ(result.status, 0);
    const RunReport& report = result.report;
    ASSERT_TRUE(report.complete);
    std::string shown;
    for (const ReportedDialog& d : report.dialogs) shown += " [" + d.kind + "] " + d.text;
    ASSERT_EQ(report.dialogs.size(), 2u) << "the box and the input dialog, nothing else:" << shown;
    const ReportedDialog& box = report.dialogs[0];
    ExpectScriptedDialog(box, "message-box", "7", u8"確認", u8"セーブしますか？");
    EXPECT_EQ(box.buttons, "yes-no-cancel");
    EXPECT_EQ(box.defaultButton, 2);
    EXPECT_EQ(box.icon, 2);
    const ReportedDialog& input = report.dialogs[1];
    ExpectScriptedDialog(input, "input", "1", u8"名前", u8"名前を入力してください");
    EXPECT_EQ(input.defaultText, "");
    EXPECT_EQ(input.limit, 8);
    EXPECT_EQ(input.typed, U8(u8"テスト太"));
    EXPECT_GT(report.clock, 4500) << "past the key press at 3500 ms and the second of the stopped timer";
    EXPECT_LT(report.clock, 20000) << "a check failed: the run waited";
    EXPECT_TRUE(report.spawned.empty());
    ASSERT_EQ(report.popups.size(), 1u);
    const ReportedPopup& popup = report.popups[0];
    EXPECT_EQ(popup.answer, POPUP_ID);
    EXPECT_TRUE(popup.scripted);
    EXPECT_EQ(popup.items, std::vector<std::string>({TextCp932ToUtf8("一つ目"), TextCp932ToUtf8("二つ目")}));
    // The cursor at the end: shown again by the shutdown, at (10, 20) of the client area (the main window
    // stands centred on the headless 1920 x 1080 desktop, its client area at (803, 446)), with the
    // layer's picture.
    const ReportedCursor& cursor = report.cursor;
    EXPECT_TRUE(cursor.shown);
    EXPECT_EQ(cursor.x, 803 + 10);
    EXPECT_EQ(cursor.y, 446 + 20);
    EXPECT_TRUE(cursor.picture);
    EXPECT_EQ(cursor.width, CURSOR_SIDE);
    EXPECT_EQ(cursor.height, CURSOR_SIDE);
    EXPECT_EQ(cursor.hotX, HOT_X);
    EXPECT_EQ(cursor.hotY, HOT_Y);
    EXPECT_EQ(cursor.hash, CursorHash());
    // The window's focus inhibited the screen saver; clearing the block allowed it again.
    ASSERT_GE(report.screenSaver.size(), 2u);
    EXPECT_TRUE(report.screenSaver[0].inhibited);
    const ReportedScreenSaverChange& last = report.screenSaver.back();
    EXPECT_FALSE(last.inhibited);
    EXPECT_GT(last.at, 3500);
    EXPECT_LT(last.at, report.clock - 900);
}

}  // namespace
