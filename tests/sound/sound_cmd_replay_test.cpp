// Replaying an ended or faded-out sound, heard on the headless mixer's capture: the number of plays
// follows the count the position side keeps, and a sound that has ended is unloaded at its end point.
// And the enable change: the new flag applied with the volume of the moment, a fade keeping its course.
#include <algorithm>

#include "tests/sound/sound_cmd_test_support.h"

namespace {

constexpr uint32_t RAMP_MS = 300;
constexpr size_t RAMP_FRAMES = 44100 * RAMP_MS / 1000;

// The left sample of ramp frame i, as RampPcm16 writes it.
int16_t RampLeft(size_t i) { return int16_t(uint16_t(i * 7)); }

// Plays of the ramp heard at full volume in the capture: runs of frames that follow it up to its last
// frame, from at most 50 ms into it (a play's first pass may still hold its volume at 0).
int CountWholePlays(const std::vector<int16_t>& capture)
{
    constexpr uint32_t INVERSE_OF_7 = 28087;  // 7 * 28087 = 1 modulo 65536
    constexpr size_t LATE_START = 44100 / 20;
    int plays = 0;
    const size_t frames = capture.size() / 2;
    for (size_t f = 0; f < frames;) {
        const size_t k = size_t(uint16_t(uint32_t(uint16_t(capture[f * 2])) * INVERSE_OF_7));
        if (capture[f * 2] == 0 || k >= LATE_START) {
            f++;
            continue;
        }
        size_t i = k;
        while (i < RAMP_FRAMES && f + (i - k) < frames && capture[(f + i - k) * 2] == RampLeft(i)) i++;
        if (i == RAMP_FRAMES) plays++;
        f += std::max<size_t>(1, i - k);
    }
    return plays;
}

struct SoundReplayTest : SoundCmdTest {
    void SetUp() override
    {
        SoundCmdTest::SetUp();
        WriteRampWav("r.wav", RAMP_MS);
    }
    // Runs passes until the sound is no longer playing (query id 3) or `ms` went by; the ms it took.
    uint32_t RunUntilEnded(uint32_t ms)
    {
        const uint32_t from = ClockNowMs();
        while (ClockNowMs() - from < ms && Query("r", 3) == 1) Run(20);
        return ClockNowMs() - from;
    }
};

struct ReplayCase {
    const char* name;
    std::vector<ArgDef> first;    // loads and plays
    int firstPlays;               // whole plays heard when it plays to its end
    uint32_t fadeOutAt;           // 0: plays to its end; else a fade-out of 30 ms this long after the play
    std::vector<ArgDef> replay;   // without a file
    int playsAfterReplay;         // -1: still playing at the end (endless)
};

TEST_F(SoundReplayTest, PlaysAfterAReplay)
{
    const ReplayCase cases[] = {
        {"one play, replayed", {Int(9, 1)}, 1, 0, {}, 1},
        {"one play, replayed with two", {Int(9, 1)}, 1, 0, {Int(9, 2)}, 2},
        {"three plays faded out in the second, replayed", {Int(9, 3)}, 0, 450, {}, 2},
        {"endless faded out, replayed", {}, 0, 450, {}, -1},
        {"three plays, replayed with three", {Int(9, 3)}, 3, 0, {Int(9, 3)}, 3},
    };
    for (const ReplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Delete("r"), 0);
        std::vector<ArgDef> first = {Str(0, "r"), Str(2, "r"), Int(3, 1)};
        first.insert(first.end(), c.first.begin(), c.first.end());
        HeadlessAudioSetCapture(true);
        ASSERT_EQ(Set(first), 0);
        if (c.fadeOutAt) {
            Run(c.fadeOutAt);
            ASSERT_EQ(Set({Str(0, "r"), Int(3, 0), Int(5, 30)}), 0);
            Run(100);
        } else {
            RunUntilEnded(5000);
            // Every play of the count was heard whole.
            EXPECT_EQ(CountWholePlays(HeadlessAudioCapture()), c.firstPlays);
        }
        EXPECT_EQ(Query("r", 3), 0);
        ASSERT_EQ(Ch("S0/r")->state, SOUND_UNLOADED);

        std::vector<ArgDef> replay = {Str(0, "r"), Int(3, 1)};
        replay.insert(replay.end(), c.replay.begin(), c.replay.end());
        HeadlessAudioSetCapture(true);
        ASSERT_EQ(Set(replay), 0);
        if (c.playsAfterReplay == 1) {
            EXPECT_EQ(Query("r", 13), 1) << "the count the replay plays by";
        }
        const uint32_t took = RunUntilEnded(RAMP_MS * 6);
        const std::vector<int16_t> capture = HeadlessAudioCapture();
        if (c.playsAfterReplay < 0) {
            EXPECT_EQ(Query("r", 3), 1) << "still looping";
            EXPECT_GE(CountWholePlays(capture), 5);
            continue;
        }
        EXPECT_EQ(CountWholePlays(capture), c.playsAfterReplay);
        EXPECT_EQ(Query("r", 3), 0);
        // It ends at its last end point (the position is tracked a pass at a time), not after silence.
        EXPECT_LE(took, RAMP_MS * uint32_t(c.playsAfterReplay) + 60);
        EXPECT_EQ(Ch("S0/r")->image, nullptr);
    }
}

struct EnableCase {
    const char* name;
    int state;     // the channel's state when the flag changes
    bool paused;   // paused by the script while the flag changes, then resumed (a disabled node stays paused)
};

// The flag changes 300 ms into a fade (to 200 over 1000 ms, in or out) or while playing at 200; the
// buffer follows the flag at once, and the fade ends at its own time with its own target.
TEST_F(SoundReplayTest, EnableChangeKeepsTheFade)
{
    const EnableCase cases[] = {
        {"fading in", SOUND_FADING_IN, false},
        {"fading out", SOUND_FADING_OUT, false},
        {"playing", SOUND_PLAYING, false},
        {"paused while fading in", SOUND_FADING_IN, true},
    };
    WriteRampWav("long.wav", 5000);
    for (const EnableCase& c : cases)
        for (int enabled : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (enabled ? ", enabled" : ", disabled"));
            ASSERT_EQ(Delete("e"), 0);
            if (c.state == SOUND_FADING_IN) {
                ASSERT_EQ(Set({Str(0, "e"), Str(2, "long"), Int(3, 1), Int(5, 1000), Int(10, 200)}), 0);
            } else {
                ASSERT_EQ(Set({Str(0, "e"), Str(2, "long"), Int(3, 1), Int(10, 200)}), 0);
                Run(40);
                if (c.state == SOUND_FADING_OUT) {
                    ASSERT_EQ(Set({Str(0, "e"), Int(3, 0), Int(5, 1000)}), 0);
                }
            }
            SoundChannel* ch = Ch("S0/e");
            Run(300);
            ASSERT_EQ(ch->state, c.state);
            if (c.paused) {
                ASSERT_EQ(Set({Str(0, "e"), Int(4, 1)}), 0);
            }
            ASSERT_EQ(Set({Str(0, "e"), Int(1, enabled)}), 0);
            if (c.paused) {
                Run(200);
                ASSERT_EQ(Set({Str(0, "e"), Int(4, 0)}), 0);
            }
            Run(20);
            EXPECT_EQ(ch->state, c.state);
            if (c.paused && !enabled) {
                // A disabled node does not resume: it stays paused, silent, its fade standing still.
                EXPECT_EQ(ch->dsBuffer, 0);
                EXPECT_NE(ch->pauseTime, 0u);
                const int32_t volume = ch->volume;
                Run(1500);
                EXPECT_EQ(ch->state, c.state);
                EXPECT_EQ(ch->volume, volume);
                continue;
            }
            EXPECT_EQ(BufferVolume(ch), enabled ? VolumeToCentibels(ch->volume) : AUDIO_VOLUME_SILENT);
            if (c.state == SOUND_PLAYING) {
                EXPECT_EQ(ch->volume, 200);
                continue;
            }
            EXPECT_EQ(ch->fadeTo, c.state == SOUND_FADING_IN ? 200 : 0);
            // The fade's own end: 200 * 1024 / 204 (the truncated slope) = 1004 ms after its start, which a
            // pause has moved on.
            const uint32_t end = ch->fadeStart + 1004;
            while (int32_t(end - ClockNowMs()) > 20) Run(20);
            EXPECT_EQ(ch->state, c.state) << "not before its time";
            Run(40);
            if (c.state == SOUND_FADING_IN) {
                EXPECT_EQ(ch->state, SOUND_PLAYING);
                EXPECT_EQ(ch->volume, 200);
                EXPECT_EQ(BufferVolume(ch), enabled ? VolumeToCentibels(200) : AUDIO_VOLUME_SILENT);
            } else {
                EXPECT_EQ(ch->state, SOUND_UNLOADED);
            }
        }
}

// A volume posted without a wait is still in the ring when the flag changes: the change applies it.
TEST_F(SoundReplayTest, EnableChangeKeepsAVolumeAheadOfIt)
{
    ASSERT_EQ(Set({Str(0, "r"), Str(2, "r"), Int(3, 1), Int(10, 200), Int(9, 0)}), 0);
    Run(40);
    ASSERT_EQ(Set({Str(0, "r"), Int(10, 77)}), 0);
    ASSERT_EQ(Set({Str(0, "r"), Int(1, 1)}), 0);
    Run(20);
    SoundChannel* ch = Ch("S0/r");
    EXPECT_EQ(ch->volume, 77);
    EXPECT_EQ(BufferVolume(ch), VolumeToCentibels(77));
}

}  // namespace
