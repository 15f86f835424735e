// The mixer and the Ogg half fill. One mix block of 1024 frames with 16 channels, at 16 different
// frequencies and all at the output rate, against a plain loop summing the same 16 channels' samples at
// the output rate with the same gains and the same clipping (what a mix without resampling costs at
// least); the resampled block also as a fraction of its real-time budget (1024 / 44100 s). One Ogg half
// (reopen vorbisfile, seek, decode one second, write it into the channel's buffer) against vorbisfile
// alone decoding one second with a decoder kept open, and against vorbisfile alone doing the half's own
// steps (open, seek, decode one second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

constexpr int32_t VOLUME = -600;  // 1/100 dB

struct Mixer {
    int buffers[CHANNELS] = {};
    std::vector<int16_t> out = std::vector<int16_t>(BLOCK_FRAMES * 2);
    std::vector<int16_t> noise;
    Mixer()
    {
        PlatformInitWith(PLATFORM_HEADLESS);
        AudioOpen();
        std::mt19937 rng(3);
        noise.resize(44100 * 2 * 2);
        for (auto& s : noise) s = int16_t(rng() % 20000 - 10000);
        for (int i = 0; i < CHANNELS; i++) {
            buffers[i] = AudioBufferCreate({2, 16, 44100, 4}, 44100 * 4 * 2);
            AudioBufferWrite(buffers[i], 0, noise.data(), 44100 * 4 * 2);
            AudioBufferSetVolume(buffers[i], VOLUME);
            AudioBufferPlay(buffers[i]);
        }
    }
    void SetFrequencies(bool resampled)
    {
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
    m.SetFrequencies(resampled);
    for (auto _ : state) {
        AudioMixFrames(m.out.data(), BLOCK_FRAMES);
        benchmark::DoNotOptimize(m.out.data());
    }
}

void BM_MixResampled(benchmark::State& state) { MixBlocks(state, true); }
void BM_MixOutputRate(benchmark::State& state) { MixBlocks(state, false); }

// The plain sum: each channel reads the same samples from its own place in the noise, as the channels at
// the output rate do, scaled by the gain of VOLUME, summed in 32 bits and clipped.
void BM_PlainSum(benchmark::State& state)
{
    Mixer& m = SharedMixer();
    const int32_t gain = int32_t(std::lround(65536.0 * std::pow(10.0, VOLUME / 2000.0)));
    const size_t frames = m.noise.size() / 2;
    size_t position = 0;
    std::vector<int32_t> acc(BLOCK_FRAMES * 2);
    for (auto _ : state) {
        std::fill(acc.begin(), acc.end(), 0);
        for (int c = 0; c < CHANNELS; c++) {
            const int16_t* in = m.noise.data() + 2 * ((position + size_t(c) * 997) % (frames - BLOCK_FRAMES));
            for (uint32_t i = 0; i < 2 * BLOCK_FRAMES; i++) acc[i] += int32_t((int64_t(in[i]) * gain) >> 16);
        }
        for (uint32_t i = 0; i < 2 * BLOCK_FRAMES; i++) m.out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
        position = (position + BLOCK_FRAMES) % (frames - BLOCK_FRAMES);
        benchmark::DoNotOptimize(m.out.data());
    }
}

struct OggSound {
    std::vector<uint8_t> image;
    SoundChannel channel;
    OggSound()
    {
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
        ch.decoderPos = 44100 * 3;
        ch.carryBytes = 0;
        ch.producedBytes = int32_t(ch.bytesPerSecond * 3);
        if (FillOggHalf(&ch) != 0) state.SkipWithError("fill failed");
    }
}

// vorbisfile alone doing the half's steps: open, seek to the same place, decode one second.
void BM_OggReopenDecoder(benchmark::State& state)
{
    SoundChannel& ch = SharedOgg().channel;
    const ov_callbacks callbacks = {ReadOggMemory, SeekOggMemory, CloseOggMemory, TellOggMemory};
    std::vector<char> buffer(size_t(ch.bytesPerSecond) + 4096);
    for (auto _ : state) {
        ch.imageReadPos = 0;
        OggVorbis_File vf;
        if (ov_open_callbacks(&ch, &vf, nullptr, 0, callbacks) != 0 || ov_pcm_seek(&vf, 44100 * 3) != 0) {
            state.SkipWithError("open failed");
            return;
        }
        long total = 0;
        int bitstream = 0;
        while (total < ch.bytesPerSecond) {
            long r = ov_read(&vf, buffer.data() + total, 4096, 0, 2, 1, &bitstream);
            if (r <= 0) break;
            total += r;
        }
        ov_clear(&vf);
        benchmark::DoNotOptimize(buffer.data());
    }
}

void BM_OggOpenDecoder(benchmark::State& state)
{
    OggSound& s = SharedOgg();
    SoundChannel& ch = s.channel;
    ch.imageReadPos = 0;
    const ov_callbacks callbacks = {ReadOggMemory, SeekOggMemory, CloseOggMemory, TellOggMemory};
    OggVorbis_File vf;
    if (ov_open_callbacks(&ch, &vf, nullptr, 0, callbacks) != 0) {
        state.SkipWithError("open failed");
        return;
    }
    std::vector<char> buffer(size_t(ch.bytesPerSecond) + 4096);
    for (auto _ : state) {
        long total = 0;
        int bitstream = 0;
        while (total < ch.bytesPerSecond) {
            long r = ov_read(&vf, buffer.data() + total, 4096, 0, 2, 1, &bitstream);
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
BENCHMARK(BM_PlainSum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OggHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OggReopenDecoder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OggOpenDecoder)->Unit(benchmark::kMicrosecond);

namespace {

void PrintFigures(RatioReporter& reporter)
{
    using R = RatioReporter;
    reporter.Row("mix block, 16 channels at the output rate / plain sum", "BM_MixOutputRate", "BM_PlainSum", R::CPU,
                 1e6, "us", "-");
    reporter.Row("mix block, 16 channels resampled / plain sum", "BM_MixResampled", "BM_PlainSum", R::CPU, 1e6,
                 "us", "-");
    const double resampled = reporter.Figure("BM_MixResampled", R::CPU);
    if (resampled > 0)
        R::PrintRow("mix block, 16 channels resampled / its real-time budget (CPU)", resampled * 1e6,
                    1e6 * BLOCK_FRAMES / AUDIO_OUTPUT_RATE, "us", "-");
    reporter.Row("Ogg half (reopen, seek, decode 1 s, write) / vorbisfile decoding 1 s", "BM_OggHalf",
                 "BM_OggOpenDecoder", R::CPU, 1e3, "ms", "<= 1.10");
    reporter.Row("Ogg half / vorbisfile reopen, seek, decode 1 s", "BM_OggHalf", "BM_OggReopenDecoder", R::CPU,
                 1e3, "ms", "-");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
