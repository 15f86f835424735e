// The audio module on the headless output: format checks, silence, the play cursor on the virtual clock,
// gains, pan, frequency, the resampler, summing and clipping, writes, and calls racing the mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "platform/audio.h"
#include "platform/headless/audio_control.h"
#include "tests/support/headless.h"
#include "tests/support/watchdog.h"

namespace {

// The fields are channels, bits per sample, frames per second and bytes per frame. One second
// takes 176400 bytes here and 22050 in the mono format.
constexpr AudioFormat STEREO16{2, 16, 44100, 4};
constexpr AudioFormat MONO8{1, 8, 22050, 1};

struct AudioFixture : ::testing::Test {
    // The platform is a member, so it is built before SetUp opens the audio and destroyed after
    // TearDown has closed it.
    HeadlessPlatform platform;
    void SetUp() override { ASSERT_EQ(AudioOpen(), 0); }
    void TearDown() override { AudioClose(); }
};

// A stereo 16-bit buffer whose every sample is `value`.
int ConstantBuffer(int16_t value, uint32_t frames)
{
    // With equal samples throughout, the output depends on the gains alone, wherever the cursor
    // stands and however often the buffer loops.
    int id = AudioBufferCreate(STEREO16, frames * 4);
    std::vector<int16_t> samples(frames * 2, value);
    AudioBufferWrite(id, 0, samples.data(), frames * 4);
    return id;
}

std::vector<int16_t> Mix(uint32_t frames)
{
    std::vector<int16_t> out(frames * 2);
    // Mixes on the calling thread without moving the virtual clock. The result is interleaved,
    // left sample first, and each call continues where the last one left the playing buffers.
    AudioMixFrames(out.data(), frames);
    return out;
}

TEST(AudioFormat, RefusedFormatsAndSizes)
{
    // Accepted rates include 100 and 200000, with 99 and 200001 refused, and the bytes per frame
    // must equal channels * bits / 8. Sizes of 4 and 0x0FFFFFFF pass, while 3 and 0x10000000 fail.
    // The last size would become an acceptable 4 if it were cut to 32 bits.
    struct Case { AudioFormat f; uint64_t bytes; int valid; } cases[] = {
        {{2, 16, 44100, 4}, 176400, 1},
        {{1, 8, 100, 1}, 4, 1},
        {{2, 8, 200000, 2}, 0x0FFFFFFF, 1},
        {{0, 16, 44100, 0}, 1000, 0},
        {{3, 16, 44100, 6}, 1200, 0},
        {{2, 24, 44100, 6}, 1200, 0},
        {{2, 16, 44100, 2}, 1200, 0},
        {{1, 16, 99, 2}, 1200, 0},
        {{1, 16, 200001, 2}, 1200, 0},
        {{1, 16, 44100, 2}, 3, 0},
        {{1, 16, 44100, 2}, 0x10000000, 0},
        {{1, 16, 44100, 2}, 0x100000004ull, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(AudioFormatValid(c.f, c.bytes), c.valid) << c.f.channels << " " << c.bytes;
}

TEST(AudioDevice, RefusedDeviceMeansNoBuffers)
{
    HeadlessPlatform platform;
    HeadlessAudioFailNextOpen(true);
    EXPECT_EQ(AudioOpen(), -1);
    EXPECT_EQ(AudioIsOpen(), 0);
    EXPECT_EQ(AudioBufferCreate(STEREO16, 4000), 0);
    // The refusal covers one open only, so this second attempt succeeds without resetting
    // anything.
    EXPECT_EQ(AudioOpen(), 0);
    EXPECT_GT(AudioBufferCreate(STEREO16, 4000), 0);
    AudioClose();
}

TEST_F(AudioFixture, NewBuffersHoldSilenceAndStop)
{
    int eight = AudioBufferCreate(MONO8, 2205);
    int sixteen = AudioBufferCreate(STEREO16, 4000);
    ASSERT_GT(eight, 0);
    EXPECT_EQ(AudioBufferIsPlaying(eight), 0);
    AudioBufferPlay(eight);
    AudioBufferPlay(sixteen);
    // Silence in 8-bit samples is 0x80, not 0, so a zero-filled mono buffer would fail here. The
    // 3000 frames also take the stereo buffer three times round its 1000.
    for (int16_t s : Mix(3000)) ASSERT_EQ(s, 0);
    EXPECT_EQ(AudioBufferCreate(MONO8, 3), 0);
    AudioBufferRelease(eight);
    EXPECT_EQ(AudioBufferPlay(eight), -1);
    // A released buffer answers -1, distinct from the 0 of one that exists but is stopped.
    EXPECT_EQ(AudioBufferIsPlaying(eight), -1);
}

TEST_F(AudioFixture, CursorFollowsVirtualClockAndWraps)
{
    // One second of 44.1-kHz stereo: the cursor moves 441 frames per 10 ms and wraps after a second.
    int id = AudioBufferCreate(STEREO16, 176400);
    // Starting at 1 shows that the call really stores the 0 expected below.
    uint32_t cursor = 1;
    AudioBufferGetCursor(id, &cursor);
    EXPECT_EQ(cursor, 0u);
    HeadlessAdvanceClock(100);
    AudioBufferGetCursor(id, &cursor);
    EXPECT_EQ(cursor, 0u) << "a stopped buffer keeps its cursor";
    AudioBufferPlay(id);
    HeadlessAdvanceClock(10);
    AudioBufferGetCursor(id, &cursor);
    EXPECT_EQ(cursor, 441u * 4);
    // 1000 ms is 44100 frames, exactly the buffer's length, so the cursor comes back to the same
    // place.
    HeadlessAdvanceClock(1000);
    AudioBufferGetCursor(id, &cursor);
    EXPECT_EQ(cursor, 441u * 4);
    AudioBufferStop(id);
    HeadlessAdvanceClock(500);
    AudioBufferGetCursor(id, &cursor);
    EXPECT_EQ(cursor, 441u * 4);
    // Half the frequency: half the speed; 11025 Hz on 8-bit mono advances a quarter of the frames.
    AudioBufferSetFrequency(id, 22050);
    AudioBufferPlay(id);
    // 20 ms is 882 output frames, which at half speed consume 441 source frames, counted from
    // where the stop left the cursor.
    HeadlessAdvanceClock(20);
    AudioBufferGetCursor(id, &cursor);
    EXPECT_EQ(cursor, (441u + 441u) * 4);
    // Mixing goes on while the buffer is stopped, so all the advances count: 100 + 10 + 1000 + 500
    // + 20 = 1630 ms.
    EXPECT_EQ(HeadlessAudioMixedFrames(), 44100u * 1630 / 1000);
}

TEST_F(AudioFixture, CursorIsBlockAligned)
{
    int id = AudioBufferCreate(STEREO16, 4002);  // 1000 whole frames and two spare bytes
    AudioBufferPlay(id);
    for (int step = 0; step < 30; step++) {
        // 7 ms is 308.7 frames, so steps do not end on whole frames. Thirty of them make 9261
        // frames and wrap the 1000-frame buffer nine times.
        HeadlessAdvanceClock(7);
        uint32_t cursor = 0;
        AudioBufferGetCursor(id, &cursor);
        ASSERT_EQ(cursor % 4, 0u);
        ASSERT_LT(cursor, 4000u);
    }
}

TEST_F(AudioFixture, VolumeAndPanGains)
{
    // Levels are hundredths of a decibel, so the gain is 10^(level / 2000): -2000 gives 0.1. A
    // positive pan lowers the left side, a negative one the right, and volume and pan multiply:
    // -2000 with pan 2000 leaves 0.1 * 0.1 = 0.01 on the left.
    struct Case { int32_t volume, pan; double left, right; } cases[] = {
        {0, 0, 1.0, 1.0},
        {-10000, 0, 0.0, 0.0},
        {-2000, 0, 0.1, 0.1},
        {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
        {0, 10000, 0.0, 1.0},
        {0, -10000, 1.0, 0.0},
        {0, 2000, 0.1, 1.0},
        {0, -2000, 1.0, 0.1},
        {-2000, 2000, 0.01, 0.1},
        {-6000, -6000, 0.001, 0.0},
    };
    int id = ConstantBuffer(20000, 2000);
    AudioBufferPlay(id);
    for (const Case& c : cases) {
        ASSERT_EQ(AudioBufferSetVolume(id, c.volume), 0);
        ASSERT_EQ(AudioBufferSetPan(id, c.pan), 0);
        std::vector<int16_t> out = Mix(16);
        EXPECT_NEAR(out[0], 20000 * c.left, 1.0) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], 20000 * c.right, 1.0) << c.volume << " " << c.pan;
    }
    EXPECT_EQ(AudioBufferSetVolume(id, 1), -1);
    EXPECT_EQ(AudioBufferSetVolume(id, -10001), -1);
    EXPECT_EQ(AudioBufferSetPan(id, 10001), -1);
    EXPECT_EQ(AudioBufferSetFrequency(id, 99), -1);
    int32_t volume = 1;
    AudioBufferGetVolume(id, &volume);
    // The refused volumes 1 and -10001 must leave the last accepted value, -6000, in place.
    EXPECT_EQ(volume, -6000);
}

TEST_F(AudioFixture, MixSumsAndClips)
{
    int a = ConstantBuffer(30000, 100);
    int b = ConstantBuffer(30000, 100);
    int c = ConstantBuffer(-12000, 100);
    AudioBufferPlay(a);
    AudioBufferPlay(c);
    EXPECT_EQ(Mix(1)[0], 18000);
    AudioBufferPlay(b);
    // The sum 30000 + 30000 - 12000 = 48000 is held at the largest 16-bit value instead of
    // wrapping round to a negative one.
    EXPECT_EQ(Mix(1)[0], 32767);
    AudioBufferStop(a);
    AudioBufferStop(b);
    AudioBufferSetVolume(c, -10000);
    int d = ConstantBuffer(-30000, 100);
    int e = ConstantBuffer(-30000, 100);
    AudioBufferPlay(d);
    AudioBufferPlay(e);
    // Only d and e are heard, as a and b are stopped and c plays at no volume. Their sum of -60000
    // is held at -32768, read here from the right channel.
    EXPECT_EQ(Mix(1)[1], -32768);
}

TEST_F(AudioFixture, OutputRatePlaysSamplesUnchangedAndHalfRateInterpolates)
{
    // A stereo ramp at the output rate comes out sample for sample, across the loop point.
    const uint32_t frames = 300;
    std::vector<int16_t> ramp(frames * 2);
    for (uint32_t i = 0; i < frames; i++) {
        // Left rises from -15000 to 14900 and right mirrors it, so swapped channels or a cursor
        // one frame off would show.
        ramp[2 * i] = int16_t(i * 100 - 15000);
        ramp[2 * i + 1] = int16_t(15000 - i * 100);
    }
    int id = AudioBufferCreate(STEREO16, frames * 4);
    AudioBufferWrite(id, 0, ramp.data(), frames * 4);
    AudioBufferPlay(id);
    std::vector<int16_t> out = Mix(frames + 50);
    for (uint32_t i = 0; i < frames + 50; i++) {
        ASSERT_EQ(out[2 * i], ramp[2 * (i % frames)]) << i;
        ASSERT_EQ(out[2 * i + 1], ramp[2 * (i % frames) + 1]) << i;
    }
    // At half the rate every second output frame lies halfway between two source frames.
    AudioBufferStop(id);
    int mono = AudioBufferCreate(MONO8, 4);
    uint8_t bytes[4] = {0x80, 0xC0, 0x00, 0xFF};
    AudioBufferWrite(mono, 0, bytes, 4);
    AudioBufferPlay(mono);
    std::vector<int16_t> half = Mix(8);
    // A byte b becomes (b - 128) * 256, giving 0, 16384, -32768 and 32512 at the even places.
    // Between them lie the averages, such as (16384 - 32768) / 2 = -8192. The last one blends
    // 32512 with the first sample across the loop point, giving 16256. Mono goes to both sides.
    int16_t expected[8] = {0, 8192, 16384, -8192, -32768, -128, 32512, 16256};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(half[2 * i], expected[i]) << i;
        EXPECT_EQ(half[2 * i + 1], expected[i]) << i;
    }
}

TEST_F(AudioFixture, WritesWrapAndRefuseOutsideRanges)
{
    int id = AudioBufferCreate(STEREO16, 16);
    int16_t values[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(AudioBufferWrite(id, 8, values, 12), 0);  // frames 2, 3, then 0
    AudioBufferPlay(id);
    std::vector<int16_t> out = Mix(4);
    // Values 5 and 6 wrapped to frame 0, and frame 1 was never written, so it stays silent.
    std::vector<int16_t> expected = {5, 6, 0, 0, 1, 2, 3, 4};
    EXPECT_EQ(out, expected);
    // An offset equal to the buffer's size is already outside it, and a write may wrap but not
    // exceed the whole size, as 17 bytes would.
    EXPECT_EQ(AudioBufferWrite(id, 16, values, 4), -1);
    EXPECT_EQ(AudioBufferWrite(id, 0, values, 17), -1);
    EXPECT_EQ(AudioBufferWrite(99, 0, values, 4), -1);
}

TEST_F(AudioFixture, CaptureHoldsWhatWasMixed)
{
    int id = ConstantBuffer(1234, 441);
    AudioBufferPlay(id);
    HeadlessAudioSetCapture(true);
    // Here the clock drives the mixing: 20 ms is 882 frames, two rounds of the 441-frame buffer.
    HeadlessAdvanceClock(20);
    std::vector<int16_t> capture = HeadlessAudioCapture();
    ASSERT_EQ(capture.size(), 882u * 2);
    for (int16_t s : capture) ASSERT_EQ(s, 1234);
}

// Writes, parameter changes, cursor reads, creation and release racing the mixer (run under TSan).
using ThreadedAudio = AudioFixture;
TEST_F(ThreadedAudio, CallsRaceTheMixer)
{
    std::atomic<bool> stop{false};
    int id = ConstantBuffer(100, 4410);
    AudioBufferPlay(id);
    std::thread mixer([&] {
        while (!stop) Mix(256);
    });
    // Advancing the clock mixes too, so two threads pull frames while this one changes the
    // buffers.
    std::thread clock([&] {
        for (int i = 0; i < 200; i++) HeadlessAdvanceClock(3);
    });
    std::vector<int16_t> block(4410 * 2, 7);
    for (int i = 0; i < 300; i++) {
        uint32_t cursor = 0;
        ASSERT_EQ(AudioBufferGetCursor(id, &cursor), 0);
        ASSERT_LT(cursor, 4410u * 4);
        // Adding 4 and wrapping at the size keeps the offset on a frame and in range. Near the
        // end, the 4000 bytes wrap to the start.
        AudioBufferWrite(id, (cursor + 4) % (4410 * 4), block.data(), 4000);
        AudioBufferSetVolume(id, -(i % 50) * 100);
        AudioBufferSetPan(id, (i % 21 - 10) * 1000);
        AudioBufferSetFrequency(id, 11025 + uint32_t(i) * 100);
        int extra = AudioBufferCreate(MONO8, 1000);
        AudioBufferPlay(extra);
        // The buffer is released while playing, perhaps in the middle of a mix.
        AudioBufferRelease(extra);
    }
    JoinWithin(clock, "the clock thread's 200 advances");
    // The flag is set only after the clock thread has finished, because the mixer loops until it
    // sees it and could not be joined before.
    stop = true;
    JoinWithin(mixer, "the mixer thread after the stop flag");
}

}  // namespace
