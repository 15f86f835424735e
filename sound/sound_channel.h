// Sound channels: the payload of every node of the sound tree, the state of one streamed sound. Every
// field is guarded by g_engineLock.
#pragma once
#include <cstdint>

struct ObjectNode;

constexpr int SOUND_FILE_NAME_BYTES = 261;

// Made zeroed by CreateSoundChannel.
struct SoundChannel {
    char fileName[SOUND_FILE_NAME_BYTES] = {};  // the file to play; "" = none
    uint8_t format = 0;          // 0 none, 1 Ogg Vorbis, 2 WAV
    uint8_t enabled = 0;         // 0 silences the node and everything below it
    uint8_t state = 0;           // unloaded, loaded, fading in, playing, fading out
    uint8_t paused = 0;          // paused by the script
    int32_t loopLimit = 0;       // end points reached before the channel stops; 0 = never
    int32_t loopsDone = 0;
    int32_t loopsLeft = 0;       // decoder side: plays still to decode; 0 = endless
    int64_t bytesPlayed = 0;     // play cursor in bytes from the start of the sound
    int64_t lengthMs = 0;
    int32_t startMs = 0, loopStartMs = 0;
    uint32_t pauseTime = 0;      // clock when paused; 0 = not paused
    int32_t endMs = 0;
    int32_t pan = 0;             // 0..512, 256 centre
    int32_t frequency = 0;       // 0..512, 256 native speed
    int32_t volume = 0, fadeFrom = 0, fadeTo = 0, baseVolume = 0;  // 0..256
    int32_t fadeMs = 0, fadeSlope = 0;
    uint32_t fadeStart = 0, fadeEnd = 0;
};

// Gives the node a new channel: volume, fade target, base volume and pan 256, fade start 0, enabled.
// NULL for a NULL node, or after 100010 (fatal) when memory runs out.
SoundChannel* CreateSoundChannel(ObjectNode* node);
