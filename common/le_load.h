// Little-endian loads of fixed-width integers from a byte pointer. They check nothing: the caller has made
// sure the bytes lie inside its buffer (core/reader.h is the bounds-checked way to read a file format).
#pragma once
#include <cstdint>

constexpr uint16_t LoadU16Le(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint32_t LoadU32Le(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr int32_t LoadI32Le(const uint8_t* p) { return int32_t(LoadU32Le(p)); }

constexpr uint64_t LoadU64Le(const uint8_t* p) { return uint64_t(LoadU32Le(p)) | uint64_t(LoadU32Le(p + 4)) << 32; }
