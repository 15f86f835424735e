// The mixer and the Ogg half fill. One mix block of 1024 frames with 16 channels at 16 different
// frequencies, against the same 16 channels at the output rate (no resampling), and as a fraction of the
// block's real-time budget (1024 / 44100 s). One Ogg half (reopen vorbisfile, seek, decode one second),
// against decoding one second with a decoder kept open.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "bench/ratio_reporter.h"
#include "core/config.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "sound/sound_stream.h"
#include "tests/support/ogg_writer.h"

namespace {

constexpr uint32_t BLOCK_FRAMES = 1024;
constexpr int CHANNELS = 16;

// Sixteen playing buffers of the same two-second noise, so the cost of a mix differs between the
// benchmarks only by the frequencies set before it. The fixed seed gives the same samples in every
// run.
struct Mixer {
    int buffers[CHANNELS] = {};
    std::vector<int16_t> out = std::vector<int16_t>(BLOCK_FRAMES * 2);
    Mixer()
    {
        PlatformInitWith(PLATFORM_HEADLESS);
        AudioOpen();
        std::mt19937 rng(3);
        // Two seconds of stereo: 44100 * 2 * 2 = 176400 samples of two bytes, which is the 44100 *
        // 4 * 2 = 352800 bytes that each buffer is created with and filled from.
        std::vector<int16_t> noise(44100 * 2 * 2);
        for (auto& s : noise) s = int16_t(rng() % 20000 - 10000);
        for (int i = 0; i < CHANNELS; i++) {
            buffers[i] = AudioBufferCreate({2, 16, 44100, 4}, 44100 * 4 * 2);
            AudioBufferWrite(buffers[i], 0, noise.data(), 44100 * 4 * 2);
            AudioBufferSetVolume(buffers[i], -600);
            AudioBufferPlay(buffers[i]);
        }
    }
    void SetFrequencies(bool resampled)
    {
        // Resampled channels run from 22050 (channel 0) in steps of 4410 up to 88200 (channel 15);
        // channel 5 lands on 44100.
        for (int i = 0; i < CHANNELS; i++) AudioBufferSetFrequency(buffers[i], resampled ? 22050 + uint32_t(i) * 4410 : 44100);
    }
};

Mixer& SharedMixer()
{
    static Mixer mixer;
    return mixer;
}

void MixBlocks(benchmark::State& state, bool resampled)
{
    Mixer& m = SharedMixer();
    // The buffers are shared and the repetitions of both mix benchmarks are interleaved, so each
    // run sets its own frequencies, outside the timed loop.
    m.SetFrequencies(resampled);
    for (auto _ : state) {
        AudioMixFrames(m.out.data(), BLOCK_FRAMES);
        benchmark::DoNotOptimize(m.out.data());
    }
}

void BM_MixResampled(benchmark::State& state) { MixBlocks(state, true); }
void BM_MixOutputRate(benchmark::State& state) { MixBlocks(state, false); }

struct OggSound {
    std::vector<uint8_t> image;
    SoundChannel channel;
    OggSound()
    {
        // Building the mixer first initialises the platform and opens the audio before the decoder
        // is set up.
        SharedMixer();
        image = BuildOgg(SinePcm(44100 * 8, 2, 44100, 523.0), 2, 44100);
        g_soundEnabled = 1;
        g_directSound = 1;
        channel.format = SOUND_FORMAT_OGG;
        channel.image = std::make_unique<uint8_t[]>(image.size());
        std::memcpy(channel.image.get(), image.data(), image.size());
        channel.imageSize = int32_t(image.size());
        OpenSoundDecoder(&channel);
    }
};

OggSound& SharedOgg()
{
    static OggSound sound;
    return sound;
}

void BM_OggHalf(benchmark::State& state)
{
    SoundChannel& ch = SharedOgg().channel;
    for (auto _ : state) {
        // Position, carry and byte count go back to second 3 before each fill, so that every pass
        // decodes the same second of the eight-second sound. Position counts frames (132300),
        // producedBytes counts bytes.
        ch.decoderPos = 44100 * 3;
        ch.carryBytes = 0;
        ch.producedBytes = int32_t(ch.bytesPerSecond * 3);
        if (FillOggHalf(&ch) != 0) state.SkipWithError("fill failed");
    }
}

void BM_OggOpenDecoder(benchmark::State& state)
{
    OggSound& s = SharedOgg();
    SoundChannel& ch = s.channel;
    // The callbacks read the image through this channel, so its read position must be at the start
    // for the open to find the Ogg headers.
    ch.imageReadPos = 0;
    const ov_callbacks callbacks = {ReadOggMemory, SeekOggMemory, CloseOggMemory, TellOggMemory};
    OggVorbis_File vf;
    if (ov_open_callbacks(&ch, &vf, nullptr, 0, callbacks) != 0) {
        state.SkipWithError("open failed");
        return;
    }
    // A read starts only below one second's bytes and adds at most 4096, so the extra 4096 hold
    // the overshoot of the last one.
    std::vector<char> buffer(size_t(ch.bytesPerSecond) + 4096);
    for (auto _ : state) {
        long total = 0;
        int bitstream = 0;
        while (total < ch.bytesPerSecond) {
            long r = ov_read(&vf, buffer.data() + total, 4096, 0, 2, 1, &bitstream);
            // At the end of the sound the decoder rewinds and total is kept, so a pass that meets
            // the end still decodes a full second.
            if (r <= 0) {
                ov_pcm_seek(&vf, 0);
                continue;
            }
            total += r;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    ov_clear(&vf);
}

}  // namespace

BENCHMARK(BM_MixResampled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixOutputRate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OggHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OggOpenDecoder)->Unit(benchmark::kMicrosecond);

namespace {

void PrintFigures(RatioReporter& reporter)
{
    // Indexing adds 0 for a benchmark that was filtered out, which the checks below use to leave
    // out its lines. The values are wall times of the last repetition, not the fastest.
    const double resampled = reporter.seconds["BM_MixResampled"], plain = reporter.seconds["BM_MixOutputRate"];
    const double half = reporter.seconds["BM_OggHalf"], open = reporter.seconds["BM_OggOpenDecoder"];
    // 1024 frames at 44100 a second last about 23.2 ms, so a block mixed in 0.232 ms prints
    // 0.0100.
    const double budget = double(BLOCK_FRAMES) / AUDIO_OUTPUT_RATE;
    if (resampled > 0 && plain > 0) {
        std::printf("mix block, 16 channels resampled / at the output rate: %.2f\n", resampled / plain);
        std::printf("mix block, 16 channels resampled / real-time budget of the block: %.4f\n", resampled / budget);
    }
    if (half > 0 && open > 0)
        std::printf("Ogg half (reopen, seek, decode 1 s) / decode 1 s with an open decoder: %.2f\n", half / open);
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
