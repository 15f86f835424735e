/*
 * Builds WAV bytes in memory, appending little-endian fields in file order and patching the RIFF
 * size once the total length is known.
 */
#include "tests/support/wav_writer.h"

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Copies exactly four characters, so id must hold at least four.
void PutId(std::vector<uint8_t>& out, const std::string& id) { out.insert(out.end(), id.begin(), id.begin() + 4); }

}  // namespace

std::vector<uint8_t> BuildWav(const WavSpec& spec)
{
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    Put32(out, 0);
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, 16);
    // Bytes per frame: 2 channels of 16 bits give 4, hence 176400 bytes per second at 44100 Hz.
    uint16_t align = uint16_t(spec.channels * spec.bits / 8);
    Put16(out, spec.formatTag);
    Put16(out, spec.channels);
    Put32(out, spec.rate);
    Put32(out, spec.rate * align);
    Put16(out, align);
    Put16(out, spec.bits);
    for (const auto& [id, body] : spec.extraChunks) {
        PutId(out, id);
        Put32(out, uint32_t(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        // The pad byte is not counted in the chunk's size.
        if (body.size() & 1) out.push_back(0);
    }
    PutId(out, "data");
    // A declared size changes only this header; the RIFF size follows the bytes really written.
    Put32(out, spec.declaredDataSize < 0 ? uint32_t(spec.data.size()) : uint32_t(spec.declaredDataSize));
    out.insert(out.end(), spec.data.begin(), spec.data.end());
    uint32_t riff = uint32_t(out.size() - 8);
    for (int i = 0; i < 4; i++) out[4 + i] = uint8_t(riff >> (8 * i));
    return out;
}

std::vector<uint8_t> RampPcm16(uint32_t frames, uint16_t channels)
{
    std::vector<uint8_t> out;
    // Frame 1 of channel 1 is 1007, stored as EF 03.
    for (uint32_t i = 0; i < frames; i++)
        for (uint16_t c = 0; c < channels; c++) Put16(out, uint16_t(i * 7 + c * 1000));
    return out;
}
