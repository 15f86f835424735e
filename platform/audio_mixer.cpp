// The mixer: every playing buffer is resampled from its own frequency to the output rate by linear
// interpolation between neighbouring frames, scaled by its left and right gains, summed and clipped.
// Positions step in 32.32 fixed point, so a buffer at the output rate plays its samples unchanged.
#include <algorithm>
#include <cmath>

#include "audio_internal.h"
#include "common/le_load.h"

namespace {

int32_t ReadSample(const AudioBuffer& b, uint32_t frame, int channel)
{
    const uint8_t* p = b.data.data() + size_t(frame) * b.format.blockAlign;
    if (b.format.bitsPerSample == 8) return (int32_t(p[channel]) - 128) * 256;
    return int16_t(LoadU16Le(p + channel * 2));
}

int32_t Interpolate(int32_t a, int32_t b, uint32_t frac16)
{
    return a + int32_t((int64_t(b - a) * frac16) >> 16);
}

void MixBuffer(AudioBuffer& b, int32_t* acc, uint32_t frames)
{
    if (b.frames == 0) return;
    const uint64_t step = (uint64_t(b.frequency) << 32) / AUDIO_OUTPUT_RATE;
    const uint64_t wrap = uint64_t(b.frames) << 32;
    const bool stereo = b.format.channels == 2;
    for (uint32_t i = 0; i < frames; i++) {
        uint32_t frame = uint32_t(b.position >> 32);
        uint32_t next = frame + 1 == b.frames ? 0 : frame + 1;
        uint32_t frac16 = uint32_t(b.position & 0xffffffffu) >> 16;
        int32_t left = Interpolate(ReadSample(b, frame, 0), ReadSample(b, next, 0), frac16);
        int32_t right = stereo ? Interpolate(ReadSample(b, frame, 1), ReadSample(b, next, 1), frac16) : left;
        acc[2 * i] += int32_t((int64_t(left) * b.gainLeft) >> 16);
        acc[2 * i + 1] += int32_t((int64_t(right) * b.gainRight) >> 16);
        b.position += step;
        if (b.position >= wrap) b.position %= wrap;
    }
    b.framesMixed += frames;
}

}  // namespace

int32_t AudioGainFromCentibels(int32_t attenuation)
{
    if (attenuation <= AUDIO_VOLUME_SILENT) return 0;
    if (attenuation >= 0) return 65536;
    return int32_t(std::lround(65536.0 * std::pow(10.0, attenuation / 2000.0)));
}

// A positive pan attenuates the left side by its amount, a negative one the right side.
void AudioUpdateGains(AudioBuffer& b)
{
    int32_t leftCut = b.pan > 0 ? -b.pan : 0;
    int32_t rightCut = b.pan < 0 ? b.pan : 0;
    b.gainLeft = AudioGainFromCentibels(b.volume + leftCut);
    b.gainRight = AudioGainFromCentibels(b.volume + rightCut);
}

void AudioMixFramesLocked(int16_t* out, uint32_t frames)
{
    constexpr uint32_t CHUNK = 1024;
    int32_t acc[2 * CHUNK];
    while (frames > 0) {
        uint32_t n = std::min(frames, CHUNK);
        std::fill(acc, acc + 2 * n, 0);
        for (auto& b : g_audioBuffers)
            if (b && b->playing) MixBuffer(*b, acc, n);
        for (uint32_t i = 0; i < 2 * n; i++) out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
        out += 2 * n;
        frames -= n;
    }
}
