// Repair of a damaged pack entry from the trailer behind its stored bytes: per 1024-byte block the low
// half of its CRC-32, and one parity block, the XOR of every block. One damaged block can be rebuilt;
// the pack file itself is never written, so the repair happens again at every load.
#include <zlib.h>

#include <vector>

#include "common/le_load.h"
#include "resource/checksum.h"
#include "resource/loader.h"
#include "resource/pack_format.h"
#include "resource/pack_stream.h"

namespace {

constexpr size_t P = PACK_REPAIR_BLOCK_BYTES;

struct RepairTrailer {
    std::vector<uint16_t> checks;
    std::vector<uint8_t> parity;
};

// Reads the trailer at the stream's position. It must describe blocks of 1024 bytes, one check per block
// of the data, and lie wholly inside the pack; otherwise -1, before anything is allocated.
int ReadRepairTrailer(PackStream* s, uint32_t length, RepairTrailer* t)
{
    uint32_t parityLength = 0, blockCount = 0;
    if (ReadPackU32(s, &parityLength) != 0 || parityLength != P) return -1;
    if (ReadPackU32(s, &blockCount) != 0 || blockCount != (uint64_t(length) + P - 1) / P) return -1;
    uint64_t rest = uint64_t(blockCount) * 2 + P;
    if (TellPackStream(s) + rest > s->length) return -1;
    std::vector<uint8_t> checks(size_t(blockCount) * 2);
    t->parity.resize(P);
    if (ReadPackBytes(s, checks.data(), checks.size()) != 0 || ReadPackBytes(s, t->parity.data(), P) != 0) return -1;
    t->checks.resize(blockCount);
    for (uint32_t j = 0; j < blockCount; j++) t->checks[j] = LoadU16Le(&checks[2 * j]);
    return 0;
}

}  // namespace

int RepairPackEntry(PackStream* stream, uint8_t* data, int32_t length, uint32_t expectedAdler, const char* name)
{
    (void)name;  // names the file in the trace points, which nothing records
    if (length < 0) return -1;
    const uint32_t n = uint32_t(length);
    if (adler32(1, data, n) == expectedAdler) return 0;
    RepairTrailer t;
    if (ReadRepairTrailer(stream, n, &t) != 0) return -1;

    uint8_t accumulator[P] = {};
    for (uint32_t i = 0; i < n; i++) accumulator[i % P] ^= data[i];
    for (uint32_t j = 0; j < t.checks.size(); j++) {
        const uint32_t start = j * uint32_t(P);
        const uint32_t size = n - start < P ? n - start : uint32_t(P);
        if (uint16_t(ComputeCrc32(data + start, size)) == t.checks[j]) continue;
        // Byte k of block j is the parity's byte k with every other block's byte k taken out again; the
        // accumulator holds all blocks including j, so that is parity ^ accumulator ^ the byte itself.
        for (uint32_t k = 0; k < size; k++)
            if (t.parity[k] != accumulator[k]) data[start + k] = uint8_t(t.parity[k] ^ accumulator[k] ^ data[start + k]);
    }
    return adler32(1, data, n) == expectedAdler ? 1 : -1;
}
