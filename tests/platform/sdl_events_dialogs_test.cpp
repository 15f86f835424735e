// The SDL backend without a display, on SDL's dummy video driver: a drop comes out as one event with all its
// files, the dialogs run their own loop on scripted SDL events while other windows' events wait for the
// next pump, and the main thread's wait ends for an SDL event or a wake from another thread (keeping the
// event it took for the pump) and serves a request without ending.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/input_dialog.h"
#include "platform/text.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "tests/support/run_report.h"
#include "tests/support/watchdog.h"

namespace {

// Runs each test on a freshly started SDL platform with one game window. Tests push SDL events
// into SDL's queue by window id, then let EventsPump, EventsWait or a dialog's own loop take them.
// The window has two numbers: `window` is the engine's, found in PlatformEvent, and `sdlWindow` is
// SDL's, needed in pushed events.
class SdlDummy : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // gtest calls TearDown after a skip in SetUp too; `started` is still false then, so
        // nothing is shut down that never started.
        if (PlatformInitWith(PLATFORM_SDL) != 0) GTEST_SKIP() << "SDL's dummy video driver does not start";
        started = true;
        WindowDesc desc{"game", WINDOW_POS_CENTERED, WINDOW_POS_CENTERED, 64, 48, WINDOW_FRAMED | WINDOW_VISIBLE};
        window = WindowCreate(desc);
        ASSERT_NE(window, 0);
        // WindowCreate gives no SDL id, so the ids from 1 to 63 are tried and the first that names
        // a window is taken.
        for (Uint32 id = 1; id < 64 && sdlWindow == 0; id++)
            if (SDL_GetWindowFromID(id)) sdlWindow = id;
        ASSERT_NE(sdlWindow, 0u);
        // Events raised by making the window are thrown away, so a test sees what it pushed
        // itself.
        Drain();
    }
    void TearDown() override
    {
        if (started) PlatformShutdown();
    }

    std::vector<PlatformEvent> Drain()
    {
        std::vector<PlatformEvent> out;
        EventsPump(out);
        return out;
    }

    // The SDL id the next window gets: SDL numbers its windows in the order they are made.
    static Uint32 NextSdlWindow()
    {
        // If the probe gets id 3, the next window gets 4. The probe uses up an id itself, so ask
        // again before each dialog and make no other window in between.
        SDL_Window* probe = SDL_CreateWindow("", 0, 0, 8, 8, SDL_WINDOW_HIDDEN);
        Uint32 id = SDL_GetWindowID(probe);
        SDL_DestroyWindow(probe);
        return id + 1;
    }

    // The file name is a copy from SDL's allocator because whoever takes a drop event frees it
    // with SDL_free. Begin and complete events carry no name.
    void PushDrop(Uint32 type, const char* file)
    {
        SDL_Event e{};
        e.type = type;
        e.drop.windowID = sdlWindow;
        e.drop.file = file ? SDL_strdup(file) : nullptr;
        SDL_PushEvent(&e);
    }

    // The window need not exist yet: the event stays in SDL's queue, so a dialog's keys can be
    // pushed before the call that opens it and blocks.
    static void PushKey(Uint32 windowId, SDL_Keycode sym, Uint16 mod = KMOD_NONE)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = windowId;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }

    static void PushWindowEvent(Uint32 windowId, Uint8 event)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = event;
        SDL_PushEvent(&e);
    }

    void PushClick(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = sdlWindow;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }

    bool started = false;
    int window = 0;
    Uint32 sdlWindow = 0;
};

// Collects the file list of each drop event in order, and checks on the way that it belongs to the
// given engine window.
std::vector<std::vector<std::string>> Drops(const std::vector<PlatformEvent>& events, int window)
{
    std::vector<std::vector<std::string>> out;
    for (const PlatformEvent& e : events)
        if (e.type == EVENT_DROP_FILES) {
            EXPECT_EQ(e.window, window);
            out.push_back(e.files);
        }
    return out;
}

// Counts presses of the error dialog's edit button; a test sets it to 0 before it shows a dialog.
int g_edits = 0;
void CountEdit(void*) { g_edits++; }

}  // namespace

TEST_F(SdlDummy, ADropIsOneEventWithAllItsFiles)
{
    PushDrop(SDL_DROPBEGIN, nullptr);
    PushDrop(SDL_DROPFILE, "/tmp/a.png");
    PushDrop(SDL_DROPFILE, "/tmp/b c.png");
    PushDrop(SDL_DROPCOMPLETE, nullptr);
    PushDrop(SDL_DROPBEGIN, nullptr);
    // The middle drop carries text and no file, so three begin and complete pairs yield two
    // events.
    PushDrop(SDL_DROPTEXT, "some text");
    PushDrop(SDL_DROPCOMPLETE, nullptr);
    PushDrop(SDL_DROPBEGIN, nullptr);
    PushDrop(SDL_DROPFILE, "/tmp/c.png");
    PushDrop(SDL_DROPCOMPLETE, nullptr);
    std::vector<std::vector<std::string>> drops = Drops(Drain(), window);
    ASSERT_EQ(drops.size(), 2u) << "a drop of text only is no drop of files";
    EXPECT_EQ(drops[0], (std::vector<std::string>{"/tmp/a.png", "/tmp/b c.png"}));
    EXPECT_EQ(drops[1], (std::vector<std::string>{"/tmp/c.png"}));
}

TEST_F(SdlDummy, ADropMaySpanPumps)
{
    PushDrop(SDL_DROPBEGIN, nullptr);
    PushDrop(SDL_DROPFILE, "/tmp/a.png");
    // The files taken by this pump must be kept until the complete event, which a later pump sees.
    EXPECT_TRUE(Drops(Drain(), window).empty()) << "not complete yet";
    PushDrop(SDL_DROPFILE, "/tmp/b.png");
    PushDrop(SDL_DROPCOMPLETE, nullptr);
    std::vector<std::vector<std::string>> drops = Drops(Drain(), window);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], (std::vector<std::string>{"/tmp/a.png", "/tmp/b.png"}));
}

TEST_F(SdlDummy, AMessageBoxAnswersItsKeysAndKeepsOtherWindowsEvents)
{
    if (FontUiFace() == 0) GTEST_SKIP() << "no font to draw the box with";
    struct Case {
        DialogButtons buttons;
        SDL_Keycode key;
        Uint16 mod;
        int answer;
    } cases[] = {
        {DIALOG_YES_NO, SDLK_RETURN, KMOD_NONE, DIALOG_ANSWER_YES},
        {DIALOG_YES_NO, SDLK_n, KMOD_LALT, DIALOG_ANSWER_NO},
        {DIALOG_OK_CANCEL, SDLK_ESCAPE, KMOD_NONE, DIALOG_ANSWER_CANCEL},
        {DIALOG_OK, SDLK_KP_ENTER, KMOD_NONE, DIALOG_ANSWER_OK},
    };
    for (const Case& c : cases) {
        Uint32 box = NextSdlWindow();
        PushClick(10, 20);  // for the game's window, while the box is up
        // Both events are queued before the box opens. The box must take the key as its answer and
        // set the click aside, neither dropping it nor handling it as its own.
        PushKey(box, c.key, c.mod);
        EXPECT_EQ(DialogMessageBox("caption", "終了します。よろしいですか？", c.buttons, DIALOG_ICON_QUESTION), c.answer);
        std::vector<PlatformEvent> events = Drain();
        int clicks = 0;
        for (const PlatformEvent& e : events) {
            EXPECT_NE(e.window, 0) << "the box's own events are not the engine's (type " << e.type << ")";
            if (e.type == EVENT_BUTTON_DOWN && e.window == window && e.x == 10 && e.y == 20) clicks++;
        }
        EXPECT_EQ(clicks, 1) << "the game window's click waited for the next pump";
    }
}

TEST_F(SdlDummy, TheErrorDialogClosesOnlyByItsQuitButton)
{
    if (FontUiFace() == 0) GTEST_SKIP() << "no font to draw the dialog with";
    struct Case {
        ErrorEditButton edit;
        int edits;
    } cases[] = {{ERROR_EDIT_ENABLED, 2}, {ERROR_EDIT_DISABLED, 0}, {ERROR_EDIT_ABSENT, 0}};
    for (const Case& c : cases) {
        g_edits = 0;
        Uint32 dialog = NextSdlWindow();
        // Closing the window and Escape must leave the dialog open. With edit enabled, Alt+E and
        // Return each press it, which makes 2, and Alt+X quits. With edit disabled or absent,
        // Alt+E does nothing and Return already quits, so the count stays 0.
        PushWindowEvent(dialog, SDL_WINDOWEVENT_CLOSE);
        PushKey(dialog, SDLK_ESCAPE);
        PushKey(dialog, SDLK_e, KMOD_LALT);
        PushKey(dialog, SDLK_RETURN);  // the edit button when it is enabled, else quit
        PushKey(dialog, SDLK_x, KMOD_LALT);
        ErrorDialogDesc desc{"ORVANE Debug Info.", "スクリプトエラー\r\nscript\\main.ovs(12)", c.edit,
                             "編集(&E)", "終了(&X)", CountEdit, nullptr};
        DialogShowError(desc);
        EXPECT_EQ(g_edits, c.edits) << "edit button state " << c.edit;
        // Where Return has ended the dialog, the Alt+X is still queued; it is cleared before the
        // next case.
        Drain();
    }
}

// On sdl the run report lists the programs started through ProcessSpawn, counts the error dialog's edit
// presses, and its clock counts from the platform's start (not from the machine's).
TEST_F(SdlDummy, TheRunReportListsSpawnsCountsEditsAndTimesTheRunFromItsStart)
{
    if (FontUiFace() == 0) GTEST_SKIP() << "no font to draw the dialog with";
    const std::string path = ::testing::TempDir() + "sdl_run_report_" + std::to_string(getpid()) + ".txt";
    // The fixture has already started the platform without the report variable, so it is stopped
    // and started again with the variable set. `started` follows each step, so that a failed
    // assertion in between does not make TearDown shut down twice.
    PlatformShutdown();
    started = false;
    setenv("ORVANE_HEADLESS_REPORT", path.c_str(), 1);
    // This time and afterEnd enclose the whole run, so their difference is the most the report's
    // clock may show. A clock counted from the machine's start would normally be far above it.
    const uint32_t beforeStart = ClockNowMs();
    ASSERT_EQ(PlatformInitWith(PLATFORM_SDL), 0);
    started = true;
    ASSERT_EQ(ProcessSpawn({"/bin/true"}), 0);
    Uint32 dialog = NextSdlWindow();
    PushKey(dialog, SDLK_e, KMOD_LALT);
    PushKey(dialog, SDLK_e, KMOD_LALT);
    PushKey(dialog, SDLK_x, KMOD_LALT);
    ErrorDialogDesc desc{"ORVANE Debug Info.", "text", ERROR_EDIT_ENABLED, "編集(&E)", "終了(&X)", CountEdit, nullptr};
    g_edits = 0;
    DialogShowError(desc);
    EXPECT_EQ(g_edits, 2) << "the edit handler still runs";
    PlatformShutdown();
    started = false;
    const uint32_t afterEnd = ClockNowMs();
    unsetenv("ORVANE_HEADLESS_REPORT");
    RunReport report = ReadRunReport(path);
    std::remove(path.c_str());
    ASSERT_EQ(report.ran.size(), 1u);
    EXPECT_NE(report.ran[0].find("/bin/true"), std::string::npos) << report.ran[0];
    ASSERT_EQ(report.dialogs.size(), 1u);
    EXPECT_EQ(report.dialogs[0].kind, "error");
    EXPECT_EQ(report.dialogs[0].edits, 2);
    EXPECT_GE(report.clock, 0);
    EXPECT_LE(report.clock, long(afterEnd - beforeStart)) << "the clock counts from the run's start";
}

namespace {

// The wait's cases run threads, so the suite's name puts them in the ThreadSanitizer run.
class ThreadedSdlEventsWait : public SdlDummy {
protected:
    // Runs `other` on another thread while the main thread waits; answers the wait's result.
    int WaitWhile(const std::function<void()>& other, uint32_t limit)
    {
        // The other thread may act before or after the wait begins, and the wait must give the
        // same result in both orders.
        std::thread t(other);
        // The cases expect 0 or 1, so -1 shows that no result was stored.
        int result = -1;
        FinishWithin("the main thread's wait", [&] { result = EventsWait(limit); });
        JoinWithin(t, "the other thread");
        return result;
    }
};

TEST_F(ThreadedSdlEventsWait, AnEventFromAnotherThreadEndsItAndReachesThePump)
{
    ASSERT_EQ(WaitWhile([this] { PushKey(sdlWindow, SDLK_a); }, EVENTS_WAIT_FOREVER), 1);
    std::vector<PlatformEvent> out = Drain();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, EVENT_KEY_DOWN);
    // SDL's code for the key is the lower-case 0x61, while the engine reports 0x41.
    EXPECT_EQ(out[0].key, 0x41);
}

TEST_F(ThreadedSdlEventsWait, AWakeFromAnotherThreadEndsAWaitWithoutLimit)
{
    EXPECT_EQ(WaitWhile(EventsWake, EVENTS_WAIT_FOREVER), 1);
    EXPECT_TRUE(Drain().empty()) << "the wake is no event of the engine's";
}

TEST_F(ThreadedSdlEventsWait, ARequestIsServedAndTheTimeRunsOut)
{
    // Static storage lets the lambda write the flag without a capture, since the request's context
    // pointer is null.
    static std::atomic<bool> ran{false};
    const uint32_t from = ClockNowMs();
    // The result 0 means the limit passed. Serving the request must not end the wait early, so at
    // least the full 200 ms have to go by.
    EXPECT_EQ(WaitWhile([] { RunOnMainThread([](void*) { ran = true; }, nullptr); }, 200), 0);
    EXPECT_GE(ClockNowMs() - from, 200u);
    EXPECT_TRUE(ran);
}

// The default button counts from 1 in the order of the box's buttons. A number past the last one
// falls back to the first: 3 on a yes/no box answers yes, and 2 on a box with OK alone answers OK.
TEST_F(SdlDummy, EnterPressesTheDefaultButtonAskedFor)
{
    if (FontUiFace() == 0) GTEST_SKIP() << "no font to draw the box with";
    struct Case {
        DialogButtons buttons;
        int defaultButton;
        int answer;
    } cases[] = {
        {DIALOG_YES_NO_CANCEL, 2, DIALOG_ANSWER_NO},  {DIALOG_YES_NO_CANCEL, 3, DIALOG_ANSWER_CANCEL},
        {DIALOG_OK_CANCEL, 2, DIALOG_ANSWER_CANCEL},  {DIALOG_YES_NO, 3, DIALOG_ANSWER_YES},
        {DIALOG_OK, 2, DIALOG_ANSWER_OK},             {DIALOG_YES_NO_CANCEL, 1, DIALOG_ANSWER_YES},
    };
    for (const Case& c : cases) {
        PushKey(NextSdlWindow(), SDLK_RETURN);
        EXPECT_EQ(DialogMessageBox("caption", "text", c.buttons, DIALOG_ICON_WARNING, c.defaultButton), c.answer)
            << c.buttons << " " << c.defaultButton;
    }
}

// The event holds its text in a fixed array, so a longer string would be cut to fit.
void PushText(Uint32 windowId, const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = windowId;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
}

TEST_F(SdlDummy, TheInputDialogTakesTextInCp932AndEndsOnlyByOk)
{
    if (FontUiFace() == 0) GTEST_SKIP() << "no font to draw the dialog with";
    const Uint32 dialog = NextSdlWindow();
    // Neither the close nor Escape may end the dialog; the typing after them would otherwise be
    // lost.
    PushWindowEvent(dialog, SDL_WINDOWEVENT_CLOSE);
    PushKey(dialog, SDLK_ESCAPE);
    // The limit of 9 counts CP932 bytes. The field starts with 2 bytes, テスト makes 8, the emoji has
    // no CP932 form and is left out, and 太 would make 10, so it does not go in. Backspace then
    // removes ト, Left moves before ス, and "a" lands between テ and ス.
    PushText(dialog, reinterpret_cast<const char*>(u8"テスト\U0001F600太郎"));  // UTF-8, as SDL gives it
    PushKey(dialog, SDLK_BACKSPACE);
    PushKey(dialog, SDLK_LEFT);
    PushText(dialog, "a");
    PushKey(dialog, SDLK_RETURN);
    InputDialogDesc desc{"caption", "名前を入力してください", "名", 9};
    std::string result = "unchanged";
    EXPECT_EQ(DialogInputText(desc, result), 1);
    // The result is CP932, so the plain literal must be compiled to that charset too; the
    // conversion just makes the failure message readable.
    EXPECT_EQ(result, "名テaス") << TextCp932ToUtf8(result);
}

}  // namespace
