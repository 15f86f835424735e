/*
 * Decodes LZSS data in one pass, copying each output byte into a ring window so that later pairs
 * can refer back to it.
 */
#include "installer/lz_expand.h"

#include <cstring>

#include "common/le_load.h"

namespace {
constexpr uint8_t LZ_MAGIC[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr size_t LZ_HEADER = 14;
constexpr unsigned WINDOW = 4096;
}  // namespace

LzResult LzExpand(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    // Clearing comes before the header check, so `in` and `out` must be different vectors, and
    // LZ_PLAIN and LZ_BAD_MODE leave `out` empty.
    out.clear();
    if (in.size() < LZ_HEADER || std::memcmp(in.data(), LZ_MAGIC, sizeof LZ_MAGIC) != 0) return LZ_PLAIN;
    if (in[8] != 'A') return LZ_BAD_MODE;
    uint64_t expanded = LoadU32Le(in.data() + 10);
    uint8_t window[WINDOW];
    std::memset(window, ' ', sizeof window);
    unsigned pos = WINDOW - 16;
    size_t i = LZ_HEADER;
    while (i < in.size() && out.size() < expanded) {
        unsigned flags = in[i++];
        // Flag bits are used lowest first: 1 takes a literal, 0 a pair.
        for (int bit = 0; bit < 8 && out.size() < expanded; bit++, flags >>= 1) {
            if (flags & 1) {
                if (i >= in.size()) return LZ_EXPANDED;
                uint8_t b = in[i++];
                out.push_back(b);
                window[pos] = b;
                pos = (pos + 1) & (WINDOW - 1);
                continue;
            }
            if (i + 1 >= in.size()) return LZ_EXPANDED;
            unsigned b0 = in[i], b1 = in[i + 1];
            i += 2;
            // Bytes F0 F2 give position 0xFF0 (4080) and length 5.
            unsigned from = b0 | (b1 & 0xF0) << 4;
            unsigned length = (b1 & 0x0F) + 3;
            for (unsigned k = 0; k < length && out.size() < expanded; k++) {
                // Reading after each write lets a pair overlap its own output: one literal at
                // 4080, then that pair, repeats the literal five times.
                uint8_t b = window[(from + k) & (WINDOW - 1)];
                out.push_back(b);
                window[pos] = b;
                pos = (pos + 1) & (WINDOW - 1);
            }
        }
    }
    return LZ_EXPANDED;
}
