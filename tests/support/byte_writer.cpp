/*
 * Appends integers low byte first, raw bytes and runs of zeros to one growing vector. The
 * appending methods return the writer so that calls chain, while PatchU32 goes back and fills in a
 * value learnt later.
 */
#include "tests/support/byte_writer.h"

ByteWriter& ByteWriter::U8(uint8_t v)
{
    bytes.push_back(v);
    return *this;
}

ByteWriter& ByteWriter::U16(uint16_t v)
{
    for (int i = 0; i < 2; i++) bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
}

ByteWriter& ByteWriter::U32(uint32_t v)
{
    for (int i = 0; i < 4; i++) bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
}

ByteWriter& ByteWriter::U64(uint64_t v)
{
    for (int i = 0; i < 8; i++) bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
}

ByteWriter& ByteWriter::Bytes(std::string_view data)
{
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
}

ByteWriter& ByteWriter::Bytes(const std::vector<uint8_t>& data)
{
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
}

ByteWriter& ByteWriter::CString(std::string_view text)
{
    Bytes(text);
    return U8(0);
}

ByteWriter& ByteWriter::Zeros(size_t count)
{
    bytes.insert(bytes.end(), count, 0);
    return *this;
}

void ByteWriter::PatchU32(size_t offset, uint32_t v)
{
    // Unlike the appends, at() throws when a byte does not exist yet: with 6 bytes written, offset
    // 3 stores three bytes and then throws.
    for (int i = 0; i < 4; i++) bytes.at(offset + size_t(i)) = uint8_t(v >> (8 * i));
}
