// RIFF WAVE images for tests: a "fmt " chunk and a "data" chunk, with optional chunks between them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WavSpec {
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    std::vector<uint8_t> data;
    // Chunks written between "fmt " and "data": id and body.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extraChunks{};
    // The size written in the "data" header; -1 for the real one.
    int64_t declaredDataSize = -1;
};
std::vector<uint8_t> BuildWav(const WavSpec& spec);
// A ramp of 16-bit frames: sample i of channel c is (i * 7 + c * 1000) & 0xFFFF, so every position differs.
std::vector<uint8_t> RampPcm16(uint32_t frames, uint16_t channels);
