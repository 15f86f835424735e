// Sound channels: the payload of every node of the sound tree, the state of one streamed sound. A channel
// holds its whole file in memory (Ogg Vorbis or PCM WAV) and plays it through a looping output buffer of
// two seconds that is refilled one second (one half) at a time. Every field is guarded by g_engineLock.
#pragma once
#include <cstdint>
#include <memory>

struct ObjectNode;

constexpr int SOUND_FILE_NAME_BYTES = 261;

constexpr uint8_t SOUND_FORMAT_OGG = 1;
constexpr uint8_t SOUND_FORMAT_WAV = 2;

constexpr uint8_t SOUND_UNLOADED = 0;
constexpr uint8_t SOUND_LOADED = 1;      // image and buffer ready, not playing
constexpr uint8_t SOUND_FADING_IN = 2;   // playing with a running fade
constexpr uint8_t SOUND_PLAYING = 3;
constexpr uint8_t SOUND_FADING_OUT = 4;  // playing, fading to 0, then stops

// The sort key of the node "ROOT", whose channel plays the built-in silent clip.
constexpr int64_t SILENT_CLIP_SORT_KEY = 999999999;
// Decoding works in reads of at most this many bytes; the carry between halves is below it.
constexpr int32_t SOUND_CHUNK_BYTES = 4096;

// The output buffer's format, as a WAV file's "fmt " chunk holds it.
struct SoundWaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// Made zeroed by CreateSoundChannel.
struct SoundChannel {
    char fileName[SOUND_FILE_NAME_BYTES] = {};  // the file to play; "" = none
    uint8_t format = 0;          // 0 none, SOUND_FORMAT_OGG, SOUND_FORMAT_WAV
    uint8_t enabled = 0;         // 0 silences the node and everything below it
    uint8_t state = 0;           // SOUND_UNLOADED .. SOUND_FADING_OUT
    uint8_t paused = 0;          // paused by the script
    int32_t loopLimit = 0;       // end points reached before the channel stops; 0 = never
    int32_t loopsDone = 0;
    int32_t loopsLeft = 0;       // decoder side: plays still to decode; 0 = endless, 1 = the last
    int64_t bytesPlayed = 0;     // play cursor in bytes from the start of the sound
    int64_t lengthMs = 0;
    int32_t startMs = 0, loopStartMs = 0;
    uint32_t pauseTime = 0;      // clock when paused; 0 = not paused
    int32_t endMs = 0;           // the end point (at most lengthMs); decoding stops there
    int32_t pan = 0;             // 0..512, 256 centre
    int32_t frequency = 0;       // 0..512, 256 native speed
    int32_t volume = 0, fadeFrom = 0, fadeTo = 0, baseVolume = 0;  // 0..256
    int32_t fadeMs = 0, fadeSlope = 0;  // slope: (target - start) * 1024 / fadeMs
    uint32_t fadeStart = 0, fadeEnd = 0;  // fadeEnd nonzero once the fade reached its target
    std::unique_ptr<uint8_t[]> image;          // the whole file
    std::unique_ptr<uint8_t[]> decodeBuffer;   // half + SOUND_CHUNK_BYTES
    std::unique_ptr<uint8_t[]> carryBuffer;    // SOUND_CHUNK_BYTES
    int32_t writeOffset = 0;     // where the next half goes in the output buffer: 0 or half
    uint32_t lastCursor = 0;     // the play cursor seen last
    int32_t producedBytes = 0;   // stream position of the next byte to decode; negative during silence
    uint8_t playingHalf = 0;     // 1 or 2: the half filled last
    int32_t decoderPos = 0;      // Ogg: PCM sample to resume at; WAV: byte offset in the data chunk
    int32_t carryBytes = 0;      // decoded bytes beyond the half, kept for the next fill
    int64_t pendingSilence = 0;  // bytes of silence still to play before the sound
    int64_t bytesPerSecond = 0;  // block align * rate
    int dsBuffer = 0;            // the output buffer (platform audio id), 0 = none
    int32_t imageReadPos = 0;    // read position of the Ogg memory callbacks
    int32_t imageSize = 0;
    const uint8_t* wavData = nullptr;  // the WAV data chunk inside image
    int32_t wavDataSize = 0;
    int32_t dsBufferSize = 0;    // two seconds: block align * rate * 2
    SoundWaveFormat waveFormat;
};

// Gives the node a new channel: volume, fade target, base volume and pan 256, fade start 0, enabled.
// NULL for a NULL node, or after 100010 (fatal) when memory runs out.
SoundChannel* CreateSoundChannel(ObjectNode* node);
