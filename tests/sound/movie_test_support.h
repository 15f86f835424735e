// Shared set-up of the movie and Flash command tests: a script world whose command table holds the
// seven commands, window 0 of 320 x 240 for a game of 320 x 240 on the headless platform, error texts
// that name their code, a game folder, and the display state the placements read.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "core/errors.h"
#include "core/movie_state.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/window.h"
#include "script/variables.h"
#include "shell/engine_window.h"
#include "sound/media_placement.h"
#include "sound/movie.h"
#include "tests/support/command_table.h"
#include "tests/support/game_folder.h"
#include "tests/support/script_world.h"

// Sets up what a movie or Flash command needs and gives tests short calls for running one.
// Commands read their arguments from the script world's current instruction, so each wrapper sets
// the instruction and then calls the command. Placements read this shared display state through
// the source installed in SetUp, and a test may change it between commands. Platform events do
// nothing by themselves: RunEvents, or the test, has to pump them and pass them to the window
// procedure.
inline MediaDisplay g_testDisplay;

struct MovieCmdTest : ::testing::Test {
    ScriptWorld world;
    GameFolder game;
    WindowRecord record;
    static constexpr int32_t INT_VAR = 1000;

    void SetUp() override
    {
        record.number = 0;
        record.width = 320, record.height = 240;
        record.hwnd = WindowCreate({"m", 0, 0, 320, 240, 0});
        // A fatal failure here skips the test's body, but TearDown still runs.
        ASSERT_GT(record.hwnd.load(), 0);
        g_windowRecords[0] = &record;
        // The object is shared by all tests of the program, so what an earlier test left in it is
        // cleared first.
        g_testDisplay = {};
        g_testDisplay.scaledWidth = 320, g_testDisplay.scaledHeight = 240;
        g_testDisplay.displayWidth = 320, g_testDisplay.displayHeight = 240;
        SetMediaDisplaySource([](MediaDisplay* out) { *out = g_testDisplay; });
        for (uint8_t slot : {SLOT_MOVIE_PLAY, SLOT_MOVIE_STOP, SLOT_MOVIE_QUERY, SLOT_MOVIE_ARGS_ONLY, SLOT_FLASH_PLAY,
                             SLOT_FLASH_CLOSE, SLOT_FLASH_QUERY}) {
            const CommandDef& def = CanonicalCommandTable()[slot];
            world.DefineCommand(slot, def.name, def.params);
        }
        // Static because g_errorTexts keeps bare pointers to the texts, which must outlive this
        // call.
        static const int32_t CODES[] = {101510, 101520, 900090};
        static std::string texts[std::size(CODES)];
        for (size_t i = 0; i < std::size(CODES); i++) {
            texts[i] = "#" + std::to_string(CODES[i]);
            g_errorCodes[g_errorTextCount] = CODES[i];
            g_errorTexts[g_errorTextCount++] = texts[i].c_str();
        }
        world.DeclareInt(INT_VAR);
        ASSERT_EQ(AudioOpen(), 0);
        // Comes last, so that a test starts with no error left from the set-up.
        ScriptWorld::ClearErrors();
    }
    void TearDown() override
    {
        // Both back ends are released whichever the test used, and before AudioClose, because a
        // movie's sound plays through an audio buffer.
        ReleaseDirectShowGraph();
        CloseMciMovie();
        ReleaseFlashControl();
        DestroyFlashWindow();
        AudioClose();
        // The record is a member of the fixture, so the global must not point to it after the
        // test.
        g_windowRecords[0] = nullptr;
        ScriptWorld::ClearErrors();
    }

    static ArgDef Str(uint8_t id, const std::string& text) { return {id, 1, 0, ExprCode().Text(text)}; }
    // The operator 0 sets the value; the movie tests also use 1 to add and 4 to divide.
    static ArgDef Int(uint8_t id, int64_t v, uint8_t op = 0) { return {id, 1, op, ExprCode().Num(v)}; }
    // The variable's number is cut to 16 bits, so it must not exceed 65535.
    static ArgDef Out(uint8_t id, int32_t var) { return {id, 1, 0, ExprCode().Out(uint16_t(var))}; }

    int Play(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return CmdMoviePlay();
    }
    int Stop()
    {
        world.SetInstruction({});
        return CmdMovieStop();
    }
    int64_t MovieQuery(int id)
    {
        // The -99 shows up in the result if the query stores nothing, where a leftover 0 could
        // pass for an answer.
        SetVarElementInt(INT_VAR, 0, -99);
        world.SetInstruction({Int(uint8_t(id), 1), Out(6, INT_VAR)});
        EXPECT_EQ(CmdMovieQuery(), 0);
        return GetVarElementInt(INT_VAR, 0);
    }
    int FlashPlay(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return CmdFlashPlay();
    }
    int FlashClose()
    {
        world.SetInstruction({});
        return CmdFlashClose();
    }
    int64_t FlashQuery(int id)
    {
        SetVarElementInt(INT_VAR, 0, -99);
        // The Flash query takes its output variable as argument 9, the movie query as argument 6.
        world.SetInstruction({Int(uint8_t(id), 1), Out(9, INT_VAR)});
        EXPECT_EQ(CmdFlashQuery(), 0);
        return GetVarElementInt(INT_VAR, 0);
    }

    // Sleeps on the virtual clock, handing the movie events window 0 receives to the window procedure,
    // until `until` holds or `limitMs` went by. The events of the types seen are counted.
    template <class F>
    std::vector<PlatformEvent> RunEvents(F until, uint32_t limitMs = 10000)
    {
        std::vector<PlatformEvent> seen;
        const uint32_t start = ClockNowMs();
        // The condition is tested before each sleep, so one that already holds returns an empty
        // list without moving the clock. A batch once pumped is handled to its end.
        while (!until() && ClockNowMs() - start < limitMs) {
            ClockSleep(10);
            std::vector<PlatformEvent> events;
            EventsPump(events);
            for (const PlatformEvent& e : events) {
                seen.push_back(e);
                if (e.type == EVENT_MOVIE_GRAPH || e.type == EVENT_MOVIE_NOTIFY) EngineWindowProc(&record, e);
            }
        }
        return seen;
    }
    static int Count(const std::vector<PlatformEvent>& events, EventType type)
    {
        int n = 0;
        for (const PlatformEvent& e : events) n += e.type == type;
        return n;
    }
};
