// The bounded little-endian reader every file reader uses: it never reads past the end of its buffer, and a
// read that would is refused and leaves the reader failed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

struct ByteReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool failed = false;  // a read went past the end; every later read fails too
};

ByteReader MakeReader(const uint8_t* data, size_t size, size_t start = 0);

// True when `count` more bytes lie between the position and the end.
bool ReaderHas(const ByteReader& r, size_t count);
// Each read returns 0 and moves on, or -1 (nothing read, the reader failed).
int ReadU8(ByteReader& r, uint8_t* out);
int ReadU16(ByteReader& r, uint16_t* out);
int ReadU32(ByteReader& r, uint32_t* out);
int ReadI32(ByteReader& r, int32_t* out);
int ReadU64(ByteReader& r, uint64_t* out);
int ReadBytes(ByteReader& r, void* out, size_t count);
int SkipBytes(ByteReader& r, size_t count);
int SeekTo(ByteReader& r, size_t pos);
// A NUL-terminated text at the position: its bytes without the NUL, moving past the NUL. Fails when no NUL
// lies before the end.
int ReadCString(ByteReader& r, std::string_view* out);

// Reads at an absolute offset without a reader; 0 or -1 when offset + width passes size.
int PeekU16(const uint8_t* data, size_t size, size_t offset, uint16_t* out);
int PeekU32(const uint8_t* data, size_t size, size_t offset, uint32_t* out);
