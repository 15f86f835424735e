// Fuzzes one sound decoder (FUZZ_SOUND_FORMAT: SOUND_FORMAT_WAV or SOUND_FORMAT_OGG): the input is the
// sound's image; the channel opens its decoder, decodes halves from the start, then seeks into a loop
// section and decodes on across the loop's jump, and is unloaded.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/config.h"
#include "sound/sound_stream.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame();
    g_soundEnabled = 1;
    InitDirectSound();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzResetReports();
    SoundChannel ch;
    ch.format = FUZZ_SOUND_FORMAT;
    ch.image = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(ch.image.get(), data, size);
    ch.imageSize = int32_t(size);
    if (OpenSoundDecoder(&ch) == 0) {
        int result = SeekChannel(&ch, 0);
        for (int i = 0; i < 2 && result == 0; i++) result = FillSoundHalf(&ch);
        if (result == 0 && ch.lengthMs > 0) {
            const int32_t length = int32_t(std::min<int64_t>(ch.lengthMs, INT32_MAX));
            ch.loopStartMs = length / 3;
            ch.endMs = length - length / 4;
            ch.loopsLeft = 2;
            result = SeekChannel(&ch, length / 2);
            for (int i = 0; i < 3 && result == 0; i++) result = FillSoundHalf(&ch);
        }
    }
    UnloadSoundChannel(&ch);
    return 0;
}
