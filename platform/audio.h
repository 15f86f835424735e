// Audio output: streaming buffers of PCM that loop, mixed by our own mixer into one output stream.
// A buffer has a format (1 or 2 channels, 8 or 16 bits, 100..200000 Hz) and a byte size; it plays
// looping from a play cursor, takes writes at any offset, and has a volume in 1/100 dB, a pan in 1/100 dB
// of attenuation of the other side, and a frequency in Hz. Changes take effect within one mix block.
// The sdl backend mixes in SDL's audio callback; the headless backend mixes on the virtual clock and
// captures what it mixed. Every call is safe from any thread; the module's lock is never held while the
// caller's code runs.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t AUDIO_VOLUME_SILENT = -10000;
constexpr int32_t AUDIO_PAN_LEFT = -10000;
constexpr int32_t AUDIO_PAN_RIGHT = 10000;
constexpr uint32_t AUDIO_MIN_RATE = 100;
constexpr uint32_t AUDIO_MAX_RATE = 200000;
constexpr uint32_t AUDIO_MIN_BUFFER_BYTES = 4;
constexpr uint32_t AUDIO_MAX_BUFFER_BYTES = 0x0FFFFFFF;
// The mixer's output: 16-bit signed stereo at this rate.
constexpr uint32_t AUDIO_OUTPUT_RATE = 44100;

struct AudioFormat {
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    uint32_t samplesPerSecond = 0;
    uint16_t blockAlign = 0;
};

// 1 when a buffer of this format and size can be made.
int AudioFormatValid(const AudioFormat& format, uint64_t bytes);

// Opens the output device (the headless backend always has one). 0, or -1: no sound.
int AudioOpen();
// Releases every buffer and closes the device.
void AudioClose();
int AudioIsOpen();

// A new buffer filled with the format's silence (0x80 for 8 bits, else 0), stopped, at 0 dB, centred,
// at its own rate. Returns its id (> 0), or 0 for a refused format or size or no device.
int AudioBufferCreate(const AudioFormat& format, uint32_t bytes);
void AudioBufferRelease(int buffer);
// Starts playing looping from the current cursor; stopping keeps the cursor. 0, or -1 for no such buffer.
int AudioBufferPlay(int buffer);
int AudioBufferStop(int buffer);
// 1 playing, 0 stopped, -1 no such buffer.
int AudioBufferIsPlaying(int buffer);
// The play cursor in bytes: block-aligned, in [0, size). 0, or -1.
int AudioBufferGetCursor(int buffer, uint32_t* cursor);
// The output frames mixed from the buffer while it played, since it was made: a count that does not wrap
// with the cursor (a clock for what has been heard). 0, or -1.
int AudioBufferGetFramesMixed(int buffer, uint64_t* frames);
// Copies bytes into the buffer from offset on, wrapping at its end. 0, or -1 for no such buffer, an
// offset outside the buffer or more bytes than it holds.
int AudioBufferWrite(int buffer, uint32_t offset, const void* data, uint32_t bytes);
// Volume -10000..0 (1/100 dB), pan -10000..10000, frequency 100..200000 Hz. Values outside are refused
// with -1 and change nothing.
int AudioBufferSetVolume(int buffer, int32_t volume);
int AudioBufferSetPan(int buffer, int32_t pan);
int AudioBufferSetFrequency(int buffer, uint32_t hz);
int AudioBufferGetFrequency(int buffer, uint32_t* hz);
int AudioBufferGetVolume(int buffer, int32_t* volume);
int AudioBufferGetPan(int buffer, int32_t* pan);

// Mixes `frames` stereo frames of every playing buffer into out (interleaved left, right), advancing
// their cursors: the mixer that both backends run. Silence where nothing plays.
void AudioMixFrames(int16_t* out, uint32_t frames);
