// Control of the headless audio output: it mixes on the virtual clock, AUDIO_OUTPUT_RATE frames per
// second of virtual time (the frames due at a clock reading are floor(ms * rate / 1000)), whenever an
// audio call or a capture read comes after the clock moved. What it mixed can be captured.
#pragma once
#include <cstdint>
#include <vector>

// Starts (or stops) keeping the mixed output; starting clears what was kept.
void HeadlessAudioSetCapture(bool on);
// The kept output since capture began: interleaved left, right samples, mixed up to the clock's reading.
std::vector<int16_t> HeadlessAudioCapture();
// Frames mixed since the device was opened.
uint64_t HeadlessAudioMixedFrames();
// A refused device: the next AudioOpen fails, as a machine without sound output does.
void HeadlessAudioFailNextOpen(bool fail);
// With ORVANE_HEADLESS_AUDIO_WAV naming a file: writes the run's whole mixed output there as a WAV file
// (16-bit stereo at AUDIO_OUTPUT_RATE, from the device's opening to now). Called at shutdown.
void HeadlessWriteAudioWav();
