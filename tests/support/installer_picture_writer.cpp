/*
 * Builds picture files as byte strings: multi-byte header numbers go little-endian into
 * zero-filled space, and pixel words are appended behind it. The compressor works on any byte
 * string, so what BuildCwd returns can go through BuildLzExpand as it is. Nothing here touches the
 * disk.
 */
#include "tests/support/installer_picture_writer.h"

#include <algorithm>
#include <unordered_map>

#include "installer/surface.h"

namespace {

void PutU16(std::string& out, size_t at, uint32_t v)
{
    out[at] = char(v & 0xFF);
    out[at + 1] = char(v >> 8 & 0xFF);
}

void PutU32(std::string& out, size_t at, uint32_t v)
{
    PutU16(out, at, v & 0xFFFF);
    PutU16(out, at + 2, v >> 16);
}

void AppendWords(std::string& out, const uint16_t* words, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        out.push_back(char(words[i] & 0xFF));
        out.push_back(char(words[i] >> 8));
    }
}

}  // namespace

std::string BuildCwd(int w, int h, const std::vector<uint16_t>& pixels, int adjust)
{
    std::string out(56, '\0');
    PutU32(out, 0x2C, uint32_t(w - adjust - PICTURE_SIZE_OFFSET));
    PutU32(out, 0x30, uint32_t(h - adjust - PICTURE_SIZE_OFFSET));
    out[0x34] = char(adjust);
    // Fewer pixels than w x h leave the file short of what its header says; extra ones are
    // dropped.
    AppendWords(out, pixels.data(), std::min(pixels.size(), size_t(w) * size_t(h)));
    return out;
}

std::string BuildLzExpand(const std::string& bytes)
{
    // Fourteen header bytes, the last four being the unpacked size that is set next.
    std::string out = std::string("SZDD\x88\xF0\x27\x33", 8) + "A" + std::string(1, '\0') + std::string(4, '\0');
    PutU32(out, 10, uint32_t(bytes.size()));
    std::unordered_map<uint32_t, size_t> last;  // three bytes -> the latest position they start at
    size_t flagAt = 0;
    int items = 8;
    auto key = [&](size_t k) {
        return uint32_t(uint8_t(bytes[k])) | uint32_t(uint8_t(bytes[k + 1])) << 8 | uint32_t(uint8_t(bytes[k + 2])) << 16;
    };
    for (size_t k = 0; k < bytes.size();) {
        if (items == 8) {
            flagAt = out.size();
            out.push_back('\0');
            items = 0;
        }
        size_t length = 0, from = 0;
        if (k + 3 <= bytes.size()) {
            auto found = last.find(key(k));
            // A match may run on into the bytes it is producing: in "aaaa", position 1 copies
            // three bytes from position 0.
            if (found != last.end() && k - found->second <= 4096) {
                from = found->second;
                while (length < 18 && k + length < bytes.size() && bytes[from + length] == bytes[k + length]) length++;
            }
        }
        size_t step = length >= 3 ? length : 1;
        if (length >= 3) {
            // Ring positions start at 4080, so input byte 0 sits at 0xFF0 and byte 16 at 0. A
            // match of 5 from byte 0 is stored as F0 F2: the low position byte, then its high four
            // bits beside the length less 3.
            unsigned position = unsigned(4080 + from) & 4095;
            out.push_back(char(position & 0xFF));
            out.push_back(char((position >> 4 & 0xF0) | unsigned(length - 3)));
        } else {
            // A set flag bit marks a literal, a clear one a match.
            out[flagAt] = char(uint8_t(out[flagAt]) | 1u << items);
            out.push_back(bytes[k]);
        }
        // Positions inside a match are indexed too, so later matches can start there.
        for (size_t j = k; j < k + step; j++)
            if (j + 3 <= bytes.size()) last[key(j)] = j;
        k += step;
        items++;
    }
    return out;
}

std::string BuildBmp16(int w, int h, const std::vector<uint16_t>& pixels, int bitCount)
{
    std::string out(54, '\0');
    out[0] = 'B';
    out[1] = 'M';
    PutU32(out, 2, uint32_t(54 + size_t(w) * size_t(h) * 2));
    PutU32(out, 10, 54);
    PutU32(out, 14, 40);
    PutU32(out, 18, uint32_t(w));
    PutU32(out, 22, uint32_t(h));
    PutU16(out, 26, 1);
    PutU16(out, 28, uint32_t(bitCount));
    for (int row = h - 1; row >= 0; row--)
        if (size_t(row + 1) * size_t(w) <= pixels.size()) AppendWords(out, pixels.data() + size_t(row) * size_t(w), size_t(w));
    return out;
}

std::vector<uint16_t> PatternPixels(int w, int h, int seed)
{
    // Each channel wraps at 32. With seed 0, pixel (1, 0) is 7 << 10 | 1, or 0x1C01.
    std::vector<uint16_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            out[size_t(y) * size_t(w) + size_t(x)] =
                uint16_t(((x * 7 + seed) & 31) << 10 | ((y * 5 + seed * 3) & 31) << 5 | ((x + y + seed) & 31));
    return out;
}
