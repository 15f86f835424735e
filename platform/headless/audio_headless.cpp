// The headless audio output: no device, a mixer stepped by the virtual clock. The clock is read as a
// 64-bit count (its 32-bit readings are unwrapped here), and every call of the audio module first mixes
// the frames due up to it, so positions follow virtual time exactly. A jump of more than ten seconds
// mixes only the last ten. With ORVANE_HEADLESS_AUDIO_WAV naming a file, the whole run's output is kept
// (frames a long jump did not mix as silence, so the file's time is the virtual clock's) and written
// there as a WAV file at shutdown.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../audio_internal.h"
#include "../clock.h"
#include "../files.h"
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
std::vector<int16_t> g_runOutput;  // kept when the run's output is to be written

const char* RunOutputPath()
{
    const char* path = std::getenv("ORVANE_HEADLESS_AUDIO_WAV");
    return path && *path ? path : nullptr;
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++) out.push_back(uint8_t(value >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void CatchUp()
{
    if (!g_open) return;
    uint32_t now = ClockNowMs();
    g_elapsedMs += uint32_t(now - g_lastClock);
    g_lastClock = now;
    uint64_t due = g_elapsedMs * AUDIO_OUTPUT_RATE / 1000;
    if (due <= g_mixedFrames) return;
    uint64_t frames = due - g_mixedFrames;
    const bool keepRun = RunOutputPath() != nullptr;
    if (frames > MAX_CATCH_UP_FRAMES) {
        if (keepRun) g_runOutput.insert(g_runOutput.end(), size_t(frames - MAX_CATCH_UP_FRAMES) * 2, 0);
        frames = MAX_CATCH_UP_FRAMES;
    }
    g_mixedFrames = due;
    std::vector<int16_t> out(size_t(frames) * 2);
    AudioMixFramesLocked(out.data(), uint32_t(frames));
    if (g_capturing) g_capture.insert(g_capture.end(), out.begin(), out.end());
    if (keepRun) g_runOutput.insert(g_runOutput.end(), out.begin(), out.end());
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

void HeadlessWriteAudioWav()
{
    const char* path = RunOutputPath();
    if (!path) return;
    std::lock_guard<std::mutex> lock(g_audioLock);
    CatchUp();
    const uint32_t dataBytes = uint32_t(std::min<size_t>(g_runOutput.size() * 2, 0xFFFFFF00u));
    std::vector<uint8_t> file;
    file.reserve(44 + size_t(dataBytes));
    PutTag(file, "RIFF");
    PutLe(file, 36 + dataBytes, 4);
    PutTag(file, "WAVE");
    PutTag(file, "fmt ");
    PutLe(file, 16, 4);
    PutLe(file, 1, 2);  // PCM
    PutLe(file, 2, 2);
    PutLe(file, AUDIO_OUTPUT_RATE, 4);
    PutLe(file, AUDIO_OUTPUT_RATE * 4, 4);
    PutLe(file, 4, 2);
    PutLe(file, 16, 2);
    PutTag(file, "data");
    PutLe(file, dataBytes, 4);
    for (size_t i = 0; i < dataBytes / 2; i++) PutLe(file, uint16_t(g_runOutput[i]), 2);
    if (FilesWriteWholeNative(path, file.data(), file.size()) != 0) std::fprintf(stderr, "headless: cannot write %s\n", path);
}
