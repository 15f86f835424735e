// The output device, the built-in silent clip, loading a channel's image and opening its decoder.
#include <cstring>

#include "core/config.h"
#include "platform/audio.h"
#include "resource/loader.h"
#include "sound/sound_stream.h"

int g_directSound = 0;

namespace {

constexpr uint8_t SILENT_CLIP_HEADER[58] = {
    'R', 'I', 'F', 'F', 0x82, 0x07, 0, 0,  // 1922
    'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0,
    1, 0, 2, 0, 0x44, 0xAC, 0, 0,          // PCM, 2 channels, 44100
    0x10, 0xB1, 0x02, 0,                   // 176400 bytes per second
    4, 0, 16, 0, 0, 0,                     // block align, bits, extra bytes
    'f', 'a', 'c', 't', 4, 0, 0, 0, 0xD4, 0x01, 0, 0,  // 468 frames
    'd', 'a', 't', 'a', 0x50, 0x07, 0, 0,  // 1872 bytes
};

struct SilentClip {
    uint8_t bytes[SILENT_CLIP_BYTES] = {};
    constexpr SilentClip()
    {
        for (size_t i = 0; i < sizeof SILENT_CLIP_HEADER; i++) bytes[i] = SILENT_CLIP_HEADER[i];
    }
};
constexpr SilentClip SILENT_CLIP{};

}  // namespace

// The device stands in for the whole sound set-up: opening it is the creation, and there is no
// capability read or cooperative level to fail.
int InitDirectSound()
{
    if (AudioOpen() != 0) return 0;
    g_directSound = 1;
    return 1;
}

void ReleaseDirectSound()
{
    if (!g_soundEnabled || !g_directSound) return;
    AudioClose();
    g_directSound = 0;
}

int ReadSoundImage(SoundChannel* ch, int64_t sortKey)
{
    if (ch->image) return -1010;
    if (sortKey == SILENT_CLIP_SORT_KEY) {
        ch->image = std::make_unique<uint8_t[]>(SILENT_CLIP_BYTES);
        std::memcpy(ch->image.get(), SILENT_CLIP.bytes, SILENT_CLIP_BYTES);
        ch->imageSize = int32_t(SILENT_CLIP_BYTES);
    } else {
        FileRecord record;
        if (LoadWholeFile(&record, ch->fileName, LOAD_REPORT_NONE, 1) != 0) return -1020;
        ch->image = std::make_unique<uint8_t[]>(size_t(record.size));
        if (record.size > 0) std::memcpy(ch->image.get(), record.data.data(), size_t(record.size));
        ch->imageSize = record.size;
    }
    return OpenSoundDecoder(ch);
}

int OpenSoundDecoder(SoundChannel* ch)
{
    if (!g_soundEnabled) return 0;
    if (ch->format == SOUND_FORMAT_OGG) return OpenOggChannel(ch);
    if (ch->format == SOUND_FORMAT_WAV) return OpenWavChannel(ch);
    return 0;
}
