// The waits of the sound commands: ended by the quit request or a sound thread that is not running; and
// the commands against the real sound thread, whose error box is served by the waiting main thread.
#include "tests/sound/sound_cmd_test_support.h"
#include "platform/sync.h"
#include "tests/support/ogg_writer.h"
#include "tests/support/watchdog.h"

namespace {

struct SoundWaitTest : SoundCmdTest {
    void SetUp() override
    {
        SoundCmdTest::SetUp();
        g_soundWaitHook = nullptr;
    }
};

TEST_F(SoundWaitTest, QuitOrAThreadNotRunningEndsAWait)
{
    struct Case {
        const char* name;
        int8_t threadState;
        uint8_t quit;
    } cases[] = {
        {"quit request", 0, 1},
        {"thread finished", 1, 0},
        {"thread never started", -1, 0},
    };
    WriteRampWav("a.wav", 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_soundThreadState = c.threadState;
        g_quitRequested = c.quit;
        const int32_t slot = PostSoundCommand(s0, SOUND_CMD_EXISTS, 0, nullptr);
        FinishWithin(c.name, [&] {
            EXPECT_EQ(WaitSoundCommand(slot), 0);
            EXPECT_EQ(WaitSoundUnloaded(s0), 1) << "a condition that holds ends it at once";
            // A command whose waits give up still returns.
            EXPECT_EQ(Set({Str(0, "a"), Str(2, "a"), Int(3, 1), Int(4, 1)}), 0);
        });
        g_soundQueueRead = g_soundQueueWrite;
    }
}

// The sound thread runs; the main thread waits in the commands (1-ms sleeps on the virtual clock).
struct ThreadedSoundCommands : SoundWaitTest {
    ThreadHandle thread;
    void StartThread()
    {
        g_soundThreadState = 0;
        ASSERT_EQ(ThreadStartTakingPart(thread, SoundThreadMain, nullptr), 0);
    }
    void StopThread()
    {
        g_quitRequested = 1;
        WakeSoundThread();
        FinishWithin("the sound thread's end", [&] { ThreadJoin(thread); });
        EXPECT_EQ(g_soundThreadState, 1);
    }
};

// A chained Ogg loaded on the main thread: the sound thread's box is shown there (served inside the
// wait), sets the quit request once closed, and the command returns.
TEST_F(ThreadedSoundCommands, ChainedOggBoxIsServedByTheWaitingMainThread)
{
    std::vector<uint8_t> chained = BuildOgg(SinePcm(4000, 1, 8000), 1, 8000, 1);
    std::vector<uint8_t> second = BuildOgg(SinePcm(4000, 1, 8000), 1, 8000, 2);
    chained.insert(chained.end(), second.begin(), second.end());
    game.Write("c.ogg", chained);
    HeadlessClearDialogs();
    HeadlessQueueDialogAnswer(DIALOG_ANSWER_OK);
    StartThread();
    FinishWithin("the load of a chained Ogg", [&] { EXPECT_EQ(Set({Str(0, "c"), Str(2, "c"), Int(3, 1)}), 0); });
    EXPECT_EQ(g_quitRequested, 1);
    const std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, "DEBUG Message");
    EXPECT_TRUE(dialogs[0].scripted);
    StopThread();
}

// Play with a fade-in, query, fade out and delete against the real thread (run under TSan too).
TEST_F(ThreadedSoundCommands, PlayQueryFadeOutDelete)
{
    WriteRampWav("a.wav", 2000);
    StartThread();
    FinishWithin("the commands", [&] {
        ASSERT_EQ(Set({Str(0, "m/")}), 0);
        ASSERT_EQ(Set({Str(0, "m/a"), Str(2, "a"), Int(3, 1), Int(5, 100), Int(10, 180)}), 0);
        EXPECT_EQ(Query("m/a", 3), 1);
        ClockSleep(300);
        EXPECT_EQ(Query("m/a", 5), 180);
        EXPECT_GT(Query("m/a", 15), 250);
        ASSERT_EQ(Set({Str(0, "m/a"), Int(3, 0), Int(5, 100)}), 0);
        ClockSleep(300);
        EXPECT_EQ(Query("m/a", 3), 0);
        ASSERT_EQ(Delete("m/"), 0);
        EXPECT_EQ(Node("S0/m", 1), nullptr);
    });
    EXPECT_EQ(ScriptWorld::LastError(), 0);
    StopThread();
}

}  // namespace
