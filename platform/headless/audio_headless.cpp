// The headless audio output: no device, a mixer stepped by the virtual clock. The clock is read as a
// 64-bit count (its 32-bit readings are unwrapped here), and every call of the audio module first mixes
// the frames due up to it, so positions follow virtual time exactly. A jump of more than ten seconds
// mixes only the last ten.
#include <algorithm>

#include "../audio_internal.h"
#include "../clock.h"
#include "audio_control.h"

namespace {

constexpr uint64_t MAX_CATCH_UP_FRAMES = uint64_t(AUDIO_OUTPUT_RATE) * 10;

bool g_open = false;
bool g_failNextOpen = false;
bool g_capturing = false;
uint32_t g_lastClock = 0;
uint64_t g_elapsedMs = 0;   // virtual milliseconds since the device was opened
uint64_t g_mixedFrames = 0;
std::vector<int16_t> g_capture;

void CatchUp()
{
    if (!g_open) return;
    uint32_t now = ClockNowMs();
    g_elapsedMs += uint32_t(now - g_lastClock);
    g_lastClock = now;
    uint64_t due = g_elapsedMs * AUDIO_OUTPUT_RATE / 1000;
    if (due <= g_mixedFrames) return;
    uint64_t frames = due - g_mixedFrames;
    if (frames > MAX_CATCH_UP_FRAMES) frames = MAX_CATCH_UP_FRAMES;
    g_mixedFrames = due;
    std::vector<int16_t> out(size_t(frames) * 2);
    AudioMixFramesLocked(out.data(), uint32_t(frames));
    if (g_capturing) g_capture.insert(g_capture.end(), out.begin(), out.end());
}

int Open()
{
    std::lock_guard<std::mutex> lock(g_audioLock);
    if (g_failNextOpen) {
        g_failNextOpen = false;
        return -1;
    }
    g_open = true;
    g_lastClock = ClockNowMs();
    g_elapsedMs = 0;
    g_mixedFrames = 0;
    return 0;
}

void Close()
{
    std::lock_guard<std::mutex> lock(g_audioLock);
    g_open = false;
}

const AudioBackendOps g_headlessAudio = {Open, Close, CatchUp};

}  // namespace

const AudioBackendOps* HeadlessAudioBackend() { return &g_headlessAudio; }

void HeadlessAudioSetCapture(bool on)
{
    std::lock_guard<std::mutex> lock(g_audioLock);
    CatchUp();
    g_capturing = on;
    g_capture.clear();
}

std::vector<int16_t> HeadlessAudioCapture()
{
    std::lock_guard<std::mutex> lock(g_audioLock);
    CatchUp();
    return g_capture;
}

uint64_t HeadlessAudioMixedFrames()
{
    std::lock_guard<std::mutex> lock(g_audioLock);
    CatchUp();
    return g_mixedFrames;
}

void HeadlessAudioFailNextOpen(bool fail)
{
    std::lock_guard<std::mutex> lock(g_audioLock);
    g_failNextOpen = fail;
}
