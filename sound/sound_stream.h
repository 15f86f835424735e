// Channel streaming: the output device, loading a sound's image, opening its decoder, decoding one
// second at a time into the halves of the output buffer, seeking, refilling and unloading. Everything
// but InitDirectSound runs on the sound thread inside g_engineLock. Results are 0 or a negative sound
// error number, which ends the engine through the sound thread's message.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sound/sound_channel.h"

// Nonzero while the output device is open.
extern int g_directSound;

// The built-in silent clip: a WAV of 1930 bytes, 468 frames of 44.1-kHz 16-bit stereo silence.
constexpr size_t SILENT_CLIP_BYTES = 1930;

// 1 sound usable, 0 not (silently).
int InitDirectSound();
void ReleaseDirectSound();

int ReadSoundImage(SoundChannel* ch, int64_t sortKey);
int OpenSoundDecoder(SoundChannel* ch);
int OpenOggChannel(SoundChannel* ch);
int OpenWavChannel(SoundChannel* ch);

// The "fmt " and "data" chunks of a RIFF WAVE image: 0 found (fmt at least 14 bytes), -1 not.
struct RiffWaveChunks {
    const uint8_t* fmt = nullptr;
    uint32_t fmtSize = 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;       // cut to the bytes the image holds after the chunk's header
};
int FindRiffWaveChunks(const uint8_t* image, size_t size, RiffWaveChunks* out);

// One half into the decode buffer: the bytes made (half and the carry beyond it), or negative.
int DecodeWavIntoHalf(SoundChannel* ch);
int FillSoundHalf(SoundChannel* ch);
int FillOggHalf(SoundChannel* ch);
int FillWavHalf(SoundChannel* ch);
int WriteSoundHalf(SoundChannel* ch);

int SeekChannel(SoundChannel* ch, int32_t ms);
int SeekOggAt(SoundChannel* ch, int32_t ms);
int SeekWavChannel(SoundChannel* ch, int32_t ms);

int RefillSoundBuffers(ObjectNode* first);
void ReleaseSoundBuffers(SoundChannel* ch);
void UnloadSoundChannel(SoundChannel* ch);
int StopSoundBuffer(SoundChannel* ch);

// vorbisfile's read, seek, close and tell callbacks over the channel's image in memory.
size_t ReadOggMemory(void* dest, size_t size, size_t count, void* channel);
int SeekOggMemory(void* channel, int64_t offset, int whence);
int CloseOggMemory(void* channel);
long TellOggMemory(void* channel);

