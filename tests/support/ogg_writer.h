// Ogg Vorbis images for tests, encoded at test time with libvorbisenc.
#pragma once
#include <cstdint>
#include <vector>

// Encodes interleaved 16-bit samples; `serial` numbers the logical stream.
std::vector<uint8_t> BuildOgg(const std::vector<int16_t>& samples, int channels, int rate, int serial = 1);
// A sine of `frames` frames, the channels a little apart in phase.
std::vector<int16_t> SinePcm(uint32_t frames, int channels, int rate, double hz = 440.0);
// Every 16-bit sample that vorbisfile decodes from the image, read with one decoder kept open.
std::vector<uint8_t> DecodeOggWhole(const std::vector<uint8_t>& image);
