// The sdl audio output: one device of 16-bit stereo at the mixer's rate, blocks of 1024 frames mixed in
// SDL's callback under the audio module's lock (SDL converts to whatever the device takes).
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>

#include "../audio_internal.h"

namespace {

constexpr uint16_t MIX_BLOCK_FRAMES = 1024;
SDL_AudioDeviceID g_device = 0;

void MixCallback(void*, Uint8* stream, int length)
{
    std::lock_guard<std::mutex> lock(g_audioLock);
    AudioMixFramesLocked(reinterpret_cast<int16_t*>(stream), uint32_t(length) / 4);
}

// alsa-lib's error handler prints to standard error whenever a device cannot be opened; SDL tries ALSA
// while it looks for a device, and without one the engine carries on without sound anyway. The library
// is loaded here (SDL loads the same copy) and given a handler that prints nothing.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaErrors()
{
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(QuietAlsaError);
}

// No device: the engine goes on without sound, and says so once.
int NoDevice()
{
    std::fprintf(stderr, "orvane: sound is off: no audio device could be opened (%s)\n", SDL_GetError());
    return -1;
}

int Open()
{
    SilenceAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return NoDevice();
    SDL_AudioSpec want{};
    want.freq = int(AUDIO_OUTPUT_RATE);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = MIX_BLOCK_FRAMES;
    want.callback = MixCallback;
    SDL_AudioSpec have{};
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_device == 0) {
        NoDevice();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return -1;
    }
    SDL_PauseAudioDevice(g_device, 0);
    return 0;
}

void Close()
{
    if (g_device == 0) return;
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const AudioBackendOps g_sdlAudio = {Open, Close, nullptr};

}  // namespace

const AudioBackendOps* SdlAudioBackend() { return &g_sdlAudio; }
