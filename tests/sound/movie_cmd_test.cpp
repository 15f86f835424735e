// The movie commands on the headless platform: the file check and its errors, over-long names, plays
// that cannot start in either back end, the rectangle's operators and resets, queries, stop's resets,
// the movie's volume on its sound, and the end of a movie in both back ends.
#include <gtest/gtest.h>

#if ORVANE_MOVIES
#include <cstring>

#include "platform/child_area.h"
#include "tests/sound/movie_test_support.h"
#include "tests/support/movie_writer.h"

namespace {

// Plays small generated clips through the play, stop and query commands, then reads the movie
// globals, the last error and the sound buffer to see what each command did. g_movieUseDirectShow
// picks the back end: tests that leave it alone expect the graph, and 0 gives the command-driven
// one. A movie's end takes effect only once its event is pumped and handed to EngineWindowProc, so
// tests of the end must do both. The threaded test gives its commands from a second thread while
// the main thread pumps events and moves the window.
struct MovieCommandTest : MovieCmdTest {
    void WriteClip(const std::string& name, MovieRow row = MOVIE_MPEG4_AVI)
    {
        std::string error;
        game.Write(name, std::string_view());  // makes its folders
        // A failed ASSERT leaves only this helper, so the calling test still runs on without its
        // clip.
        ASSERT_EQ(WriteMovieFile(game.NativePath(name), {.row = row, .framesPerColour = 2}, &error), 0) << error;
    }
    // The volume of the only sound buffer there is.
    static int32_t OnlyBufferVolume()
    {
        // Tries ids 1 to 15 and takes the first that answers. With no buffer the result is 1,
        // which no case can expect because attenuations are 0 or below.
        for (int id = 1; id < 16; id++) {
            int32_t v = 1;
            if (AudioBufferGetVolume(id, &v) == 0) return v;
        }
        return 1;
    }
};

TEST_F(MovieCommandTest, AMissingFileIsFatal104060)
{
    // The name is reported as the engine keeps it, lower-cased and with a backslash, not as the
    // script wrote it.
    EXPECT_EQ(Play({Str(0, "cg/None.MPG"), Int(1, 1)}), -1);
    // 104060 has its own text: "[name]ファイルが存在しません。"
    EXPECT_NE(std::strstr(g_errorMessageText, "[cg\\none.mpg]"), nullptr) << g_errorMessageText;
    EXPECT_EQ(g_quitRequested.load(), 1);
    EXPECT_EQ(g_moviePlaying.load(), 0);
}

TEST_F(MovieCommandTest, NamesOf260BytesAreKeptAndLongerOnesRefused)
{
    // 260 bytes in all, no component past the file system's 255.
    const std::string fits = std::string(200, 'a') + "\\" + std::string(55, 'b');
    // 200 + 1 + 55 characters and the 4 of ".avi" make exactly 260.
    WriteClip(fits + ".avi");
    // Script texts name folders with '/'; the name is kept with '\\'.
    std::string scriptName = fits + ".avi";
    scriptName[200] = '/';
    ASSERT_EQ(Play({Str(0, scriptName), Int(2, 7)}), 0);
    EXPECT_EQ(std::string(g_movieFile), fits + ".avi");
    ScriptWorld::ClearErrors();
    // No file of this name exists, yet the report is 900090 and not the fatal 104060, so the
    // length is checked before the file is looked for. The 99 must not reach the rectangle either.
    EXPECT_EQ(Play({Str(0, std::string(261, 'b')), Int(2, 99)}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 900090);
    EXPECT_EQ(std::string(g_movieFile), fits + ".avi");
    EXPECT_EQ(g_movieRect.x, 7);  // nothing changed
}

TEST_F(MovieCommandTest, TheNameIsLowerCasedAndTheRectangleResetAndMoved)
{
    WriteClip("movie\\clip.avi");
    // Play's ids for the rectangle and the volume are one above the query's: 3 sets y, which query
    // 2 reads, and 6 sets the volume, which query 5 reads.
    ASSERT_EQ(Play({Str(0, "Movie/CLIP.avi"), Int(3, 5), Int(6, 128)}), 0);
    EXPECT_STREQ(g_movieFile, "movie\\clip.avi");
    EXPECT_EQ(MovieQuery(1), 0);
    EXPECT_EQ(MovieQuery(2), 5);
    EXPECT_EQ(MovieQuery(3), 320);
    EXPECT_EQ(MovieQuery(4), 240);
    EXPECT_EQ(MovieQuery(5), 128);
    // The operator works on the stored value, so x goes from 0 to 10 and then to 20.
    EXPECT_EQ(Play({Int(2, 10, 1)}), 0);  // += 10
    EXPECT_EQ(Play({Int(2, 10, 1)}), 0);
    EXPECT_EQ(MovieQuery(1), 20);
    EXPECT_EQ(Play({Int(3, 0, 4)}), 0);  // /= 0 keeps
    EXPECT_EQ(MovieQuery(2), 5);
    // Naming the same file again counts as a new file: x falls from 20 to 0 and y from 5 to 0,
    // while the given width of 100 is applied after the reset.
    EXPECT_EQ(Play({Str(0, "movie/clip.avi"), Int(4, 100)}), 0);  // a new file resets what it does not give
    EXPECT_EQ(MovieQuery(1), 0);
    EXPECT_EQ(MovieQuery(2), 0);
    EXPECT_EQ(MovieQuery(3), 100);
    EXPECT_EQ(MovieQuery(4), 240);
}

TEST_F(MovieCommandTest, PlaysThatCannotStart)
{
    // Both files exist, so the fatal file check passes and the failure comes from opening them.
    game.Write("garbage.mpg", std::string(3000, '\x11'));
    game.Write("empty.mpg", std::string_view());
    struct Case {
        const char* what;
        uint8_t graph;
        const char* file;  // nullptr: only id 1 after a stop
        int answer;
        int32_t error;
    } cases[] = {
        {"graph: only id 1 after a stop", 1, nullptr, -1, 101510},
        {"graph: garbage", 1, "garbage.mpg", -1, 101520},
        {"graph: empty", 1, "empty.mpg", -1, 101520},
        {"command-driven: only id 1 after a stop", 0, nullptr, 0, 0},
        {"command-driven: garbage", 0, "garbage.mpg", 0, 0},
        {"command-driven: empty", 0, "empty.mpg", 0, 0},
    };
    for (const Case& c : cases) {
        // The graph refuses with -1 and an error, while the command-driven back end answers 0 and
        // reports nothing. Neither asks the program to quit or leaves a movie marked as playing.
        g_movieUseDirectShow = c.graph;
        // Stop empties the kept file name, so the cases without a file have nothing left from the
        // case before.
        Stop();
        ScriptWorld::ClearErrors();
        const int answer = c.file ? Play({Str(0, c.file), Int(1, 1)}) : Play({Int(1, 1)});
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(ScriptWorld::LastError(), c.error) << c.what;
        EXPECT_EQ(g_quitRequested.load(), 0) << c.what;
        EXPECT_EQ(g_moviePlaying.load(), 0) << c.what;
        EXPECT_EQ(g_mciMovieOpen.load(), 0) << c.what;
    }
}

TEST_F(MovieCommandTest, StopResetsTheFileThePlayingFlagAndTheVolume)
{
    WriteClip("clip.avi");
    // The volume of 64 is given so that the 256 read after the stop proves a reset to full volume.
    ASSERT_EQ(Play({Str(0, "clip.avi"), Int(6, 64), Int(1, 1)}), 0);
    EXPECT_EQ(MovieQuery(0), 1);
    EXPECT_TRUE(MovieCoversScreen());
    EXPECT_EQ(Stop(), 0);
    EXPECT_STREQ(g_movieFile, "");
    EXPECT_EQ(MovieQuery(0), 0);
    EXPECT_EQ(MovieQuery(5), 256);
    EXPECT_EQ(g_directShow.graphBuilder, 0);
    EXPECT_FALSE(MovieCoversScreen());
}

TEST_F(MovieCommandTest, TheVolumeActsOnTheMoviesSound)
{
    WriteClip("clip.avi");
    struct Case {
        uint8_t graph;
        int64_t volume;
        int32_t want;
    } cases[] = {{1, 0, -10000}, {1, 1, -9632}, {1, 128, -1204}, {1, 256, 0}, {0, 0, -10000}, {0, 128, -602}, {0, 256, 0}};
    for (const Case& c : cases) {
        // Both back ends are released before each case, so that OnlyBufferVolume cannot find the
        // buffer of the movie before.
        ReleaseDirectShowGraph();
        CloseMciMovie();
        g_movieUseDirectShow = c.graph;
        ASSERT_EQ(Play({Str(0, "clip.avi"), Int(1, 1)}), 0);
        // The volume comes alone, without a file or id 1, and has to reach the buffer of the movie
        // already playing.
        ASSERT_EQ(Play({Int(6, c.volume)}), 0);
        EXPECT_EQ(OnlyBufferVolume(), c.want) << int(c.graph) << " " << c.volume;
    }
}

TEST_F(MovieCommandTest, AGraphMovieEndsByItselfAndExposesWindowZero)
{
    WriteClip("clip.avi");
    ASSERT_EQ(Play({Str(0, "clip.avi"), Int(1, 1)}), 0);
    ASSERT_EQ(g_moviePlaying.load(), 1);
    // RunEvents hands the graph's notice to the window procedure, and that is what clears
    // g_moviePlaying; the lambda ends the wait right after.
    std::vector<PlatformEvent> events = RunEvents([] { return g_moviePlaying == 0; });
    EXPECT_EQ(g_moviePlaying.load(), 0);
    EXPECT_EQ(g_directShow.mediaEvent, 0);
    std::vector<PlatformEvent> after;
    // The exposure can be posted while the notice is being handled, after RunEvents took its last
    // batch, so one more pump is needed to see it.
    EventsPump(after);
    events.insert(events.end(), after.begin(), after.end());
    EXPECT_EQ(Count(events, EVENT_MOVIE_GRAPH), 1);
    EXPECT_GE(Count(events, EVENT_EXPOSED), 1);
}

TEST_F(MovieCommandTest, AGraphNoticeAfterAStopDoesNothing)
{
    WriteClip("clip.avi");
    ASSERT_EQ(Play({Str(0, "clip.avi"), Int(1, 1)}), 0);
    // Let it end without handing its notice over, then stop, then hand the notice over.
    ClockSleep(3000);
    // g_moviePlaying is still set here, because the movie's end has passed on the clock but its
    // notice is still queued.
    EXPECT_EQ(Stop(), 0);
    std::vector<PlatformEvent> events;
    EventsPump(events);
    // The stop does not take the queued notice back, so the window procedure has to cope with one
    // whose graph is gone.
    ASSERT_EQ(Count(events, EVENT_MOVIE_GRAPH), 1);
    for (const PlatformEvent& e : events)
        if (e.type == EVENT_MOVIE_GRAPH) EngineWindowProc(&record, e);
    EXPECT_EQ(DrainMovieEvents(), 0);
    EXPECT_EQ(g_moviePlaying.load(), 0);
}

TEST_F(MovieCommandTest, ACommandDrivenMovieEndsButCoversTheScreenUntilStop)
{
    g_movieUseDirectShow = 0;
    WriteClip("clip.avi");
    ASSERT_EQ(Play({Str(0, "clip.avi"), Int(1, 1)}), 0);
    ASSERT_EQ(g_mciMovieOpen.load(), 1);
    // The notice clears the playing flag only; the movie goes on covering the screen until the
    // stop below.
    std::vector<PlatformEvent> events = RunEvents([] { return g_moviePlaying == 0; });
    EXPECT_EQ(Count(events, EVENT_MOVIE_NOTIFY), 1);
    EXPECT_EQ(g_moviePlaying.load(), 0);
    EXPECT_TRUE(MovieCoversScreen());
    Stop();
    EXPECT_FALSE(MovieCoversScreen());
}

TEST_F(MovieCommandTest, ACommandDrivenMovieClosedEarlySendsNoNotice)
{
    g_movieUseDirectShow = 0;
    WriteClip("clip.avi");
    ASSERT_EQ(Play({Str(0, "clip.avi"), Int(1, 1)}), 0);
    ClockSleep(100);
    Stop();
    // The condition never holds, so RunEvents watches for the whole 3000 ms, in which a late
    // notice would show up.
    std::vector<PlatformEvent> events = RunEvents([] { return false; }, 3000);
    EXPECT_EQ(Count(events, EVENT_MOVIE_NOTIFY), 0);
}

TEST_F(MovieCommandTest, TheArgumentOnlyCommandAnswersZero)
{
    world.SetInstruction({Int(0, 5)});
    // Called directly, since the fixture has no wrapper for this command.
    EXPECT_EQ(CmdArgsOnly59(), 0);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
}

}  // namespace
#endif

#if !ORVANE_MOVIES
#include "platform/movie.h"
#include "tests/sound/movie_test_support.h"

namespace {

// A build without movies: a file that is there plays as one that cannot be played, in both back ends.
TEST_F(MovieCmdTest, WithoutMoviesInTheBuildAPlayIsACannotPlay)
{
    game.Write("clip.mpg", std::string(3000, '\x11'));
    EXPECT_EQ(MovieAvailable(), 0);
    ASSERT_EQ(Play({Str(0, "clip.mpg"), Int(1, 1)}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 101520);
    EXPECT_EQ(g_moviePlaying.load(), 0);
    EXPECT_EQ(g_quitRequested.load(), 0);
    g_movieUseDirectShow = 0;
    // Without this the 101520 of the first play would still be the last error when the second is
    // checked.
    ScriptWorld::ClearErrors();
    EXPECT_EQ(Play({Str(0, "clip.mpg"), Int(1, 1)}), 0);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
    EXPECT_EQ(g_mciMovieOpen.load(), 0);
    EXPECT_EQ(g_moviePlaying.load(), 0);
}

}  // namespace
#endif

#if ORVANE_MOVIES
#include <atomic>

#include "platform/sync.h"

namespace {

// Commands from another thread, as the engine thread gives them, against the main thread's event
// drain and resize placements: every use of the movie runs on the main thread.
struct ThreadedMovieCommandTest : MovieCmdTest {};

TEST_F(ThreadedMovieCommandTest, EngineThreadCommandsAgainstTheDrainAndResizes)
{
    std::string error;
    ASSERT_EQ(WriteMovieFile(game.NativePath("clip.avi"), {.row = MOVIE_MPEG4_AVI, .framesPerColour = 1}, &error), 0);
    // The thread's function is a lambda without captures, so it can reach the flag and the fixture
    // only through statics. Both are set before the thread starts.
    static std::atomic<bool> done;
    static ThreadedMovieCommandTest* self;
    done = false;
    self = this;
    ThreadHandle engine;
    ASSERT_EQ(ThreadStartTakingPart(engine, [](void*) {
        // Odd rounds stop their movie and even rounds leave it for the next play to replace. The
        // volume rises from 0 to 200 and the sleep from 0 to 75 ms, so commands meet the main loop
        // at differing moments.
        for (int i = 0; i < 6; i++) {
            self->Play({Str(0, "clip.avi"), Int(1, 1), Int(6, 40 * i)});
            ClockSleep(uint32_t(15 * i));
            if (i % 2) self->Stop();
        }
        // Set after the last command, so the main thread keeps pumping as long as commands can
        // still come.
        done = true;
    }, nullptr), 0);
    double scale = 1;
    while (!done) {
        ClockSleep(5);
        std::vector<PlatformEvent> events;
        EventsPump(events);
        for (const PlatformEvent& e : events)
            if (e.type == EVENT_MOVIE_GRAPH || e.type == EVENT_MOVIE_NOTIFY) EngineWindowProc(&record, e);
        // Alternates between 2 and 1, so each pass asks for a placement that differs from the
        // last.
        scale = scale == 1 ? 2 : 1;
        PlaceMovieWindow(scale, scale);
    }
    // Stop below writes the same script world as the thread's commands, so the thread must be
    // finished first.
    ThreadJoin(engine);
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(g_directShow.graphBuilder, 0);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
}

}  // namespace
#endif
