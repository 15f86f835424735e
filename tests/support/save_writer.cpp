/*
 * Builds save files byte by byte and reads them back. A file spec goes through BuildSaveFile,
 * which takes the table entries from SaveRecordOffsets and the record bytes from BuildSaveRecord;
 * the payload functions make what goes into a record before compression. ParseSaveFile goes the
 * other way and inflates the records it reaches. Both directions rely on the same layout, with
 * records from 4112 on and a 16-byte head before the packed bytes, so a layout change must be made
 * on both sides.
 */
#include "tests/support/save_writer.h"

#include <zlib.h>

#include <cstring>

#include "resource/save_format.h"
#include "tests/support/byte_writer.h"

SaveBytes CompressLevel1(const SaveBytes& raw)
{
    // compressBound gives the worst-case size for the buffer; compress2 then puts the real length
    // into size, and the buffer is cut to it.
    uLongf size = compressBound(uLong(raw.size()));
    SaveBytes out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), 1);
    out.resize(size);
    return out;
}

SaveBytes BuildSaveRecord(const SaveRecordSpec& record)
{
    const SaveBytes packed = record.compressed ? *record.compressed : CompressLevel1(record.payload);
    ByteWriter w;
    w.U32(record.slot).U8(record.kind).U8(record.format).U16(0);
    w.U32(record.compressedSize.value_or(uint32_t(packed.size())));
    w.U32(record.rawSize.value_or(uint32_t(record.payload.size())));
    w.Bytes(packed);
    return w.bytes;
}

std::vector<uint32_t> SaveRecordOffsets(const SaveFileSpec& file)
{
    std::vector<uint32_t> offsets;
    // A 16-byte header plus 1024 entries of 4 bytes.
    uint32_t at = 4112;
    for (const SaveRecordSpec& r : file.records) {
        offsets.push_back(at);
        // Counts the bytes really written, so a false compressedSize in a spec doesn't move the
        // records after it.
        at += uint32_t(BuildSaveRecord(r).size());
    }
    return offsets;
}

SaveBytes BuildSaveFile(const SaveFileSpec& file)
{
    uint32_t table[1024] = {};
    const std::vector<uint32_t> offsets = SaveRecordOffsets(file);
    // Slots count from 1. A record outside 1 to 1024 is still written but gets no entry here, and
    // of two records with the same slot the later one holds the entry.
    for (size_t n = 0; n < file.records.size(); n++)
        if (file.records[n].slot >= 1 && file.records[n].slot <= 1024) table[file.records[n].slot - 1] = offsets[n];
    for (const auto& [slot, entry] : file.tableEntries) table[slot - 1] = entry;
    ByteWriter w;
    w.U32(file.magic).U32(file.version).U32(file.count.value_or(uint32_t(file.records.size()))).U32(file.tableSize);
    for (uint32_t entry : table) w.U32(entry);
    for (const SaveRecordSpec& r : file.records) w.Bytes(BuildSaveRecord(r));
    w.Bytes(file.trailer);
    return w.bytes;
}

SaveBytes VariablePayload(int32_t type, const std::vector<int32_t>& dims, const SaveBytes& data,
                          std::optional<int32_t> dataLength)
{
    ByteWriter w;
    w.U32(uint32_t(type)).U32(uint32_t(dims.size()));
    for (int32_t d : dims) w.U32(uint32_t(d));
    w.U32(uint32_t(dataLength.value_or(int32_t(data.size()))));
    w.Bytes(data);
    return w.bytes;
}

SaveBytes IntData(const std::vector<int64_t>& values)
{
    ByteWriter w;
    for (int64_t v : values) w.U64(uint64_t(v));
    return w.bytes;
}

SaveBytes RealData(const std::vector<double>& values)
{
    ByteWriter w;
    for (double v : values) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        w.U64(bits);
    }
    return w.bytes;
}

SaveBytes TextData(const std::vector<std::string>& texts)
{
    ByteWriter w;
    // The prefix counts bytes and no terminator follows: abc takes 4 + 3 = 7 bytes.
    for (const std::string& t : texts) w.U32(uint32_t(t.size())).Bytes(t);
    return w.bytes;
}

SaveBytes LayerPayload(int32_t width, int32_t height, const SaveBytes& pixels, int32_t blockSize,
                       std::optional<int32_t> pixelBytes, uint8_t fill)
{
    ByteWriter w;
    w.U32(uint32_t(blockSize)).U32(uint32_t(pixelBytes.value_or(int32_t(int64_t(width) * 4 * int64_t(height)))));
    SaveBytes block(1520, fill);
    for (int i = 0; i < 4; i++) {
        // Low byte first: a width of 640 becomes 128, 2, 0, 0.
        block[104 + i] = uint8_t(uint32_t(width) >> (8 * i));
        block[108 + i] = uint8_t(uint32_t(height) >> (8 * i));
    }
    w.Bytes(block).Bytes(pixels);
    return w.bytes;
}

namespace {

uint32_t U32At(const SaveBytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

}  // namespace

ParsedSaveFile ParseSaveFile(const SaveBytes& bytes)
{
    ParsedSaveFile file;
    if (bytes.size() < 4112) return file;
    file.magic = U32At(bytes, 0);
    file.version = U32At(bytes, 4);
    file.count = U32At(bytes, 8);
    file.tableSize = U32At(bytes, 12);
    for (size_t s = 0; s < 1024; s++) file.table.push_back(U32At(bytes, 16 + 4 * s));
    size_t at = 4112;
    // Steps by the records' own sizes and doesn't consult the table.
    while (at + 16 <= bytes.size()) {
        ParsedSaveRecord r;
        r.offset = uint32_t(at);
        r.slot = U32At(bytes, at);
        r.kind = bytes[at + 4];
        r.format = bytes[at + 5];
        r.compressedSize = U32At(bytes, at + 8);
        r.rawSize = U32At(bytes, at + 12);
        // A raw size deflate cannot reach from the stored bytes is damage, as for the engine's reader,
        // before anything is allocated for it.
        if (at + 16 + r.compressedSize > bytes.size() || r.rawSize > SAVE_MAX_INFLATE_RATIO * r.compressedSize)
            return file;
        r.payload.resize(r.rawSize);
        uLongf got = r.rawSize;
        // A stream that inflates to fewer bytes than stated still returns Z_OK, so the length is
        // compared too.
        if (uncompress(r.payload.data(), &got, bytes.data() + at + 16, r.compressedSize) != Z_OK || got != r.rawSize)
            return file;
        file.records.push_back(std::move(r));
        at += 16 + file.records.back().compressedSize;
    }
    // Fewer than 16 bytes left over, such as a short trailer, end the loop and leave ok false.
    file.ok = at == bytes.size();
    return file;
}
