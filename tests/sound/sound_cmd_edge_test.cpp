// The sound commands on the virtual clock, the waits running the sound passes: fades in and out, a play
// during a fade-out, a new file on a playing sound, folders over two children, deletion order, queries
// of a missing path, and sound turned off.
#include "tests/sound/sound_cmd_test_support.h"

namespace {

// Follows sound channels through the set, delete and query commands by running the clock for a
// given time and then reading the channel and its buffer. Paths such as "S0/a" name nodes, and a
// script path ending in '/' names a folder. In the arguments 2 is the file, 3 plays or stops, 4
// pauses, 5 is the fade time and 10 the volume. Both ramp files last 3000 ms, longer than a test
// needs them, so a sound that stops was stopped by a command or a fade.
struct SoundEdgeTest : SoundCmdTest {
    void SetUp() override
    {
        SoundCmdTest::SetUp();
        WriteRampWav("a.wav", 3000);
        WriteRampWav("b.wav", 3000);
    }
    // The fade's volume at the clock's reading: from + trunc(t * slope / 1024), held at the target.
    static int32_t FadeVolumeNow(const SoundChannel* ch)
    {
        int32_t t = int32_t(ClockNowMs() - ch->fadeStart);
        // Use it only while a fade runs, since the sum itself has no limit at fadeTo. The product
        // is taken in 64 bits so that a long time and a steep slope cannot overflow.
        return ch->fadeFrom + int32_t(int64_t(t) * ch->fadeSlope / 1024);
    }
};

TEST_F(SoundEdgeTest, FadeInToHalfVolumeOverTwoSeconds)
{
    ASSERT_EQ(Set({Str(0, "a"), Str(2, "a"), Int(3, 1), Int(5, 2000), Int(10, 128)}), 0);
    SoundChannel* ch = Ch("S0/a");
    ASSERT_NE(ch, nullptr);
    // 131072 / 2000 is cut to 65, so after 1000 ms the volume is 1000 * 65 / 1024 = 63, which is
    // why 64 is checked with a margin.
    EXPECT_EQ(ch->fadeSlope, 128 * 1024 / 2000);
    Run(1000);
    EXPECT_EQ(ch->state, SOUND_FADING_IN);
    EXPECT_EQ(ch->volume, FadeVolumeNow(ch));
    EXPECT_NEAR(ch->volume, 64, 2);
    // The slope alone would give about 133 at 2100 ms, so an exact 128 shows that the end of the
    // fade takes the target itself.
    Run(1100);
    EXPECT_EQ(ch->state, SOUND_PLAYING);
    EXPECT_EQ(ch->volume, 128);
    EXPECT_EQ(BufferVolume(ch), VolumeToCentibels(128));
}

TEST_F(SoundEdgeTest, FinishedFadeOutResetsTheVolumesAndAPlayFadesInToFull)
{
    ASSERT_EQ(Set({Str(0, "a"), Str(2, "a"), Int(3, 1), Int(10, 200)}), 0);
    Run(100);
    SoundChannel* ch = Ch("S0/a");
    ASSERT_EQ(ch->state, SOUND_PLAYING);
    ASSERT_EQ(ch->volume, 200);
    ASSERT_EQ(Set({Str(0, "a"), Int(3, 0), Int(5, 500)}), 0);
    Run(300);
    EXPECT_EQ(ch->state, SOUND_FADING_OUT);
    // 600 ms have now passed since the command, beyond the fade's 500. The channel is unloaded and
    // the volume of 200 forgotten.
    Run(300);
    EXPECT_EQ(ch->state, SOUND_UNLOADED);
    EXPECT_EQ(ch->volume, 256);
    EXPECT_EQ(ch->fadeTo, 256);
    EXPECT_EQ(ch->baseVolume, 256);
    EXPECT_STREQ(ch->fileName, "a.wav") << "a fade-out keeps the file";
    // No file is given: the play loads the name the fade-out kept, and it fades in to 256 because
    // the 200 is gone.
    ASSERT_EQ(Set({Str(0, "a"), Int(3, 1), Int(5, 400)}), 0);
    EXPECT_EQ(ch->state, SOUND_FADING_IN);
    EXPECT_LT(ch->bytesPlayed, ch->bytesPerSecond / 10) << "from its start";
    Run(500);
    EXPECT_EQ(ch->state, SOUND_PLAYING);
    EXPECT_EQ(ch->volume, 256);
}

TEST_F(SoundEdgeTest, PlayDuringTheFadeOutReloadsAndFadesInToTheOldVolume)
{
    ASSERT_EQ(Set({Str(0, "a"), Str(2, "a"), Int(3, 1), Int(10, 200)}), 0);
    Run(1000);
    SoundChannel* ch = Ch("S0/a");
    ASSERT_EQ(Set({Str(0, "a"), Int(3, 0), Int(5, 2000)}), 0);
    // A quarter of the fade is over, so the volume is about 150 and the fade-out has not yet reset
    // anything.
    Run(500);
    ASSERT_EQ(ch->state, SOUND_FADING_OUT);
    ASSERT_LT(ch->volume, 200);
    // Interrupting the fade keeps the old target of 200. The sound had played for 1.5 seconds, so
    // a position under a tenth of a second can only come from a reload.
    ASSERT_EQ(Set({Str(0, "a"), Int(3, 1), Int(5, 300)}), 0);
    EXPECT_EQ(ch->state, SOUND_FADING_IN);
    EXPECT_EQ(ch->fadeTo, 200);
    EXPECT_LT(ch->bytesPlayed, ch->bytesPerSecond / 10) << "reloaded from its start";
    Run(400);
    EXPECT_EQ(ch->state, SOUND_PLAYING);
    EXPECT_EQ(ch->volume, 200);
}

TEST_F(SoundEdgeTest, NewFileOnAPlayingSoundLoadsWithoutPlaying)
{
    ASSERT_EQ(Set({Str(0, "a"), Str(2, "a"), Int(3, 1)}), 0);
    Run(200);
    SoundChannel* ch = Ch("S0/a");
    ASSERT_EQ(ch->state, SOUND_PLAYING);
    // Without argument 3 the new file only replaces the old one; the sound stays silent until the
    // play below.
    ASSERT_EQ(Set({Str(0, "a"), Str(2, "b")}), 0);
    EXPECT_EQ(ch->state, SOUND_LOADED);
    EXPECT_STREQ(ch->fileName, "b.wav");
    ASSERT_EQ(Set({Str(0, "a"), Int(3, 1)}), 0);
    EXPECT_EQ(ch->state, SOUND_PLAYING) << "a fade of time 0 ends on the pass that plays";
}

TEST_F(SoundEdgeTest, FolderVolumeEnableAndPauseApplyToBothChildren)
{
    ASSERT_EQ(Set({Str(0, "g/"), Int(10, 128)}), 0);
    ASSERT_NE(Node("S0/g", 1), nullptr);
    ASSERT_EQ(Set({Str(0, "g/x"), Str(2, "a"), Int(3, 1), Int(10, 128)}), 0);
    ASSERT_EQ(Set({Str(0, "g/y"), Str(2, "b"), Int(3, 1)}), 0);
    Run(100);
    SoundChannel* x = Ch("S0/g/x");
    SoundChannel* y = Ch("S0/g/y");
    ASSERT_TRUE(x && y);
    // Volumes multiply down the path: 128 * 128 / 256 = 64 for x, while y has the full 256 of its
    // own and gets the folder's 128.
    EXPECT_EQ(BufferVolume(x), VolumeToCentibels(64));
    EXPECT_EQ(BufferVolume(y), VolumeToCentibels(128));
    ASSERT_EQ(Set({Str(0, "g/"), Int(1, 0)}), 0);
    // The buffers follow a change of the folder only when a sound pass runs, so the clock has to
    // move first.
    Run(20);
    EXPECT_EQ(BufferVolume(x), AUDIO_VOLUME_SILENT);
    EXPECT_EQ(BufferVolume(y), AUDIO_VOLUME_SILENT);
    ASSERT_EQ(Set({Str(0, "g/"), Int(1, 1)}), 0);
    Run(20);
    EXPECT_EQ(BufferVolume(x), VolumeToCentibels(64));
    EXPECT_EQ(BufferVolume(y), VolumeToCentibels(128));
    // No run is needed here, because the command waits for a pause to be carried out. Pausing also
    // gives up the buffer, and resuming makes a new one.
    ASSERT_EQ(Set({Str(0, "g/"), Int(4, 1)}), 0);
    EXPECT_NE(x->pauseTime, 0u);
    EXPECT_NE(y->pauseTime, 0u);
    EXPECT_EQ(x->dsBuffer, 0);
    ASSERT_EQ(Set({Str(0, "g/"), Int(4, 0)}), 0);
    EXPECT_EQ(x->pauseTime, 0u);
    EXPECT_EQ(y->pauseTime, 0u);
    EXPECT_EQ(AudioBufferIsPlaying(y->dsBuffer), 1);
}

TEST_F(SoundEdgeTest, FolderDeletedChildrenBeforeParents)
{
    ASSERT_EQ(Set({Str(0, "g/")}), 0);
    ASSERT_EQ(Set({Str(0, "g/x"), Str(2, "a"), Int(3, 1)}), 0);
    ASSERT_EQ(Set({Str(0, "g/h/")}), 0);
    ASSERT_EQ(Set({Str(0, "g/h/y"), Str(2, "b"), Int(3, 1)}), 0);
    Run(100);
    // The stops in the order they were posted: each one is waited for before the next is posted, so the
    // node named by each is read while it still exists.
    static std::vector<std::string> s_stops;
    s_stops.clear();
    // The hook runs while a command waits, so it must still run the sound pass itself, or the
    // awaited stop would not be carried out.
    g_soundWaitHook = [] {
        {
            // The inner block lets the lock go before the sound pass runs.
            std::lock_guard<std::mutex> lock(g_engineLock);
            // The newest request lies one before the write index; adding the queue's size first
            // turns index 0 into the last slot instead of -1.
            int32_t last = (g_soundQueueWrite + SOUND_QUEUE_SIZE - 1) % SOUND_QUEUE_SIZE;
            // One wait can call the hook several times, so a name equal to the last one noted is
            // skipped. Neighbouring nodes therefore need different names in this test.
            if (g_soundQueue.kind[last] == SOUND_CMD_STOP && g_soundQueue.done[last] == 0 &&
                (s_stops.empty() || s_stops.back() != g_soundQueue.node[last]->name))
                s_stops.push_back(g_soundQueue.node[last]->name);
        }
        RunSoundPassForWait();
    };
    ASSERT_EQ(Delete("g/"), 0);
    // Each folder follows everything inside it: y before h, and x and h before g.
    EXPECT_EQ(s_stops, (std::vector<std::string>{"x", "y", "h", "g"}));
    EXPECT_EQ(Node("S0/g", 1), nullptr);
    EXPECT_EQ(s0->firstChild, nullptr);
    EXPECT_EQ(g_soundQueueRead, g_soundQueueWrite);
}

TEST_F(SoundEdgeTest, MissingPathQueriesStoreZeroByType)
{
    // The variables start with other values, so the zeros and the empty text prove that the query
    // stored something.
    world.DeclareInt(INT_VAR, {}, 5);
    world.DeclareFloat(REAL_VAR, {}, 2.5);
    world.DeclareText(TEXT_VAR, {}, "old");
    for (int32_t var : {INT_VAR, REAL_VAR, TEXT_VAR}) {
        world.SetInstruction({Str(0, "nothing"), Out(var), Int(5, 1)});
        EXPECT_EQ(CmdSoundQuery(), 0);
    }
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), 0);
    EXPECT_EQ(GetVarElementFloat(REAL_VAR, 0), 0.0);
    EXPECT_STREQ(GetVarElementString(TEXT_VAR, 0), "");
    EXPECT_EQ(ScriptWorld::LastError(), 0);
    EXPECT_EQ(g_quitRequested, 0);
}

TEST_F(SoundEdgeTest, SoundOffSetDoesNothingQueryReportsDeleteRemoves)
{
    ASSERT_EQ(Set({Str(0, "a"), Str(2, "a"), Int(10, 90)}), 0);
    // The volume is posted without waiting, so a pass has to carry it out before sound is turned
    // off.
    Run(20);
    g_soundEnabled = 0;
    g_ringRecorder.on = true;
    // With sound off the new volume of 10 is dropped, which is why the query below still reads 90.
    EXPECT_TRUE(Posted({Str(0, "a"), Int(10, 10), Int(3, 1)}).empty());
    EXPECT_EQ(Query("a", 5), 90);
    EXPECT_EQ(Query("a", 9), SOUND_FORMAT_WAV);
    EXPECT_EQ(Delete("a"), 0);
    EXPECT_EQ(Node("S0/a"), nullptr);
}

}  // namespace
