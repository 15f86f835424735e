// Sound tree control on the headless mixer: the unit conversions, volumes through folders, refills
// against the decoded stream, the resampled playback, pauses of folders, of disabled channels and by
// focus, and pause stamps at clock 0.
#include <gtest/gtest.h>

#include "platform/headless/audio_control.h"
#include "script/focus_pause.h"
#include "tests/sound/sound_test_support.h"
#include "tests/support/wav_writer.h"

namespace {

TEST(SoundUnits, ConversionTable)
{
    struct { int32_t v, cb; } volumes[] = {{256, 0}, {128, -1204}, {1, -9632}, {0, -10000}, {300, 0}, {-5, -10000}};
    for (auto c : volumes) EXPECT_EQ(VolumeToCentibels(c.v), c.cb) << c.v;
    struct { int32_t p, cb; } pans[] = {{0, -10000}, {128, -1204}, {256, 0}, {384, 1204}, {512, 10000}, {600, 0}, {-1, 0}};
    for (auto c : pans) EXPECT_EQ(PanToCentibels(c.p), c.cb) << c.p;
    struct { int32_t f; uint32_t rate, hz; } freqs[] = {{0, 44100, 22050}, {384, 44100, 55125}, {256, 44100, 44100},
                                                        {512, 22050, 33075}, {384, 22050, 27562}, {513, 44100, 44100}};
    for (auto c : freqs) EXPECT_EQ(FrequencyToHz(c.f, c.rate), c.hz) << c.f;
}

std::vector<uint8_t> StereoRampWav(uint32_t frames) { return BuildWav({1, 2, 44100, 16, RampPcm16(frames, 2)}); }

TEST(SoundVolume, FolderScalesItsChildrenAndDisabledChildIsSilent)
{
    SoundWorld w;
    ObjectNode* folder = w.Add(nullptr, "music", 1);
    ObjectNode* child = w.Add(folder, "bgm");
    w.Load(child, "bgm.wav", StereoRampWav(44100), SOUND_FORMAT_WAV);
    ASSERT_EQ(w.Pass(), 0);
    std::lock_guard<std::mutex> lock(g_engineLock);
    SoundWorld::Ch(folder)->volume = 128;
    ApplyChannelVolume(child, 128);
    int32_t cb = 0;
    AudioBufferGetVolume(SoundWorld::Ch(child)->dsBuffer, &cb);
    EXPECT_EQ(EffectiveVolume(child), 128);
    EXPECT_EQ(cb, -2408);
    SoundWorld::Ch(child)->volume = 128;
    EXPECT_EQ(EffectiveVolume(child), 64);
    SoundWorld::Ch(child)->enabled = 0;
    ApplyChannelVolume(child, 128);
    AudioBufferGetVolume(SoundWorld::Ch(child)->dsBuffer, &cb);
    EXPECT_EQ(cb, -10000);
    EXPECT_EQ(EffectiveVolume(child), 0);
}

// A 16-bit stereo ramp at the output rate, full volume, centred: after the fade the capture is the
// decoded stream itself, looping, for five seconds of passes.
TEST(SoundRefill, CaptureEqualsTheDecodedStream)
{
    SoundWorld w;
    const uint32_t frames = 44100 * 3;
    const std::vector<uint8_t> pcm = RampPcm16(frames, 2);
    ObjectNode* node = w.Add(nullptr, "bgm");
    HeadlessAudioSetCapture(true);
    w.Load(node, "bgm.wav", BuildWav({1, 2, 44100, 16, pcm}), SOUND_FORMAT_WAV);
    PostSoundCommand(node, SOUND_CMD_SET_VOLUME, 256, nullptr);
    PostSoundCommand(node, SOUND_CMD_PLAY, 0, nullptr);
    ASSERT_EQ(w.Pass(), 0);  // plays from 20 ms on; a fade of time 0 ends on this pass
    ASSERT_EQ(SoundWorld::Ch(node)->state, SOUND_PLAYING);
    ASSERT_EQ(w.Run(5000), 0);
    EXPECT_EQ(SoundWorld::Ch(node)->state, SOUND_PLAYING);
    std::vector<int16_t> capture = HeadlessAudioCapture();
    ASSERT_EQ(capture.size(), size_t(44100) * 5020 / 1000 * 2);
    // Silent until the play at the first pass, then the stream from its first frame at full volume.
    const size_t playFrom = 882;
    for (size_t f = 0; f < playFrom; f++) ASSERT_EQ(capture[2 * f], 0) << f;
    for (size_t f = playFrom; f < capture.size() / 2; f++) {
        size_t s = (f - playFrom) % frames;
        for (int c = 0; c < 2; c++) {
            int16_t expected = int16_t(uint16_t(pcm[4 * s + 2 * c] | pcm[4 * s + 2 * c + 1] << 8));
            ASSERT_EQ(capture[2 * f + c], expected) << "frame " << f << " channel " << c;
        }
    }
}

// A 22.05-kHz 8-bit mono sound at frequency 384 (27562 Hz) against linear interpolation written here:
// output frame k reads the stream at k * 27562 / 44100 frames, in 32.32 fixed point.
TEST(SoundRefill, ResampledPlaybackMatchesAReferenceResampler)
{
    SoundWorld w;
    const uint32_t frames = 22050 * 2;
    std::vector<uint8_t> data(frames);
    for (uint32_t i = 0; i < frames; i++) data[i] = uint8_t((i * 3) ^ (i >> 7));
    ObjectNode* node = w.Add(nullptr, "se");
    HeadlessAudioSetCapture(true);
    w.Load(node, "se.wav", BuildWav({1, 1, 22050, 8, data}), SOUND_FORMAT_WAV);
    PostSoundCommand(node, SOUND_CMD_SET_FREQUENCY, 384, nullptr);
    PostSoundCommand(node, SOUND_CMD_SET_VOLUME, 256, nullptr);
    PostSoundCommand(node, SOUND_CMD_PLAY, 0, nullptr);
    ASSERT_EQ(w.Pass(), 0);
    ASSERT_EQ(w.Run(4000), 0);
    std::vector<int16_t> capture = HeadlessAudioCapture();
    const uint64_t step = (uint64_t(27562) << 32) / 44100;
    auto sample = [&](uint64_t i) { return (int32_t(data[i % frames]) - 128) * 256; };
    const size_t playFrom = 882;
    for (size_t f = playFrom; f < capture.size() / 2; f++) {
        uint64_t pos = uint64_t(f - playFrom) * step;
        uint64_t i = pos >> 32;
        int64_t frac = int64_t((pos & 0xffffffffu) >> 16);
        int32_t a = sample(i), b = sample(i + 1);
        int32_t expected = a + int32_t(((b - a) * frac) >> 16);
        ASSERT_EQ(capture[2 * f], expected) << "frame " << f;
        ASSERT_EQ(capture[2 * f + 1], expected) << "frame " << f;
    }
}

// A fade-out of time 0 stops the sound on its first update: the capture is silent from that pass on.
TEST(SoundRefill, FadeOutOfTimeZeroEndsOnItsFirstUpdate)
{
    SoundWorld w;
    ObjectNode* node = w.Add(nullptr, "se");
    HeadlessAudioSetCapture(true);
    w.Load(node, "se.wav", StereoRampWav(44100 * 3), SOUND_FORMAT_WAV);
    PostSoundCommand(node, SOUND_CMD_PLAY, 0, nullptr);
    ASSERT_EQ(w.Run(200), 0);
    ASSERT_EQ(SoundWorld::Ch(node)->state, SOUND_PLAYING);
    PostSoundCommand(node, SOUND_CMD_FADE_OUT, 0, nullptr);
    ASSERT_EQ(w.Pass(), 0);
    EXPECT_EQ(SoundWorld::Ch(node)->state, SOUND_UNLOADED);
    const size_t stoppedAt = HeadlessAudioCapture().size();
    ASSERT_EQ(w.Run(200), 0);
    std::vector<int16_t> capture = HeadlessAudioCapture();
    for (size_t i = stoppedAt; i < capture.size(); i++) ASSERT_EQ(capture[i], 0) << "sample " << i;
}

struct TwoChildren : ::testing::Test {
    SoundWorld w;
    ObjectNode* folder = nullptr;
    ObjectNode* a = nullptr;
    ObjectNode* b = nullptr;
    void SetUp() override
    {
        folder = w.Add(nullptr, "music", 1);
        a = w.Add(folder, "a", 0, 1);
        b = w.Add(folder, "b", 0, 2);
        for (ObjectNode* n : {a, b}) {
            w.Load(n, n == a ? "a.wav" : "b.wav", StereoRampWav(44100 * 3), SOUND_FORMAT_WAV);
            PostSoundCommand(n, SOUND_CMD_PLAY, 0, nullptr);
        }
        ASSERT_EQ(w.Run(200), 0);
    }
    static bool Released(ObjectNode* n) { return SoundWorld::Ch(n)->dsBuffer == 0 && SoundWorld::Ch(n)->pauseTime != 0; }
    static bool Playing(ObjectNode* n) { return AudioBufferIsPlaying(SoundWorld::Ch(n)->dsBuffer) == 1 && SoundWorld::Ch(n)->pauseTime == 0; }
};

TEST_F(TwoChildren, PausingTheFolderPausesBothAndAChildStaysPausedUnderIt)
{
    PostSoundCommand(folder, SOUND_CMD_PAUSE, 1, nullptr);
    ASSERT_EQ(w.Run(100), 0);
    EXPECT_TRUE(Released(a));
    EXPECT_TRUE(Released(b));
    // Resuming a child under the paused folder has no effect, and the passes go on without failing.
    PostSoundCommand(a, SOUND_CMD_PAUSE, 0, nullptr);
    ASSERT_EQ(w.Run(500), 0);
    EXPECT_TRUE(Released(a));
    PostSoundCommand(folder, SOUND_CMD_PAUSE, 0, nullptr);
    ASSERT_EQ(w.Run(100), 0);
    EXPECT_TRUE(Playing(a));
    EXPECT_TRUE(Playing(b));
}

TEST_F(TwoChildren, FocusLostWithADisabledChild)
{
    {
        std::lock_guard<std::mutex> lock(g_engineLock);
        SoundWorld::Ch(b)->enabled = 0;
    }
    g_runWhileInactive = 0;  // no main window: inactive
    ASSERT_EQ(w.Run(200), 0);
    EXPECT_EQ(g_soundFocusPaused, 1);
    EXPECT_TRUE(Released(a));
    EXPECT_TRUE(Released(b));
    g_runWhileInactive = 1;
    ASSERT_EQ(w.Run(500), 0);
    EXPECT_EQ(g_soundFocusPaused, 0);
    EXPECT_TRUE(Playing(a));
    EXPECT_TRUE(Released(b)) << "a disabled channel does not resume";
    g_pausedByFocus = 1;
    ASSERT_EQ(w.Run(100), 0);
    EXPECT_TRUE(Released(a));
}

// The test runs every pass itself, and the headless mixer moves each playing buffer's cursor by exactly
// the virtual time that went by (44.1-kHz stereo 16-bit at frequency 256: 176.4 bytes a millisecond,
// 3528 a pass), so the positions are exact. A buffer plays from the drain of the pass that starts it; the
// mixing before the next pass is its first.
TEST_F(TwoChildren, PauseAndResumeKeepThePosition)
{
    constexpr int64_t BYTES_PER_SECOND = 176400;
    // Started in the first pass of the set-up (at 20 ms), paused in the drain of the pass at 1520 ms.
    ASSERT_EQ(w.Run(1300), 0);
    PostSoundCommand(a, SOUND_CMD_PAUSE, 1, nullptr);
    ASSERT_EQ(w.Pass(), 0);
    int64_t at = SoundWorld::Ch(a)->bytesPlayed;
    EXPECT_EQ(at, (1520 - 20) * BYTES_PER_SECOND / 1000);
    ASSERT_EQ(w.Run(700), 0);
    EXPECT_EQ(SoundWorld::Ch(a)->bytesPlayed, at);
    PostSoundCommand(a, SOUND_CMD_PAUSE, 0, nullptr);
    ASSERT_EQ(w.Pass(), 0);
    SoundChannel* ch = SoundWorld::Ch(a);
    EXPECT_EQ(ch->startMs, int32_t(at * 1000 / BYTES_PER_SECOND));
    EXPECT_EQ(ch->bytesPlayed, int64_t(ch->startMs) * BYTES_PER_SECOND / 1000);
    // Resumed in the drain of that pass: the 1000 ms of passes after it play 1000 ms.
    ASSERT_EQ(w.Run(1000), 0);
    EXPECT_EQ(ch->bytesPlayed, at + BYTES_PER_SECOND);
}

// Paused while only loaded, then played: the first pass pauses it properly, so its resume works.
TEST(SoundPause, PausedWhileLoadedThenPlayedAndResumed)
{
    SoundWorld w;
    ObjectNode* n = w.Add(nullptr, "voice");
    w.Load(n, "voice.wav", StereoRampWav(44100 * 2), SOUND_FORMAT_WAV);
    PostSoundCommand(n, SOUND_CMD_PAUSE, 1, nullptr);
    PostSoundCommand(n, SOUND_CMD_PLAY, 0, nullptr);
    ASSERT_EQ(w.Run(200), 0);
    SoundChannel* ch = SoundWorld::Ch(n);
    EXPECT_EQ(ch->dsBuffer, 0);
    EXPECT_NE(ch->pauseTime, 0u);
    PostSoundCommand(n, SOUND_CMD_PAUSE, 0, nullptr);
    ASSERT_EQ(w.Run(200), 0);
    EXPECT_EQ(AudioBufferIsPlaying(ch->dsBuffer), 1);
    EXPECT_EQ(ch->pauseTime, 0u);
}

TEST(SoundPause, PauseStampedAtClockZero)
{
    SoundWorld w;
    ObjectNode* n = w.Add(nullptr, "voice");
    w.Load(n, "voice.wav", StereoRampWav(44100), SOUND_FORMAT_WAV);
    PostSoundCommand(n, SOUND_CMD_PLAY, 0, nullptr);
    PostSoundCommand(n, SOUND_CMD_PAUSE, 1, nullptr);
    ASSERT_EQ(ClockNowMs(), 0u);
    ASSERT_EQ(RunSoundPass(), 0);
    SoundChannel* ch = SoundWorld::Ch(n);
    EXPECT_EQ(ch->pauseTime, 1u);
    EXPECT_EQ(ch->dsBuffer, 0);
    PostSoundCommand(n, SOUND_CMD_PAUSE, 0, nullptr);
    ASSERT_EQ(w.Run(100), 0);
    EXPECT_EQ(AudioBufferIsPlaying(ch->dsBuffer), 1);
}

}  // namespace
