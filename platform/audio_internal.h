// The audio module's buffers, its lock and its backends. Internal to platform/.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio.h"

struct AudioBuffer {
    AudioFormat format;
    std::vector<uint8_t> data;
    uint32_t frames = 0;         // data.size() / blockAlign
    uint64_t position = 0;       // play position in frames, 32.32 fixed point, below frames << 32
    uint64_t framesMixed = 0;    // output frames mixed from the buffer while it played (does not wrap)
    bool playing = false;
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;
    int32_t gainLeft = 65536;    // 16.16 fixed point, from volume and pan
    int32_t gainRight = 65536;
};

// Guards every buffer and the device state. Held only inside this module's functions and the mix.
extern std::mutex g_audioLock;
extern std::vector<std::unique_ptr<AudioBuffer>> g_audioBuffers;

// The gain of an attenuation in 1/100 dB as 16.16 fixed point: 10^(v / 2000), 0 at -10000 or below.
int32_t AudioGainFromCentibels(int32_t attenuation);
void AudioUpdateGains(AudioBuffer& buffer);
// The mix of every playing buffer; the caller holds g_audioLock.
void AudioMixFramesLocked(int16_t* out, uint32_t frames);

// A backend: opens and closes the device; `catchUp`, when set, runs under g_audioLock before every
// call of the module (the headless backend mixes up to the virtual clock there).
struct AudioBackendOps {
    int (*open)();
    void (*close)();
    void (*catchUp)();
};
const AudioBackendOps* HeadlessAudioBackend();
const AudioBackendOps* SdlAudioBackend();
