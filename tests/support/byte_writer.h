// Little-endian byte writer: the mirror of core/reader.h for building fixtures.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ByteWriter {
    std::vector<uint8_t> bytes;

    ByteWriter& U8(uint8_t v);
    ByteWriter& U16(uint16_t v);
    ByteWriter& U32(uint32_t v);
    ByteWriter& U64(uint64_t v);
    ByteWriter& Bytes(std::string_view data);
    ByteWriter& Bytes(const std::vector<uint8_t>& data);
    // The text followed by a NUL.
    ByteWriter& CString(std::string_view text);
    ByteWriter& Zeros(size_t count);
    // Overwrites a u32 already written.
    void PatchU32(size_t offset, uint32_t v);
    size_t Size() const { return bytes.size(); }
};
