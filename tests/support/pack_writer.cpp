/*
 * Builds pack images in memory from a spec, writing a field's given value in place of its true one
 * where the spec has one. BuildPack first makes each entry's stored bytes and trailer, because the
 * directory holds their offsets and sizes and comes before them in the image. The returned layouts
 * hold the true positions even where a directory field was replaced.
 */
#include "tests/support/pack_writer.h"

#include <zlib.h>

#include "core/sjis.h"
#include "tests/support/byte_writer.h"
#include "tests/support/game_folder.h"

uint32_t PackNameHash(std::string_view name)
{
    std::string lower(name);
    for (size_t i = 0; i < lower.size(); i++) {
        // The second byte of a double-byte character can have the value of an ASCII capital, so it
        // is stepped over and stays unfolded.
        if (IsSjisLeadByte(lower[i]) && i + 1 < lower.size()) i++;
        else if (lower[i] >= 'A' && lower[i] <= 'Z') lower[i] = char(lower[i] - 'A' + 'a');
    }
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(lower.data()), uInt(lower.size())));
}

std::vector<uint8_t> PackRepairTrailer(const std::vector<uint8_t>& stored)
{
    const size_t p = PACK_REPAIR_BLOCK_BYTES;
    // Rounds up: p + 1 bytes make two blocks, and no bytes make none, which leaves the parity all
    // zero.
    const size_t blocks = (stored.size() + p - 1) / p;
    ByteWriter w;
    w.U32(uint32_t(p)).U32(uint32_t(blocks));
    std::vector<uint8_t> parity(p, 0);
    for (size_t j = 0; j < blocks; j++) {
        size_t size = std::min(p, stored.size() - j * p);
        w.U16(uint16_t(crc32(0, stored.data() + j * p, uInt(size))));
        // A short last block counts as if filled up with zeros. One lost block is the XOR of the
        // parity and the other blocks.
        for (size_t k = 0; k < size; k++) parity[k] ^= stored[j * p + k];
    }
    w.Bytes(parity);
    return w.bytes;
}

namespace {

std::vector<uint8_t> StoredBytes(const PackEntrySpec& e)
{
    if (e.compression != PACK_ZLIB || e.storeAsGiven) return e.data;
    uLongf size = compressBound(uLong(e.data.size()));
    std::vector<uint8_t> out(size);
    // compress2 takes the room in size and puts the real length there, to which the buffer is then
    // cut.
    compress2(out.data(), &size, e.data.data(), uLong(e.data.size()), 9);
    out.resize(size);
    return out;
}

std::vector<uint8_t> TrailerOf(const PackEntrySpec& e, const std::vector<uint8_t>& stored)
{
    if (e.emptyTrailer) return ByteWriter().U32(0).U32(0).bytes;
    if (!e.repairTrailer) return {};
    std::vector<uint8_t> t = PackRepairTrailer(stored);
    ByteWriter w;
    w.bytes = t;
    // The words at 0 and 4 are replaced after the trailer is built, so the block checks and the
    // parity still fit the stored bytes.
    if (e.trailerParityLength) w.PatchU32(0, *e.trailerParityLength);
    if (e.trailerBlockCount) w.PatchU32(4, *e.trailerBlockCount);
    return w.bytes;
}

}  // namespace

PackImage BuildPack(const PackSpec& spec)
{
    std::vector<std::vector<uint8_t>> stored, trailers;
    uint32_t directorySize = 0;
    for (const PackEntrySpec& e : spec.entries) {
        stored.push_back(StoredBytes(e));
        trailers.push_back(TrailerOf(e, stored.back()));
        directorySize += PACK_ENTRY_FIXED_BYTES + uint32_t(e.name.size());
    }
    PackImage image;
    uint32_t offset = PACK_HEADER_BYTES + directorySize;
    ByteWriter dir;
    for (size_t i = 0; i < spec.entries.size(); i++) {
        const PackEntrySpec& e = spec.entries[i];
        PackEntryLayout layout;
        layout.entryPos = PACK_HEADER_BYTES + uint32_t(dir.Size());
        layout.dataOffset = offset;
        layout.storedSize = uint32_t(stored[i].size());
        layout.trailerOffset = trailers[i].empty() ? 0 : offset + layout.storedSize;
        image.entries.push_back(layout);
        // With 10 stored bytes and an 8-byte trailer in the first entry, the second's data start
        // 18 bytes after the first's.
        offset += layout.storedSize + uint32_t(trailers[i].size());

        dir.U32(e.hash.value_or(PackNameHash(e.name)));
        dir.U8(e.encodedLength.value_or(EncodePackNameLength(uint8_t(e.name.size()))));
        for (char c : e.name) dir.U8(uint8_t(~uint8_t(c)));
        dir.U8(e.fileType).U8(e.compression);
        dir.U32(e.rawSize.value_or(uint32_t(e.data.size())));
        dir.U32(e.storedSize.value_or(layout.storedSize));
        dir.U32(e.dataOffset.value_or(layout.dataOffset));
        // Taken over the stored bytes, so for a zlib entry over the compressed form, while the raw
        // size above counts the bytes before compression.
        dir.U32(e.checksum.value_or(uint32_t(adler32(1, stored[i].data(), uInt(stored[i].size())))));
    }
    ByteWriter w;
    w.U32(spec.magic).U32(spec.version);
    w.U32(spec.entryCount.value_or(uint32_t(spec.entries.size())));
    w.U32(spec.directorySize.value_or(directorySize));
    w.Zeros(16);
    w.Bytes(dir.bytes);
    for (size_t i = 0; i < spec.entries.size(); i++) w.Bytes(stored[i]).Bytes(trailers[i]);
    image.bytes = std::move(w.bytes);
    return image;
}

PackSpec SimplePack(const std::vector<std::pair<std::string, std::string>>& files)
{
    PackSpec spec;
    for (const auto& [name, text] : files) {
        PackEntrySpec e;
        e.name = name;
        e.data.assign(text.begin(), text.end());
        spec.entries.push_back(e);
    }
    return spec;
}

std::string WritePack(GameFolder& folder, std::string_view relative, const PackSpec& spec)
{
    return folder.Write(relative, BuildPack(spec).bytes);
}

ExecutableImage BuildExecutableWithPack(const std::vector<uint8_t>& program, const std::vector<uint8_t>& pack)
{
    ExecutableImage exe;
    exe.blockOffset = uint32_t(program.size());
    // The block is four letters and three 32-bit words, 16 bytes, so the pack starts right behind
    // it.
    exe.packOffset = 16;
    ByteWriter w;
    w.Bytes(program);
    w.Bytes("OVER").U32(exe.packOffset).U32(0).U32(0);
    w.Bytes(pack);
    exe.bytes = std::move(w.bytes);
    return exe;
}
