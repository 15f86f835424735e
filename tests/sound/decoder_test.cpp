// Opening, decoding and seeking WAV and Ogg channels: joined halves against the expected stream, loops,
// end points, leading silence, hostile WAV images, chained and damaged Ogg files, the memory callbacks.
#include <gtest/gtest.h>

#include "platform/headless/audio_control.h"
#include "tests/sound/sound_test_support.h"
#include "tests/support/ogg_writer.h"
#include "tests/support/wav_writer.h"

namespace {

constexpr uint32_t RATE = 8000;             // mono 16-bit: 16000 bytes a second
// Signed 64-bit although RATE is unsigned: products such as -500 * BPS / 1000 must come out as
// -8000, where 32-bit unsigned arithmetic would wrap to a huge positive number.
constexpr int64_t BPS = RATE * 2;

std::vector<uint8_t> RampWav(uint32_t frames) { return BuildWav({1, 1, RATE, 16, RampPcm16(frames, 1)}); }

TEST(WavDecode, JoinedHalvesFollowStartLoopAndEnd)
{
    const std::vector<uint8_t> ramp = RampPcm16(RATE * 5 / 2, 1);  // 2.5 s
    // Cuts a span of the ramp by time at 16 bytes a millisecond, so a cut stays on a whole 16-bit
    // sample: bytes(250, 2000) is the bytes from 4000 up to 32000.
    auto bytes = [&](int64_t fromMs, int64_t toMs) {
        return std::vector<uint8_t>(ramp.begin() + fromMs * BPS / 1000, ramp.begin() + toMs * BPS / 1000);
    };
    auto zeros = [](int64_t ms) { return std::vector<uint8_t>(size_t(ms * BPS / 1000), 0); };
    // The parts of a row add up to 5000 ms, the length of the five one-second halves decoded
    // below. loopsLeft 0 repeats without end, and a positive count is the number of plays
    // including the first. With 2 the second row plays 0 to 2000 ms, then 1000 to 2000 ms once,
    // then 2000 ms of silence.
    struct Case {
        const char* name;
        int32_t startMs, loopStartMs, endMs, loopsLeft;
        std::vector<std::vector<uint8_t>> parts;
    } cases[] = {
        {"leading silence, whole sound, loop from 0", -500, 0, 2500, 0, {zeros(500), bytes(0, 2500), bytes(0, 2000)}},
        {"loop section twice then silence", 0, 1000, 2000, 2, {bytes(0, 2000), bytes(1000, 2000), zeros(2000)}},
        {"endless loop section", 250, 1000, 2000, 0, {bytes(250, 2000), bytes(1000, 2000), bytes(1000, 2000), bytes(1000, 2000), bytes(1000, 1250)}},
        {"loop start past end loops from 0", 0, 2200, 1500, 0, {bytes(0, 1500), bytes(0, 1500), bytes(0, 1500), bytes(0, 500)}},
        {"one play", 0, 0, 2500, 1, {bytes(0, 2500), zeros(2500)}},
    };
    SoundOn sound;
    for (const Case& c : cases) {
        SoundChannel ch;
        ASSERT_EQ(OpenImage(&ch, BuildWav({1, 1, RATE, 16, ramp}), SOUND_FORMAT_WAV), 0) << c.name;
        EXPECT_EQ(ch.lengthMs, 2500);
        // Play settings go in between opening and decoding. In the fourth row the loop start of
        // 2200 ms lies past the end of 1500 ms, so the jump goes to 0 instead.
        ch.loopStartMs = c.loopStartMs;
        ch.endMs = c.endMs;
        ch.loopsLeft = c.loopsLeft;
        int result = 0;
        std::vector<uint8_t> got = DecodeHalves(&ch, c.startMs, 5, &result);
        ASSERT_EQ(result, 0) << c.name;
        std::vector<uint8_t> expected;
        for (const auto& part : c.parts) expected.insert(expected.end(), part.begin(), part.end());
        // Equal sizes must be established first, because the byte loop indexes both vectors with
        // one counter. The loop stops at the first difference, which keeps one shifted sample from
        // reporting 80000 failures.
        ASSERT_EQ(got.size(), expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); i++) ASSERT_EQ(got[i], expected[i]) << c.name << " byte " << i;
        UnloadSoundChannel(&ch);
    }
}

TEST(WavDecode, StartBeforeTheSoundCountsFromItsStart)
{
    SoundOn sound;
    SoundChannel ch;
    ASSERT_EQ(OpenImage(&ch, RampWav(RATE * 2), SOUND_FORMAT_WAV), 0);
    ASSERT_EQ(SeekChannel(&ch, -500), 0);
    // The byte count starts below zero by the length of the leading silence, so it reaches 0 just
    // as the first real sample is due: -8000 here, with 8000 bytes of silence pending.
    EXPECT_EQ(ch.producedBytes, -500 * BPS / 1000);
    EXPECT_EQ(ch.pendingSilence, 500 * BPS / 1000);
    // A seek at or past the end goes 10 ms before it.
    ASSERT_EQ(SeekChannel(&ch, 5000), 0);
    // For WAV the decoder position is in bytes: the 2000 ms sound is entered at 1990 ms, which is
    // byte 31840. The Ogg test further down counts samples instead.
    EXPECT_EQ(ch.decoderPos, 1990 * BPS / 1000);
    UnloadSoundChannel(&ch);
}

// An end point that leaves nothing to play after the loop start would jump back for ever.
TEST(WavDecode, EmptyLoopEndsInSilenceInsteadOfSpinning)
{
    SoundOn sound;
    // Both starts are at or past the end point of 0, one exactly on it and one beyond it, so
    // neither may let a ramp byte through.
    for (int32_t startMs : {0, 500}) {
        SoundChannel ch;
        ASSERT_EQ(OpenImage(&ch, RampWav(RATE), SOUND_FORMAT_WAV), 0);
        ch.endMs = 0;
        ch.loopsLeft = 0;
        int result = 0;
        std::vector<uint8_t> got = DecodeHalves(&ch, startMs, 3, &result);
        ASSERT_EQ(result, 0);
        for (size_t i = 0; i < got.size(); i++) ASSERT_EQ(got[i], 0) << i;
        // The endless count 0 has been turned into 1, a single play. That is what lets the
        // remaining halves be filled with silence instead of jumping back again.
        EXPECT_EQ(ch.loopsLeft, 1);
        UnloadSoundChannel(&ch);
    }
}

// 8-bit PCM is unsigned, so its rest level is 0x80, while 16-bit silence is 0. Zero bytes used as
// filler here would be a full-scale offset.
TEST(WavDecode, EightBitSilenceIsMidScale)
{
    SoundOn sound;
    SoundChannel ch;
    std::vector<uint8_t> data(8000, 0x10);
    ASSERT_EQ(OpenImage(&ch, BuildWav({1, 1, 8000, 8, data}), SOUND_FORMAT_WAV), 0);
    // Checked before any half is decoded: opening alone must leave the one-second buffer, 8000
    // bytes at this rate, at rest level.
    for (int i = 0; i < 8000; i++) ASSERT_EQ(ch.decodeBuffer[size_t(i)], 0x80);
    ch.loopsLeft = 1;
    int result = 0;
    // Two halves are 16000 bytes: 250 ms of lead-in fills the first 2000, the 8000 data bytes
    // follow up to 10000, and the single play leaves the last 6000 silent.
    std::vector<uint8_t> got = DecodeHalves(&ch, -250, 2, &result);
    ASSERT_EQ(result, 0);
    for (size_t i = 0; i < 2000; i++) ASSERT_EQ(got[i], 0x80) << i;
    for (size_t i = 2000; i < 10000; i++) ASSERT_EQ(got[i], 0x10) << i;
    for (size_t i = 10000; i < got.size(); i++) ASSERT_EQ(got[i], 0x80) << i;
    UnloadSoundChannel(&ch);
}

TEST(WavOpen, HostileImages)
{
    const std::vector<uint8_t> good = RampWav(800);
    // Keeps the first n bytes. The sizes in the headers stay as written, so they then promise more
    // than the image holds.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    // Takes an explicit length because the replacement bytes are binary sizes as well as text
    // tags.
    auto patched = [&](size_t at, const char* bytes, size_t n) {
        std::vector<uint8_t> v = good;
        std::memcpy(v.data() + at, bytes, n);
        return v;
    };
    // Three payload bytes need a pad byte, so the LIST chunk takes 8 + 3 + 1 = 12 bytes. It sits
    // after the 12-byte RIFF header and the 24-byte format chunk, at bytes 36 to 48, which gives
    // the offsets used for the reordering.
    WavSpec listFirst{1, 1, RATE, 16, RampPcm16(800, 1), {{"LIST", {1, 2, 3}}}};
    std::vector<uint8_t> fmtSecond = BuildWav(listFirst);
    // Move the LIST chunk in front of "fmt ".
    std::vector<uint8_t> reordered(fmtSecond.begin(), fmtSecond.begin() + 12);
    reordered.insert(reordered.end(), fmtSecond.begin() + 36, fmtSecond.begin() + 48);
    reordered.insert(reordered.end(), fmtSecond.begin() + 12, fmtSecond.begin() + 36);
    reordered.insert(reordered.end(), fmtSecond.begin() + 48, fmtSecond.end());
    // The cuts follow the layout of the good image: RIFF header to 12, format chunk to 36, data
    // header to 44. Cut at 19 there are 7 of the 8 bytes of the format chunk header, at 30 its
    // body is incomplete, and at 40 only half of the data header is left. The patch at 16 inflates
    // the format size. The patch at 36 turns the data chunk into a skipped one whose size runs far
    // past the image.
    struct Case { const char* name; std::vector<uint8_t> image; int result; } cases[] = {
        {"good", good, 0},
        {"with a chunk before data", fmtSecond, 0},
        {"empty", {}, -10030},
        {"under 12 bytes", cut(11), -10040},
        {"not RIFF", patched(0, "RIFX", 4), -10040},
        {"not WAVE", patched(8, "AVI ", 4), -10050},
        {"fmt not first", reordered, -10060},
        {"no whole fmt header", cut(19), -10060},
        {"fmt past the image", cut(30), -10080},
        {"fmt size past the image", patched(16, "\xff\xff\xff\x0f", 4), -10080},
        {"no data header", cut(40), -10070},
        {"skipped chunk past the image", patched(36, "LIST\xff\xff\xff\x7f", 8), -10070},
        {"not PCM", BuildWav({3, 1, RATE, 16, RampPcm16(10, 1)}), -10200},
        {"three channels", BuildWav({1, 3, RATE, 16, RampPcm16(30, 1)}), -10560},
        {"rate 0", BuildWav({1, 1, 0, 16, RampPcm16(30, 1)}), -10560},
        {"huge rate", BuildWav({1, 2, 0xFFFFFFFF, 16, RampPcm16(30, 2)}), -10560},
    };
    SoundOn sound;
    for (const Case& c : cases) {
        SoundChannel ch;
        EXPECT_EQ(OpenImage(&ch, c.image, SOUND_FORMAT_WAV), c.result) << c.name;
        // Runs after refused opens too, so unloading has to cope with a channel that was only
        // partly set up.
        UnloadSoundChannel(&ch);
    }
}

TEST(WavOpen, DataSizeLargerThanTheFileIsCut)
{
    SoundOn sound;
    SoundChannel ch;
    // The last field overrides the size written in the data header. It claims almost 2 GiB while
    // 16000 bytes follow, and the length must come from those: 16000 bytes are 1000 ms.
    ASSERT_EQ(OpenImage(&ch, BuildWav({1, 1, RATE, 16, RampPcm16(RATE, 1), {}, 0x7FFFFFF0}), SOUND_FORMAT_WAV), 0);
    EXPECT_EQ(ch.wavDataSize, int32_t(BPS));
    EXPECT_EQ(ch.lengthMs, 1000);
    ch.loopsLeft = 1;
    int result = 0;
    // Three halves ask for two seconds more than the sound has, so a fill that believed the header
    // would read beyond the image.
    std::vector<uint8_t> got = DecodeHalves(&ch, 0, 3, &result);
    EXPECT_EQ(result, 0);
    UnloadSoundChannel(&ch);
}

TEST(WavOpen, FindRiffWaveChunksWalk)
{
    // The payload of 3 bytes is odd on purpose: the walk must step over the pad byte, or it would
    // look for the data header one byte too early.
    std::vector<uint8_t> image = BuildWav({1, 1, RATE, 16, RampPcm16(100, 1), {{"odd ", {1, 2, 3}}}});
    RiffWaveChunks chunks;
    ASSERT_EQ(FindRiffWaveChunks(image.data(), image.size(), &chunks), 0);
    EXPECT_EQ(chunks.fmtSize, 16u);
    EXPECT_EQ(chunks.dataSize, 200u);
    // The result points into the caller's image and is no copy, so the image must outlive the
    // chunks. The data is its last 200 bytes, 100 frames of 2 bytes.
    EXPECT_EQ(chunks.data, image.data() + image.size() - 200);
    image[16] = 12;  // a "fmt " of 12 bytes is too short
    EXPECT_EQ(FindRiffWaveChunks(image.data(), image.size(), &chunks), -1);
    EXPECT_EQ(FindRiffWaveChunks(image.data(), 11, &chunks), -1);
}

TEST(WavOpen, SilentClipOfTheRootNode)
{
    SoundOn sound;
    SoundChannel ch;
    ch.format = SOUND_FORMAT_WAV;
    ASSERT_EQ(ReadSoundImage(&ch, SILENT_CLIP_SORT_KEY), 0);
    EXPECT_EQ(ch.imageSize, 1930);
    EXPECT_EQ(ch.wavDataSize, 1872);
    EXPECT_EQ(ch.waveFormat.samplesPerSec, 44100u);
    EXPECT_EQ(ch.waveFormat.channels, 2);
    // 1872 bytes of 16-bit stereo at 44100 Hz, 176400 bytes a second, last 10.6 ms, and the
    // fraction is dropped.
    EXPECT_EQ(ch.lengthMs, 10);
    // A channel that still holds an image refuses another read. It has to be unloaded first, after
    // which the missing file gets its own code.
    EXPECT_EQ(ReadSoundImage(&ch, SILENT_CLIP_SORT_KEY), -1010);
    UnloadSoundChannel(&ch);
    std::strcpy(ch.fileName, "no-such-file.wav");
    EXPECT_EQ(ReadSoundImage(&ch, 5), -1020);
}

TEST(OggDecode, HalvesMatchTheStreamAndLoop)
{
    SoundOn sound;
    const int rate = 22050;
    std::vector<uint8_t> image = BuildOgg(SinePcm(rate * 3 / 2, 2, rate), 2, rate);
    // A separate decode of the entire image serves as the reference, since lossy coding means the
    // output cannot be compared with the sine samples that went in.
    std::vector<uint8_t> whole = DecodeOggWhole(image);
    SoundChannel ch;
    ASSERT_EQ(OpenImage(&ch, image, SOUND_FORMAT_OGG), 0);
    EXPECT_EQ(ch.lengthMs, 1500);
    EXPECT_EQ(ch.bytesPerSecond, rate * 4);
    EXPECT_EQ(ch.waveFormat.extraSize, 18);
    int result = 0;
    std::vector<uint8_t> got = DecodeHalves(&ch, 0, 3, &result);
    ASSERT_EQ(result, 0);
    // The 1.5 s stream is 132300 bytes at 88200 a second. The comparison leaves out the last 32
    // bytes, 8 stereo frames, so the exact place of the join is not fixed by this test.
    const size_t limit = size_t(1500 * ch.bytesPerSecond / 1000);
    for (size_t i = 0; i + 32 < limit; i++) ASSERT_EQ(got[i], whole[i]) << i;
    // The loop from 0 starts again at the stream's first sample.
    auto again = std::search(got.begin() + limit - 32, got.end(), whole.begin(), whole.begin() + 4096);
    EXPECT_NE(again, got.end());
    // A seek into the middle (as a resume makes) decodes the stream from the sample the seek reached
    // (a seek in floating seconds may land one sample early).
    ch.carryBytes = 0;
    ASSERT_EQ(SeekChannel(&ch, 700), 0);
    // The position counts samples per channel, 700 ms being 15435. The produced bytes follow from
    // the time asked for, 61740, and so are exact even when the decoder lands a sample early.
    EXPECT_NEAR(ch.decoderPos, 700 * rate / 1000, 1);
    EXPECT_EQ(ch.producedBytes, 700 * ch.bytesPerSecond / 1000);
    const size_t from = size_t(ch.decoderPos) * 4;
    ASSERT_EQ(FillSoundHalf(&ch), 0);
    // About 70560 bytes remain after 700 ms, less than the half holds. The first condition
    // therefore ends the comparison before the part where the loop has started over.
    for (size_t i = 0; i + from + 32 < limit && i < size_t(ch.bytesPerSecond); i++)
        ASSERT_EQ(ch.decodeBuffer[i], whole[from + i]) << i;
    UnloadSoundChannel(&ch);
}

TEST(SoundDevice, RefusedDeviceTurnsSoundOffSilently)
{
    HeadlessPlatform platform;
    HeadlessAudioFailNextOpen(true);
    EXPECT_EQ(InitDirectSound(), 0);
    EXPECT_EQ(g_directSound, 0);
    EXPECT_TRUE(HeadlessDialogs().empty());
    // The refusal applies to one open only, so the same call now succeeds: a failed start must
    // leave nothing behind that blocks a retry.
    EXPECT_EQ(InitDirectSound(), 1);
    EXPECT_EQ(g_directSound, 1);
    g_soundEnabled = 1;
    ReleaseDirectSound();
    EXPECT_EQ(g_directSound, 0);
    EXPECT_EQ(AudioIsOpen(), 0);
}

TEST(OggDecode, EmptyLoopEndsInSilence)
{
    SoundOn sound;
    SoundChannel ch;
    ASSERT_EQ(OpenImage(&ch, BuildOgg(SinePcm(8000, 1, 8000), 1, 8000), SOUND_FORMAT_OGG), 0);
    // The end at 0 leaves no sample to play, so both halves must be zero although the stream holds
    // a full second of sine.
    ch.endMs = 0;
    int result = 0;
    std::vector<uint8_t> got = DecodeHalves(&ch, 0, 2, &result);
    ASSERT_EQ(result, 0);
    for (uint8_t b : got) ASSERT_EQ(b, 0);
    UnloadSoundChannel(&ch);
}

TEST(OggOpen, RefusedImages)
{
    SoundOn sound;
    std::vector<uint8_t> one = BuildOgg(SinePcm(4000, 1, 8000), 1, 8000, 1);
    // Two complete streams end to end are a valid chained Ogg file, but they are refused, with a
    // code of their own that tells them from unreadable data.
    std::vector<uint8_t> chained = one;
    std::vector<uint8_t> two = BuildOgg(SinePcm(4000, 1, 8000), 1, 8000, 2);
    chained.insert(chained.end(), two.begin(), two.end());
    std::vector<uint8_t> garbage(5000, 0x5A);
    struct Case { const char* name; std::vector<uint8_t> image; int result; } cases[] = {
        {"one stream", one, 0},
        {"chained", chained, -1045},
        {"garbage", garbage, -1030},
        {"empty", {}, -1030},
        {"cut inside the headers", std::vector<uint8_t>(one.begin(), one.begin() + 60), -1030},
    };
    for (const Case& c : cases) {
        SoundChannel ch;
        EXPECT_EQ(OpenImage(&ch, c.image, SOUND_FORMAT_OGG), c.result) << c.name;
        UnloadSoundChannel(&ch);
    }
}

// A damaged page inside the audio: the fill fails with -90001 and the decode buffer is freed once.
TEST(OggDecode, DamagedAudioPage)
{
    SoundOn sound;
    std::vector<uint8_t> image = BuildOgg(SinePcm(44100 * 4, 2, 44100, 1234.5), 2, 44100);
    std::vector<size_t> pages;
    // Finds the pages by their capture pattern, which starts every Ogg page.
    for (size_t i = 0; i + 4 <= image.size(); i++)
        if (std::memcmp(&image[i], "OggS", 4) == 0) pages.push_back(i);
    // At least five pages make sure that the fourth, damaged next, exists and is not the last one.
    ASSERT_GE(pages.size(), 5u);
    // The checksum of an Ogg page covers its header and body, so one flipped byte spoils the whole
    // page wherever it falls. The opening still succeeds; the damage only shows once decoding gets
    // there.
    image[pages[3] + 100] ^= 0xFF;
    SoundChannel ch;
    ASSERT_EQ(OpenImage(&ch, image, SOUND_FORMAT_OGG), 0);
    int result = 0;
    DecodeHalves(&ch, 0, 3, &result);
    EXPECT_EQ(result, -90001);
    EXPECT_EQ(ch.decodeBuffer, nullptr);
    // With the buffer gone a further fill must be refused by its own code instead of writing
    // through the null pointer.
    EXPECT_EQ(FillSoundHalf(&ch), -3030);
    UnloadSoundChannel(&ch);
    UnloadSoundChannel(&ch);
}

TEST(OggMemory, CallbacksTable)
{
    SoundChannel ch;
    ch.image = std::make_unique<uint8_t[]>(100);
    // Byte i holds the value i, so a byte that was read tells which position it came from.
    for (int i = 0; i < 100; i++) ch.image[size_t(i)] = uint8_t(i);
    ch.imageSize = 100;
    // Columns are start, offset, origin, result and position afterwards. Position 100, just past
    // the last byte, is allowed, but 101 and -1 are not, and a refused seek leaves the position
    // where it was. The INT64 rows need a range check that does not itself overflow, and 7 is no
    // valid origin.
    struct Seek { int32_t from; int64_t offset; int whence; int result; int32_t pos; } seeks[] = {
        {10, 20, SEEK_SET, 0, 20}, {10, 20, SEEK_CUR, 0, 30}, {10, -20, SEEK_END, 0, 80},
        {10, 100, SEEK_SET, 0, 100}, {10, 0, SEEK_END, 0, 100}, {10, -1, SEEK_SET, -1, 10},
        {10, 101, SEEK_SET, -1, 10}, {90, 11, SEEK_CUR, -1, 90}, {10, 1, SEEK_END, -1, 10},
        {10, -101, SEEK_END, -1, 10}, {10, INT64_MAX, SEEK_CUR, -1, 10}, {10, INT64_MIN, SEEK_CUR, -1, 10},
        {10, 0, 7, -1, 10},
    };
    for (const Seek& s : seeks) {
        ch.imageReadPos = s.from;
        EXPECT_EQ(SeekOggMemory(&ch, s.offset, s.whence), s.result) << s.offset << " " << s.whence;
        EXPECT_EQ(TellOggMemory(&ch), s.pos);
    }
    uint8_t dest[128] = {};
    ch.imageReadPos = 90;
    // Returns whole items as fread does: from position 90 only 10 bytes are left of the 64 asked
    // for, and the next read returns 0 for the end.
    EXPECT_EQ(ReadOggMemory(dest, 1, 64, &ch), 10u);
    EXPECT_EQ(dest[9], 99);
    EXPECT_EQ(ReadOggMemory(dest, 1, 64, &ch), 0u);
    ch.imageReadPos = 0;
    // 100 bytes make 25 items of 4, which also fit the 128-byte destination.
    EXPECT_EQ(ReadOggMemory(dest, 4, SIZE_MAX / 2, &ch), 25u) << "a count that would overflow";
    EXPECT_EQ(TellOggMemory(&ch), 100);
    // Closing does not release the image, which stays owned by the channel.
    EXPECT_EQ(CloseOggMemory(&ch), 1);
    EXPECT_NE(ch.image, nullptr);
}

}  // namespace
