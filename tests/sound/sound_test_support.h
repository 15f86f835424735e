// Sound tests: the headless platform with sound on, channels over images the tests build.
#pragma once
#include <cstring>
#include <vector>

#include "core/config.h"
#include "sound/sound_stream.h"
#include "tests/support/headless.h"

struct SoundOn {
    HeadlessPlatform platform;
    SoundOn()
    {
        g_soundEnabled = 1;
        InitDirectSound();
    }
    ~SoundOn() { ReleaseDirectSound(); }
};

// Gives the channel the image and opens its decoder.
inline int OpenImage(SoundChannel* ch, const std::vector<uint8_t>& bytes, uint8_t format)
{
    ch->format = format;
    ch->image = std::make_unique<uint8_t[]>(bytes.size());
    if (!bytes.empty()) std::memcpy(ch->image.get(), bytes.data(), bytes.size());
    ch->imageSize = int32_t(bytes.size());
    return OpenSoundDecoder(ch);
}

// Seeks to startMs and decodes `halves` halves, joined.
inline std::vector<uint8_t> DecodeHalves(SoundChannel* ch, int32_t startMs, int halves, int* result)
{
    std::vector<uint8_t> out;
    *result = SeekChannel(ch, startMs);
    for (int i = 0; i < halves && *result == 0; i++) {
        *result = FillSoundHalf(ch);
        if (*result == 0) out.insert(out.end(), ch->decodeBuffer.get(), ch->decodeBuffer.get() + ch->bytesPerSecond);
    }
    return out;
}
