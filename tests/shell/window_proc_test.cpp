// The window procedure: event translation, close modes against scripted answers, the maximise and restore
// cycle of window 0, refused minimise and maximise, drops and the drag map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "core/errors.h"
#include "shell/project_config.h"
#include "graphics/display_state.h"
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "tests/support/headless.h"
#include "core/input_state.h"

namespace {

// Feeds platform events to the window procedure and checks what it leaves in the input globals,
// the window record and the headless window. SetUp fills record 0 by hand for an 800 x 600 game on
// a 1920 x 1080 monitor and creates its window; no script is involved. Tests queue an event or a
// user action, then Pump delivers it and answers whether the quit message came. Two table tests
// call SetUp again for each case, because a case may close the window or ask for the end of the
// run.
struct WindowProcTest : ::testing::Test {
    HeadlessPlatform platform;
    WindowRecord* main = nullptr;
    void SetUp() override
    {
        ASSERT_EQ(AllocWindowRecords(), 0);
        main = g_windowRecords[0];
        main->width = 800;
        main->height = 600;
        SetupWindowRecord(main, "game");
        // These globals outlive a single test, so each SetUp puts them back to a framed,
        // fixed-size, unscaled window.
        g_framedMainWindow = 1;
        g_resizableMainWindow = 0;
        g_quitRequested = 0;
        g_monitorSize[0] = 1920;
        g_monitorSize[1] = 1080;
        g_displaySize[0] = g_scaledSize[0] = 800;
        g_displaySize[1] = g_scaledSize[1] = 600;
        g_windowSlotState[0] = 1;
        ASSERT_EQ(CreateEngineWindow(main, nullptr, "orvane-test", "game"), 1);
        WindowShow(main->hwnd, true);
        Pump();
    }
    // Pumps until nothing is left; answers whether the quit message came.
    bool Pump()
    {
        bool quit = false;
        for (int i = 0; i < 10; i++) {
            uint32_t code = 0;
            // Collected with |= because later passes may answer 0 again after the one that saw the
            // quit message.
            quit |= PumpEngineEvents(&code) != 0;
        }
        return quit;
    }
    void Push(EventType type)
    {
        // The handle is read at the time of the call, so push while the main window still exists.
        PlatformEvent ev;
        ev.type = type;
        ev.window = main->hwnd;
        HeadlessPushEvent(ev);
    }
    HeadlessWindowInfo Info()
    {
        for (const HeadlessWindowInfo& w : HeadlessWindows())
            if (w.id == main->hwnd) return w;
        return {};
    }
};

TEST_F(WindowProcTest, EventTranslationTable)
{
    struct Case {
        PlatformEvent event;
        const char* what;
        // A plain function pointer takes no captures, so the checks read globals,
        // g_windowRecords[0] instead of main.
        bool (*check)();
    } cases[] = {
        {{.type = EVENT_KEY_DOWN, .key = 0x41}, "key", [] { return g_lastKeyDown == 0x41; }},
        {{.type = EVENT_BUTTON_DOWN, .button = 2}, "right", [] { return g_lastMouseButton == 2; }},
        {{.type = EVENT_BUTTON_DOWN, .button = 4}, "middle", [] { return g_lastMouseButton == 4; }},
        {{.type = EVENT_BUTTON_DOWN, .button = 5}, "extra button is no mouse button", [] { return g_lastMouseButton == 4; }},
        {{.type = EVENT_DRAG_STARTED}, "drag press", [] { return g_lastMouseButton == 1; }},
        {{.type = EVENT_MOUSE_MOVE}, "move", [] { return g_mouseMoved == 128; }},
        {{.type = EVENT_WHEEL, .wheel = -240}, "wheel", [] { return g_wheelDelta == -240; }},
        {{.type = EVENT_MENU_COMMAND, .key = 0x12345}, "menu", [] { return g_lastMenuCommand == 0x2345; }},
        {{.type = EVENT_FOCUS_LOST}, "focus lost", [] { return g_windowRecords[0]->active == 0; }},
        {{.type = EVENT_FOCUS_GAINED}, "focus", [] { return g_windowRecords[0]->active == 1; }},
    };
    // The rows depend on their order, as state carries over: the extra button must leave the 4 of
    // the row before it, and the focus is lost before it is regained. The menu row shows that the
    // low 16 bits are kept, 0x12345 giving 0x2345.
    for (Case& c : cases) {
        c.event.window = main->hwnd;
        HeadlessPushEvent(c.event);
        Pump();
        EXPECT_TRUE(c.check()) << c.what;
    }
}

TEST_F(WindowProcTest, CloseModesAgainstScriptedAnswers)
{
    // Mode 0 just records a close request for the game, 1 asks the user, and 2 closes without
    // asking.
    struct Case {
        uint8_t closeMode;
        int answer;  // 0: no box expected
        bool closed, quitRequested, closeRequest;
    } cases[] = {
        {0, 0, false, false, true},
        {1, DIALOG_ANSWER_NO, false, false, false},
        {1, DIALOG_ANSWER_YES, true, true, false},
        {2, 0, true, true, false},
    };
    for (const Case& c : cases) {
        // An earlier case may have destroyed the window, so each one starts from new records and a
        // new window.
        SetUp();
        HeadlessClearDialogs();
        g_windowRequests[WINDOW_REQUEST_CLOSE] = 0;
        main->closeMode = c.closeMode;
        // Queued before the event, as the box is answered while Pump is running.
        if (c.answer) HeadlessQueueDialogAnswer(c.answer);
        Push(EVENT_CLOSE);
        bool quit = Pump();
        SCOPED_TRACE(int(c.closeMode));
        EXPECT_EQ(main->hwnd == 0, c.closed);
        EXPECT_EQ(quit, c.closed) << "closing the main window ends the main loop";
        EXPECT_EQ(g_quitRequested != 0, c.quitRequested);
        EXPECT_EQ(g_windowRequests[WINDOW_REQUEST_CLOSE] == 1, c.closeRequest);
        // Whatever the mode and the answer, no frame suspension may be left behind.
        EXPECT_EQ(g_framesSuspended, 0);
        std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
        ASSERT_EQ(boxes.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(boxes[0].text, "\xE7\xB5\x82\xE4\xBA\x86\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82"
                                     "\xE3\x82\x88\xE3\x82\x8D\xE3\x81\x97\xE3\x81\x84\xE3\x81\xA7\xE3\x81\x99"
                                     "\xE3\x81\x8B\xEF\xBC\x9F");
            EXPECT_EQ(boxes[0].buttons, DIALOG_YES_NO);
        }
        // The slot has to agree with the handle: -1 once closed, still 1 when the user said no or
        // the close was just recorded.
        EXPECT_EQ(g_windowSlotState[0], c.closed ? -1 : 1);
    }
}

TEST_F(WindowProcTest, CloseOnlyWindowGoesWithoutEndingTheRun)
{
    WindowRecord* sub = g_windowRecords[1];
    sub->width = sub->height = 128;
    SetupWindowRecord(sub, "sub");
    sub->closeMode = 3;
    ASSERT_EQ(CreateEngineWindow(sub, nullptr, "orvane-test_sub_1", "sub"), 1);
    g_windowSlotState[1] = 1;
    PlatformEvent close{.type = EVENT_CLOSE, .window = sub->hwnd};
    HeadlessPushEvent(close);
    // No quit message may come from a sub-window, whereas closing window 0 ends the main loop.
    EXPECT_FALSE(Pump());
    EXPECT_EQ(sub->hwnd, 0);
    EXPECT_EQ(g_windowSlotState[1], -1);
    EXPECT_EQ(g_quitRequested, 0);
    // Made again, the class is not registered a second time.
    ASSERT_EQ(CreateEngineWindow(sub, nullptr, "orvane-test_sub_1", "sub"), 1);
    EXPECT_EQ(HeadlessClassRegistrations("orvane-test_sub_1"), 1);
}

TEST_F(WindowProcTest, OutsideQuitClosesWithoutAsking)
{
    // The event names no window; the procedure still has to close the main one and set the quit
    // flag.
    PlatformEvent quit{.type = EVENT_QUIT};
    HeadlessPushEvent(quit);
    EXPECT_TRUE(Pump());
    EXPECT_TRUE(HeadlessDialogs().empty());
    EXPECT_EQ(g_quitRequested, 1);
    EXPECT_EQ(main->hwnd, 0);
}

TEST_F(WindowProcTest, MaximiseAndRestoreCycle)
{
    HeadlessUserSetShowState(main->hwnd, WINDOW_STATE_MAXIMIZED);
    Pump();
    EXPECT_EQ(g_windowRequests[WINDOW_REQUEST_MAXIMIZE], 1);
    EXPECT_EQ(g_mainMaximized, 1);
    EXPECT_EQ(g_scaledWindow, 1);
    // The window is created with a fixed size, so the resizable flag belongs to the maximised
    // state and must be gone after the restore.
    EXPECT_TRUE(Info().flags & WINDOW_RESIZABLE);
    // The picture fits inside the maximised client area.
    int cw = 0, ch = 0;
    WindowGetClientSize(main->hwnd, &cw, &ch);
    EXPECT_EQ(g_displaySize[0], cw);
    EXPECT_EQ(g_displaySize[1], ch);
    EXPECT_EQ(g_scaledSize[1], ch);
    // The client area is wider than the game's 4:3, so its height decides the scale. A client
    // height of 900, for instance, would give a width of 800 * 900 / 600 = 1200.
    EXPECT_EQ(g_scaledSize[0], 800 * ch / 600);
    HeadlessUserSetShowState(main->hwnd, WINDOW_STATE_NORMAL);
    Pump();
    EXPECT_EQ(g_mainMaximized, 0);
    EXPECT_EQ(g_scaledWindow, 0);
    // The restore must be complete, with nothing left pending to change a later size event.
    EXPECT_EQ(g_restorePending, 0);
    EXPECT_FALSE(Info().flags & WINDOW_RESIZABLE);
    EXPECT_EQ(g_scaledSize[0], 800);
    EXPECT_EQ(g_scaledSize[1], 600);
    EXPECT_EQ(Info().width, 800);
    EXPECT_EQ(Info().height, 600);
}

TEST_F(WindowProcTest, RefusedMinimiseAndMaximiseAreRecordedAndUndone)
{
    main->minimizeAllowed = 0;
    main->maximizeAllowed = 0;
    HeadlessUserSetShowState(main->hwnd, WINDOW_STATE_MINIMIZED);
    Pump();
    // The request is recorded even though the action is refused, so the game can still learn what
    // the user tried.
    EXPECT_EQ(g_windowRequests[WINDOW_REQUEST_MINIMIZE], 1);
    EXPECT_EQ(Info().state, WINDOW_STATE_NORMAL);
    HeadlessUserSetShowState(main->hwnd, WINDOW_STATE_MAXIMIZED);
    // The undo is carried out within the pump too, so the state is back to normal before the
    // checks.
    Pump();
    EXPECT_EQ(g_windowRequests[WINDOW_REQUEST_MAXIMIZE], 1);
    EXPECT_EQ(Info().state, WINDOW_STATE_NORMAL);
    EXPECT_EQ(g_scaledWindow, 0);
    EXPECT_EQ(g_scaledSize[0], 800) << "the undo's restore changes no size";
}

TEST_F(WindowProcTest, UserResizeKeepsTheGameAspect)
{
    DisplayRect outer{};
    WindowGetRect(main->hwnd, &outer);
    // Dragging the right edge to a client of 1000 x 600: the bottom follows to 750.
    HeadlessUserSetRect(main->hwnd, outer.x, outer.y, outer.width + 200, outer.height);
    Pump();
    EXPECT_EQ(Info().width, 1000);
    EXPECT_EQ(Info().height, 750);
    EXPECT_EQ(g_scaledSize[0], 1000);
    EXPECT_EQ(g_scaledSize[1], 750);
    // The drag limits: a quarter of the game's smaller side up to the monitor.
    EXPECT_EQ(Info().minWidth, 200);
    EXPECT_EQ(Info().minHeight, 150);
    EXPECT_EQ(Info().maxWidth, 1440);
    EXPECT_EQ(Info().maxHeight, 1080);
}

TEST_F(WindowProcTest, DropsReplaceTheListAsLogicalPaths)
{
    PlatformEvent drop{.type = EVENT_DROP_FILES, .window = main->hwnd};
    // The platform hands over UTF-8 with forward slashes; the list holds code page 932 with
    // backslashes.
    drop.files = {"/home/u/\xE3\x82\xBD/a.png", "/tmp/b.txt"};
    HeadlessPushEvent(drop);
    Pump();
    ASSERT_EQ(g_droppedFileCount, 2);
    EXPECT_EQ(g_droppedFiles[0], "\\home\\u\\\x83\x5C\\a.png") << "the trail byte 5C is no separator";
    EXPECT_EQ(g_droppedFiles[1], "\\tmp\\b.txt");
    // A long name is cut to 260 bytes, never inside a double-byte character.
    std::string longName = "/" + std::string(258, 'x') + "\xE3\x82\xA2";
    // More files than the list accepts: it stops at 65536. The long name goes first so that it is
    // among those kept.
    drop.files.assign(70000, "/c");
    drop.files[0] = longName;
    HeadlessPushEvent(drop);
    Pump();
    EXPECT_EQ(g_droppedFileCount, 65536);
    EXPECT_EQ(g_droppedFiles.size(), 65536u);
    EXPECT_EQ(g_droppedFiles[0].size(), 259u);
    // Entry 1 held b.txt after the first drop, so this also shows that a new drop replaces the
    // list instead of adding to it.
    EXPECT_EQ(g_droppedFiles[1], "\\c");
}

// The screen buffer's reallocations fail while this answers nonzero; it counts the reallocations asked.
int g_screenBufferRequests = 0;
// Answers 1 whatever size is asked for. The count proves that the code under test really reached a
// reallocation.
int RefuseScreenBuffer(int32_t, int32_t)
{
    g_screenBufferRequests++;
    return 1;
}

// Builds the expected report with the engine's own lookup and formatting, so the test does not
// depend on the wording; the limit leaves one byte for the terminator.
std::string ScreenBufferReportText()
{
    const FormatArg args[] = {MakeFormatArg("")};
    return FormatWithArgs(LookupErrorText(104030), args, 1, ERROR_BUFFER_BYTES - 1);
}

TEST_F(WindowProcTest, ScreenBufferThatCannotBeHadInTheSizeHandlersEndsTheRun)
{
    // The same failure is reached three ways: by calling each handler directly, and by a user's
    // resize that arrives through the event queue.
    struct Case {
        const char* what;
        void (*run)(WindowProcTest& test);
    } cases[] = {
        {"size handler", [](WindowProcTest& t) { HandleSize(t.main); }},
        {"drag limits",
         [](WindowProcTest& t) {
             MinMaxInfo info{};
             HandleGetMinMaxInfo(t.main, &info);
         }},
        {"a resize the user drags",
         [](WindowProcTest& t) {
             DisplayRect outer{};
             WindowGetRect(t.main->hwnd, &outer);
             HeadlessUserSetRect(t.main->hwnd, outer.x, outer.y, outer.width + 200, outer.height);
             t.Pump();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // A real buffer must exist before the hook is set, or there would be no old one to keep.
        ASSERT_EQ(ReallocScreenBuffer(800, 600), 0);
        const size_t bytes = g_screenBuffer.pixels.size();
        // Cleared so that the report and quit flag of the previous case cannot satisfy this one.
        g_errorMessageText[0] = '\0';
        g_quitRequested = 0;
        g_screenBufferRequests = 0;
        SetScreenBufferFailureHook(RefuseScreenBuffer);
        c.run(*this);
        // The hook is global, so it is removed before the checks and before the next case
        // allocates its buffer.
        SetScreenBufferFailureHook(nullptr);
        // At least one rather than exactly one, since a single resize can ask more than once.
        EXPECT_GE(g_screenBufferRequests, 1);
        EXPECT_EQ(std::string(g_errorMessageText), ScreenBufferReportText());
        EXPECT_EQ(g_quitRequested.load(), 1) << "the report is fatal";
        EXPECT_EQ(g_screenBuffer.width, 800) << "the old buffer is kept";
        EXPECT_EQ(g_screenBuffer.height, 600);
        // Size fields and pixel storage must both be untouched; a new size over the old storage
        // would let drawing run past its end.
        EXPECT_EQ(g_screenBuffer.pixels.size(), bytes);
    }
}

}  // namespace
