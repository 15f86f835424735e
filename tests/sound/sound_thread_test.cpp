// The sound ring and thread: retry order, a full ring, fades with a pause, loop limits on a reused node,
// the silent clip of "ROOT", the fatal path through the real thread, and the thread racing posters.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <unistd.h>

#include "core/errors.h"
#include "script/focus_pause.h"
#include "tests/sound/sound_test_support.h"
#include "tests/support/ogg_writer.h"
#include "tests/support/watchdog.h"
#include "tests/support/wav_writer.h"

namespace {

// Moves the virtual clock on a millisecond at a time, with a real pause so the sound thread keeps up,
// until the sound thread has finished (or a few seconds of real time went by). Each step looks for the
// quit request as the main loop's pump does, so a thread waiting with nothing to do sees it.
void AdvanceUntilSoundThreadEnds()
{
    for (int i = 0; i < 20000 && g_soundThreadState != 1; i++) {
        WakeIdleSoundThreadOnChange();
        ClockSleep(1);
        usleep(200);
    }
}

// Moves the virtual clock on as above until `holds` does (or a few seconds of real time went by).
template <class Condition>
void AdvanceUntil(Condition holds)
{
    for (int i = 0; i < 20000 && !holds(); i++) {
        ClockSleep(1);
        usleep(200);
    }
}

uint8_t SoundFocusPaused()
{
    std::lock_guard<std::mutex> lock(g_engineLock);
    return g_soundFocusPaused;
}

std::vector<uint8_t> RampWav(uint32_t ms) { return BuildWav({1, 2, 44100, 16, RampPcm16(44100 * ms / 1000, 2)}); }

int32_t StateOf(ObjectNode* n)
{
    std::lock_guard<std::mutex> lock(g_engineLock);
    return SoundWorld::Ch(n)->state;
}

// A play of a channel fading out must stop and reload it first: it blocks the requests behind it for a
// pass, then everything is carried out in order.
TEST(SoundRing, PlayThatMustReloadBlocksTheRequestsBehindIt)
{
    SoundWorld w;
    ObjectNode* a = w.Add(nullptr, "a", 0, 1);
    ObjectNode* b = w.Add(nullptr, "b", 0, 2);
    w.Load(a, "a.wav", RampWav(3000), SOUND_FORMAT_WAV);
    PostSoundCommand(a, SOUND_CMD_SET_VOLUME, 200, nullptr);
    PostSoundCommand(a, SOUND_CMD_PLAY, 0, nullptr);
    ASSERT_EQ(w.Run(100), 0);
    PostSoundCommand(a, SOUND_CMD_FADE_OUT, 5000, nullptr);
    ASSERT_EQ(w.Run(100), 0);
    ASSERT_EQ(StateOf(a), SOUND_FADING_OUT);
    int32_t play = PostSoundCommand(a, SOUND_CMD_PLAY, 0, nullptr);
    int32_t volume = PostSoundCommand(b, SOUND_CMD_SET_VOLUME, 77, nullptr);
    ASSERT_EQ(RunSoundPass(), 0);
    EXPECT_EQ(g_soundQueue.done[play], 0);
    EXPECT_EQ(g_soundQueue.done[volume], 0);
    EXPECT_EQ(SoundWorld::Ch(b)->volume, 256);
    EXPECT_EQ(StateOf(a), SOUND_UNLOADED);
    ASSERT_EQ(w.Pass(), 0);
    EXPECT_EQ(g_soundQueue.done[play], 1);
    EXPECT_EQ(g_soundQueue.done[volume], 1);
    EXPECT_EQ(SoundWorld::Ch(b)->volume, 77);
    // It plays again at the volume it had before the fade-out, reached at once with fade time 0.
    EXPECT_EQ(StateOf(a), SOUND_PLAYING);
    EXPECT_GT(SoundWorld::Ch(a)->fadeTo, 150);
    EXPECT_EQ(SoundWorld::Ch(a)->volume, SoundWorld::Ch(a)->fadeTo);
}

// A post into a ring that holds 1023 requests reports 110200 once, waits for space (here the wait runs
// the passes itself) and is then carried out after every request before it; none is lost.
TEST(SoundRing, FullRingWaitsForSpaceWithoutLosingRequests)
{
    SoundWorld w;
    ObjectNode* a = w.Add(nullptr, "a");
    for (int i = 0; i < SOUND_QUEUE_SIZE - 1; i++)
        ASSERT_EQ(PostSoundCommand(a, SOUND_CMD_SET_VOLUME, i % 256, nullptr), i);
    g_errorCodes[0] = 110200;
    g_errorTexts[0] = "#110200";
    g_errorTextCount = 1;
    g_errorMessageText[0] = '\0';
    static int s_passes = 0;
    static int32_t s_volumeSeenFirst = -1;
    static std::string s_reportBeforePass;
    g_soundWaitHook = [] {
        if (s_passes++ == 0) {
            s_volumeSeenFirst = SoundWorld::Ch(g_treeRoots[TREE_SOUNDS]->firstChild)->volume;
            s_reportBeforePass = g_errorMessageText;
            g_errorMessageText[0] = '\0';
        }
        HeadlessAdvanceClock(1);
        RunSoundPass();
    };
    EXPECT_EQ(PostSoundCommand(a, SOUND_CMD_SET_VOLUME, 9, nullptr), SOUND_QUEUE_SIZE - 1);
    g_soundWaitHook = nullptr;
    EXPECT_NE(s_reportBeforePass.find("#110200"), std::string::npos) << s_reportBeforePass;
    EXPECT_STREQ(g_errorMessageText, "") << "reported once";
    EXPECT_EQ(g_quitRequested, 0) << "not fatal";
    EXPECT_EQ(s_passes, 1);
    EXPECT_EQ(s_volumeSeenFirst, 256) << "the wait came before any pass";
    EXPECT_EQ(g_soundQueueRead, SOUND_QUEUE_SIZE - 1);
    EXPECT_EQ(SoundWorld::Ch(a)->volume, (SOUND_QUEUE_SIZE - 2) % 256);
    ASSERT_EQ(RunSoundPass(), 0);
    EXPECT_EQ(SoundWorld::Ch(a)->volume, 9);
    // Around the end of the ring.
    EXPECT_EQ(PostSoundCommand(nullptr, SOUND_CMD_STOP, 0, nullptr), 0);
    EXPECT_EQ(PostSoundCommand(a, SOUND_CMD_SET_VOLUME, 6, nullptr), 1);
    ASSERT_EQ(RunSoundPass(), 0);
    EXPECT_EQ(SoundWorld::Ch(a)->volume, 6);
    EXPECT_EQ(g_soundQueue.done[0], 1);
}

// Without a running sound thread (and without a hook standing in for it) a full ring's post gives up:
// the request is dropped, the ring keeps its own.
TEST(SoundRing, FullRingPostDroppedWithoutTheThread)
{
    SoundWorld w;
    ObjectNode* a = w.Add(nullptr, "a");
    for (int i = 0; i < SOUND_QUEUE_SIZE - 1; i++) PostSoundCommand(a, SOUND_CMD_SET_VOLUME, 1, nullptr);
    g_soundThreadState = -1;
    EXPECT_EQ(PostSoundCommand(a, SOUND_CMD_SET_VOLUME, 9, nullptr), -1);
    EXPECT_EQ(g_soundQueueWrite, SOUND_QUEUE_SIZE - 1);
}

// A fade-out of 1000 ms from 200 ends a few ms after 1000 ms (the slope is truncated); a pause of 300 ms
// in the middle delays it. The test runs every pass itself, 20 virtual ms apart, so the volumes are
// exact: a pass sets 200 + t * slope / 1024 (truncated towards 0) for the fade time t it sees. The pause
// is taken in the drain of the first paused pass, the resume in the drain of the first pass after the
// last paused one; each paused pass moves the fade start on by the time since the one before, so the
// fade clock stands still only from the first paused pass to the last, 300 ms less one pass.
TEST(SoundFade, FadeOutWithAPauseInTheMiddle)
{
    constexpr int32_t PASS_MS = 20, SLOPE = -200 * 1024 / 1000;
    auto volumeAt = [](int32_t t) { return 200 + int32_t(int64_t(t) * SLOPE / 1024); };
    SoundWorld w;
    ObjectNode* a = w.Add(nullptr, "a");
    w.Load(a, "a.wav", RampWav(5000), SOUND_FORMAT_WAV);
    PostSoundCommand(a, SOUND_CMD_SET_VOLUME, 200, nullptr);
    PostSoundCommand(a, SOUND_CMD_PLAY, 0, nullptr);
    ASSERT_EQ(w.Run(100), 0);
    ASSERT_EQ(SoundWorld::Ch(a)->volume, 200);
    PostSoundCommand(a, SOUND_CMD_FADE_OUT, 1000, nullptr);
    ASSERT_EQ(w.Pass(), 0);
    EXPECT_EQ(SoundWorld::Ch(a)->fadeSlope, SLOPE);
    ASSERT_EQ(SLOPE, -204);
    ASSERT_EQ(w.Run(480), 0);
    int32_t half = SoundWorld::Ch(a)->volume;
    EXPECT_EQ(half, volumeAt(480));
    ASSERT_EQ(half, 105);
    PostSoundCommand(a, SOUND_CMD_PAUSE, 1, nullptr);
    ASSERT_EQ(w.Run(300), 0);
    EXPECT_EQ(SoundWorld::Ch(a)->volume, half);
    PostSoundCommand(a, SOUND_CMD_PAUSE, 0, nullptr);
    // 480 ms of passes after the resume: 480 + 300 + 480 ms since the fade began, less the time cut.
    const int32_t cut = 300 - PASS_MS;
    ASSERT_EQ(w.Run(480), 0);
    EXPECT_EQ(StateOf(a), SOUND_FADING_OUT);
    EXPECT_EQ(SoundWorld::Ch(a)->volume, volumeAt(480 + 300 + 480 - cut));
    // The volume reaches 0 at the first pass whose fade time t has t * 204 / 1024 >= 200: t = 1020 ms,
    // the second pass of the next 80 ms; the one before it (t = 1000) leaves volume 1.
    ASSERT_EQ(w.Pass(), 0);
    EXPECT_EQ(StateOf(a), SOUND_FADING_OUT);
    EXPECT_EQ(SoundWorld::Ch(a)->volume, volumeAt(1000));
    ASSERT_EQ(SoundWorld::Ch(a)->volume, 1);
    ASSERT_EQ(w.Pass(), 0);
    EXPECT_EQ(StateOf(a), SOUND_UNLOADED);
    ASSERT_EQ(w.Run(40), 0);
    EXPECT_EQ(StateOf(a), SOUND_UNLOADED);
    EXPECT_EQ(SoundWorld::Ch(a)->volume, 256);
    EXPECT_EQ(SoundWorld::Ch(a)->image, nullptr);
}

// A sound stopped after passing its end once and played again on the same node passes the end point
// as often as its limit says before it stops.
TEST(SoundLoops, LoopLimitOnAReusedNode)
{
    SoundWorld w;
    ObjectNode* a = w.Add(nullptr, "a");
    auto play = [&] {
        w.Load(a, "a.wav", RampWav(300), SOUND_FORMAT_WAV);
        PostSoundCommand(a, SOUND_CMD_PLAY, 0, nullptr);
        std::lock_guard<std::mutex> lock(g_engineLock);
        SoundWorld::Ch(a)->loopLimit = 3;
    };
    play();
    ASSERT_EQ(w.Run(400), 0);
    ASSERT_EQ(SoundWorld::Ch(a)->loopsDone, 1);
    PostSoundCommand(a, SOUND_CMD_STOP, 0, nullptr);
    ASSERT_EQ(w.Pass(), 0);
    play();
    ASSERT_EQ(w.Pass(), 0);
    int elapsed = 0;
    while (StateOf(a) != SOUND_UNLOADED && elapsed < 3000) {
        ASSERT_EQ(w.Pass(), 0);
        elapsed += 20;
    }
    // The mixer moves the play cursor by exactly the virtual time of each pass (20 ms of a 44.1-kHz
    // stream is 882 whole frames), and the play started in the pass before the loop at position 0. A
    // play passes its end at the first pass whose played time reaches the 300 ms end, 15 passes on, and
    // the next play counts from the loop start again there, the overshoot dropped (here none): three
    // plays end 3 * 15 passes after the start.
    constexpr int PASS_MS = 20, SOUND_MS = 300, PLAYS = 3;
    const int passesPerPlay = (SOUND_MS + PASS_MS - 1) / PASS_MS;
    EXPECT_EQ(elapsed, PLAYS * passesPerPlay * PASS_MS);
    EXPECT_EQ(SoundWorld::Ch(a)->loopLimit, 0);
}

TEST(SoundRoot, SilentClipPlaysForEverAtItsVolume)
{
    SoundWorld w;
    ObjectNode* root = w.Add(nullptr, "ROOT", 0, SILENT_CLIP_SORT_KEY);
    {
        std::lock_guard<std::mutex> lock(g_engineLock);
        std::strcpy(SoundWorld::Ch(root)->fileName, " ");
        SoundWorld::Ch(root)->format = SOUND_FORMAT_WAV;
    }
    StartRootSilentClip(root);
    ASSERT_EQ(w.Run(3000), 0);
    SoundChannel* ch = SoundWorld::Ch(root);
    EXPECT_EQ(ch->state, SOUND_PLAYING);
    int32_t cb = 0;
    AudioBufferGetVolume(ch->dsBuffer, &cb);
    EXPECT_EQ(cb, VolumeToCentibels(2));
    EXPECT_EQ(AudioBufferIsPlaying(ch->dsBuffer), 1);
}

// The real thread: a chained Ogg ends the engine with its own message, the quit request, the state byte
// and every channel unloaded.
TEST(ThreadedSound, ChainedOggIsFatal)
{
    SoundWorld w;
    ObjectNode* a = w.Add(nullptr, "a", 0, 1);
    ObjectNode* b = w.Add(nullptr, "b", 0, 2);
    w.Load(b, "b.wav", RampWav(2000), SOUND_FORMAT_WAV);
    PostSoundCommand(b, SOUND_CMD_PLAY, 0, nullptr);
    std::vector<uint8_t> chained = BuildOgg(SinePcm(4000, 1, 8000), 1, 8000, 1);
    std::vector<uint8_t> second = BuildOgg(SinePcm(4000, 1, 8000), 1, 8000, 2);
    chained.insert(chained.end(), second.begin(), second.end());
    w.Load(a, "a.ogg", chained, SOUND_FORMAT_OGG);
    g_soundThreadState = 0;
    ThreadHandle thread;
    ASSERT_EQ(ThreadStart(thread, SoundThreadMain, nullptr), 0);
    FinishWithin("the sound thread's end on the chained Ogg", [&] {
        AdvanceUntilSoundThreadEnds();
        ThreadJoin(thread);
    });
    EXPECT_EQ(g_soundThreadState, 1);
    EXPECT_EQ(g_quitRequested, 1);
    std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, "DEBUG Message");
    EXPECT_EQ(dialogs[0].text, "\xE8\xA4\x87\xE6\x95\xB0\xE6\x9B\xB2\xE9\x80\xA3\xE7\xB5\x90OGG\xE3\x81\xAB\xE3\x81\xAF"
                               "\xE5\xAF\xBE\xE5\xBF\x9C\xE3\x81\x97\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x9B"
                               "\xE3\x82\x93\xE3\x80\x82");
    for (ObjectNode* n : {a, b}) {
        EXPECT_EQ(SoundWorld::Ch(n)->image, nullptr);
        EXPECT_EQ(SoundWorld::Ch(n)->dsBuffer, 0);
    }
}

TEST(SoundThread, OtherErrorsShowTheirNumber)
{
    HeadlessPlatform platform;
    ShowSoundError(-310);
    std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text.find("\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\xE7\x95\xAA\xE5\x8F\xB7\xEF\xBC\x9A" "310\n\n"), 0u);
    EXPECT_EQ(g_quitRequested, 1);
}

// Posters, channel reads and the clock racing the thread and the mixer (run under TSan too).
TEST(ThreadedSound, PostersRaceTheThread)
{
    SoundWorld w;
    ObjectNode* a = w.Add(nullptr, "a", 0, 1);
    ObjectNode* b = w.Add(nullptr, "b", 0, 2);
    w.Load(a, "a.wav", RampWav(1000), SOUND_FORMAT_WAV);
    w.Load(b, "b.wav", RampWav(700), SOUND_FORMAT_WAV);
    g_soundThreadState = 0;
    ThreadHandle thread;
    ASSERT_EQ(ThreadStart(thread, SoundThreadMain, nullptr), 0);
    std::atomic<bool> posted{false};
    std::thread poster([&] {
        for (int i = 0; i < 200 && !g_quitRequested; i++) {
            ObjectNode* n = i % 2 ? a : b;
            int32_t slot = PostSoundCommand(n, uint8_t(SOUND_CMD_PLAY + i % 12), (i * 37) % 512, nullptr);
            if (slot >= 0 && i % 10 == 0) WaitSoundCommand(slot);
            std::lock_guard<std::mutex> lock(g_engineLock);
            (void)SoundWorld::Ch(n)->bytesPlayed;
        }
        posted = true;
    });
    // The poster's waits sleep on the virtual clock, which only this thread moves: keep it moving until
    // the poster is through, however slowly the threads are scheduled (bounded in real time by the
    // watchdog).
    FinishWithin("the poster's 200 requests", [&] {
        for (int i = 0; i < 3000 || !posted; i++) {
            ClockSleep(1);
            usleep(100);
        }
        poster.join();
    });
    g_quitRequested = 1;
    FinishWithin("the sound thread's end on the quit request", [&] {
        AdvanceUntilSoundThreadEnds();
        ThreadJoin(thread);
    });
    EXPECT_EQ(g_soundThreadState, 1);
    EXPECT_TRUE(HeadlessDialogs().empty());
}

// The real thread over a tree with no channel loaded: it waits with nothing to do from its first turn.
struct ThreadedIdleSound : testing::Test {
    SoundWorld w;
    ThreadHandle thread;
    uint32_t started = 0;  // the virtual time of the thread's first turn
    void SetUp() override
    {
        g_pausedByFocus = 0;
        g_runWhileInactive = 1;
        g_soundThreadState = 0;
        started = ClockNowMs();
        ASSERT_EQ(ThreadStartTakingPart(thread, SoundThreadMain, nullptr), 0);
        FinishWithin("the sound thread's first wait with nothing to do", [&] { AdvanceUntil(SoundThreadWaitsIdle); });
        ASSERT_TRUE(SoundThreadWaitsIdle());
    }
    void TearDown() override
    {
        g_quitRequested = 1;
        WakeSoundThread();
        FinishWithin("the sound thread's end", [&] {
            AdvanceUntilSoundThreadEnds();
            ThreadJoin(thread);
        });
        EXPECT_EQ(g_soundThreadState, 1);
        g_pausedByFocus = 0;
    }
};

// Requests posted to the waiting thread are carried out in order, in the pass the 20-ms steps from its
// last pass would have brought: posted 50 ms after the thread began to wait, they are done at 60.
TEST_F(ThreadedIdleSound, PostedRequestsAreCarriedOutOnTheStepTheyWouldHaveHad)
{
    ObjectNode* a = w.Add(nullptr, "a");
    ClockSleep(started + 50 - ClockNowMs());
    ASSERT_EQ(ClockNowMs() - started, 50u);
    const int32_t first = PostSoundCommand(a, SOUND_CMD_SET_VOLUME, 50, nullptr);
    const int32_t second = PostSoundCommand(a, SOUND_CMD_SET_VOLUME, 99, nullptr);
    FinishWithin("the posted requests", [&] { EXPECT_EQ(WaitSoundCommand(second), 1); });
    EXPECT_EQ(ClockNowMs() - started, 60u) << "done in the pass at the thread's third step";
    EXPECT_EQ(g_soundQueue.done[first], 1);
    {
        std::lock_guard<std::mutex> lock(g_engineLock);
        EXPECT_EQ(SoundWorld::Ch(a)->volume, 99) << "carried out in the order posted";
    }
    FinishWithin("the thread's next wait", [&] { AdvanceUntil(SoundThreadWaitsIdle); });
    EXPECT_TRUE(SoundThreadWaitsIdle()) << "an empty ring over unloaded channels leaves it nothing to do";
}

// The quit request ends the waiting thread, through the main loop's look in each pump or the shutdown's
// wake (the fixture's end).
TEST_F(ThreadedIdleSound, QuitRequestEndsTheWaitingThread)
{
    g_quitRequested = 1;
    ClockSleep(100);
    EXPECT_EQ(g_soundThreadState, 0) << "nothing but a wake ends the wait";
    WakeIdleSoundThreadOnChange();
    FinishWithin("the sound thread's end on the quit request", [&] {
        AdvanceUntil([] { return g_soundThreadState == 1; });
    });
    EXPECT_EQ(g_soundThreadState, 1);
}

// A change of the focus inputs wakes the waiting thread, and its next pass applies the tree's pause; while
// it waits, no pass runs.
TEST_F(ThreadedIdleSound, FocusChangeIsAppliedOnTheNextPass)
{
    g_pausedByFocus = 1;
    ClockSleep(200);
    EXPECT_EQ(SoundFocusPaused(), 0) << "no pass while the thread waits";
    WakeIdleSoundThreadOnChange();
    FinishWithin("the focus pause", [&] { AdvanceUntil([] { return SoundFocusPaused() == 1; }); });
    EXPECT_EQ(SoundFocusPaused(), 1);
    FinishWithin("the thread's next wait", [&] { AdvanceUntil(SoundThreadWaitsIdle); });
    g_pausedByFocus = 0;
    WakeIdleSoundThreadOnChange();
    FinishWithin("the end of the focus pause", [&] { AdvanceUntil([] { return SoundFocusPaused() == 0; }); });
    EXPECT_EQ(SoundFocusPaused(), 0);
}

}  // namespace
