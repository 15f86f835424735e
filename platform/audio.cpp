// The audio module: the buffer table and its calls. Every call takes the module's lock, lets the
// backend catch up first (the headless mixer runs up to the virtual clock), then reads or changes the
// buffer; the sdl backend's callback takes the same lock for one block.
#include "audio.h"

#include <algorithm>
#include <cstring>

#include "audio_internal.h"
#include "platform.h"

// Guards the buffer table, the buffers in it and g_audioBackend. Where both locks are needed,
// g_audioDeviceLock is taken first.
std::mutex g_audioLock;
// A buffer's id is its index plus 1. Released slots stay in the table as null, so the other ids
// keep their meaning.
std::vector<std::unique_ptr<AudioBuffer>> g_audioBuffers;

namespace {

// Null while audio is closed; read and changed only under g_audioLock.
const AudioBackendOps* g_audioBackend = nullptr;
std::mutex g_audioDeviceLock;

// Takes the lock and runs the backend's catch-up; `buffer` is the id's buffer or NULL.
struct AudioCall {
    // As a member it is locked before the constructor body runs, and it stays locked until the
    // AudioCall goes out of scope, so buffer remains valid for the whole call.
    std::lock_guard<std::mutex> lock{g_audioLock};
    AudioBuffer* buffer = nullptr;
    explicit AudioCall(int id = 0)
    {
        if (g_audioBackend && g_audioBackend->catchUp) g_audioBackend->catchUp();
        // An id of 0, one past the table or one whose buffer was released leaves buffer null.
        if (id > 0 && size_t(id) <= g_audioBuffers.size()) buffer = g_audioBuffers[size_t(id) - 1].get();
    }
};

}  // namespace

int AudioFormatValid(const AudioFormat& f, uint64_t bytes)
{
    if (f.channels < 1 || f.channels > 2) return 0;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return 0;
    // 16-bit stereo must have 2 x 16 / 8 = 4. This also rules out a zero blockAlign, by which
    // AudioBufferCreate divides.
    if (f.blockAlign != f.channels * f.bitsPerSample / 8) return 0;
    if (f.samplesPerSecond < AUDIO_MIN_RATE || f.samplesPerSecond > AUDIO_MAX_RATE) return 0;
    if (bytes < AUDIO_MIN_BUFFER_BYTES || bytes > AUDIO_MAX_BUFFER_BYTES) return 0;
    return 1;
}

// Opening and closing take their own lock, not the module's: SDL's open and close wait for its
// callback thread, which takes the module's lock.
int AudioOpen()
{
    std::lock_guard<std::mutex> device(g_audioDeviceLock);
    {
        std::lock_guard<std::mutex> lock(g_audioLock);
        if (g_audioBackend) return 0;
    }
    const AudioBackendOps* ops = PlatformGetBackend() == PLATFORM_HEADLESS ? HeadlessAudioBackend() : SdlAudioBackend();
    if (ops->open() != 0) return -1;
    // The backend is published only after it has opened; a failed open leaves the pointer null, so
    // AudioOpen can be tried again.
    std::lock_guard<std::mutex> lock(g_audioLock);
    g_audioBackend = ops;
    return 0;
}

void AudioClose()
{
    std::lock_guard<std::mutex> device(g_audioDeviceLock);
    const AudioBackendOps* ops;
    {
        std::lock_guard<std::mutex> lock(g_audioLock);
        ops = g_audioBackend;
        // Cleared before the device closes, so that calls arriving meanwhile no longer run the
        // backend's catch-up. The module's lock is free again during close, which may wait for the
        // callback.
        g_audioBackend = nullptr;
    }
    if (ops) ops->close();
    std::lock_guard<std::mutex> lock(g_audioLock);
    // The table is emptied only after the backend has closed. Earlier ids become invalid, and
    // numbering starts again at 1.
    g_audioBuffers.clear();
}

int AudioIsOpen()
{
    std::lock_guard<std::mutex> lock(g_audioLock);
    return g_audioBackend ? 1 : 0;
}

int AudioBufferCreate(const AudioFormat& format, uint32_t bytes)
{
    if (!AudioFormatValid(format, bytes)) return 0;
    auto b = std::make_unique<AudioBuffer>();
    b->format = format;
    // An incomplete last frame is dropped: 10 bytes at blockAlign 4 make 2 frames, so the buffer
    // holds 8 bytes. The size limits guarantee at least one frame.
    b->frames = bytes / format.blockAlign;
    b->data.assign(size_t(b->frames) * format.blockAlign, format.bitsPerSample == 8 ? 0x80 : 0x00);
    b->frequency = format.samplesPerSecond;
    // The lock is taken only after the buffer has been allocated and filled, which keeps that work
    // from holding up the mixer.
    AudioCall call;
    if (!g_audioBackend) return 0;
    // The first free slot is reused, so an id kept after its release may later name a different
    // buffer.
    for (size_t i = 0; i < g_audioBuffers.size(); i++) {
        if (!g_audioBuffers[i]) {
            g_audioBuffers[i] = std::move(b);
            return int(i + 1);
        }
    }
    g_audioBuffers.push_back(std::move(b));
    return int(g_audioBuffers.size());
}

void AudioBufferRelease(int id)
{
    // Declared before the call object and so destroyed after it: the sample memory is freed once
    // the lock has been released.
    std::unique_ptr<AudioBuffer> gone;
    AudioCall call(id);
    if (call.buffer) gone = std::move(g_audioBuffers[size_t(id) - 1]);
}

int AudioBufferPlay(int id)
{
    AudioCall call(id);
    if (!call.buffer) return -1;
    call.buffer->playing = true;
    return 0;
}

int AudioBufferStop(int id)
{
    AudioCall call(id);
    if (!call.buffer) return -1;
    call.buffer->playing = false;
    return 0;
}

int AudioBufferIsPlaying(int id)
{
    AudioCall call(id);
    return call.buffer ? (call.buffer->playing ? 1 : 0) : -1;
}

// The bits of position above the low 32 count whole frames and the rest is dropped: at frame 3
// with blockAlign 4 the cursor is 12.
int AudioBufferGetCursor(int id, uint32_t* cursor)
{
    AudioCall call(id);
    if (!call.buffer) return -1;
    *cursor = uint32_t(call.buffer->position >> 32) * call.buffer->format.blockAlign;
    return 0;
}

int AudioBufferGetFramesMixed(int id, uint64_t* frames)
{
    AudioCall call(id);
    if (!call.buffer) return -1;
    *frames = call.buffer->framesMixed;
    return 0;
}

int AudioBufferWrite(int id, uint32_t offset, const void* data, uint32_t bytes)
{
    AudioCall call(id);
    if (!call.buffer) return -1;
    std::vector<uint8_t>& dst = call.buffer->data;
    if (offset >= dst.size() || bytes > dst.size()) return -1;
    const uint8_t* src = static_cast<const uint8_t*>(data);
    // Splits the copy at the buffer's end: 5 bytes at offset 6 of 8 put 2 at the end and 3 at the
    // start. As bytes cannot exceed the size, the second part never reaches the first.
    size_t first = std::min<size_t>(bytes, dst.size() - offset);
    std::memcpy(dst.data() + offset, src, first);
    std::memcpy(dst.data(), src + first, bytes - first);
    return 0;
}

int AudioBufferSetVolume(int id, int32_t volume)
{
    AudioCall call(id);
    if (!call.buffer || volume < AUDIO_VOLUME_SILENT || volume > 0) return -1;
    call.buffer->volume = volume;
    // Has to follow the assignment, since the gains are worked out from the buffer itself; the
    // lock keeps the mixer from running in between.
    AudioUpdateGains(*call.buffer);
    return 0;
}

int AudioBufferSetPan(int id, int32_t pan)
{
    AudioCall call(id);
    if (!call.buffer || pan < AUDIO_PAN_LEFT || pan > AUDIO_PAN_RIGHT) return -1;
    call.buffer->pan = pan;
    AudioUpdateGains(*call.buffer);
    return 0;
}

int AudioBufferSetFrequency(int id, uint32_t hz)
{
    AudioCall call(id);
    if (!call.buffer || hz < AUDIO_MIN_RATE || hz > AUDIO_MAX_RATE) return -1;
    // Only the playing rate changes; format.samplesPerSecond keeps the rate the buffer was made
    // with.
    call.buffer->frequency = hz;
    return 0;
}

int AudioBufferGetFrequency(int id, uint32_t* hz)
{
    AudioCall call(id);
    if (!call.buffer) return -1;
    *hz = call.buffer->frequency;
    return 0;
}

int AudioBufferGetVolume(int id, int32_t* volume)
{
    AudioCall call(id);
    if (!call.buffer) return -1;
    *volume = call.buffer->volume;
    return 0;
}

int AudioBufferGetPan(int id, int32_t* pan)
{
    AudioCall call(id);
    if (!call.buffer) return -1;
    *pan = call.buffer->pan;
    return 0;
}

void AudioMixFrames(int16_t* out, uint32_t frames)
{
    // Takes the plain lock, without an AudioCall's catch-up. The mutex is not recursive, so code
    // that already holds it must call AudioMixFramesLocked directly.
    std::lock_guard<std::mutex> lock(g_audioLock);
    AudioMixFramesLocked(out, frames);
}
