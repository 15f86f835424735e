// Zeroing, filling and copying: slots 0 to 3, and AllocZeroed on top of slot 0.
#include <cstdlib>
#include <cstring>

#include "graphics/span_kernels_routines.h"

void ZeroSpan(uint8_t* dst, size_t len)
{
    if (len) std::memset(dst, 0, len);
}

void FillSpanBytes(uint8_t* dst, size_t len, uint8_t value)
{
    if (len) std::memset(dst, value, len);
}

// Whole 4-byte groups only: the last len mod 4 bytes keep what they held.
void FillSpanDwords(uint8_t* dst, size_t len, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    size_t groups = len / 4;
    for (size_t i = 0; i < groups; ++i) std::memcpy(dst + 4 * i, bytes, 4);
}

// Copies from the first byte to the last. Where the two spans overlap it moves the bytes as they were
// before the copy, which a forward copy also does whenever dst lies at or before src.
void CopySpan(uint8_t* dst, const uint8_t* src, size_t len)
{
    if (len) std::memmove(dst, src, len);
}

void* AllocZeroed(size_t size)
{
    void* block = std::malloc(size);
    if (block) SpanKernel<SPAN_ZERO>()(static_cast<uint8_t*>(block), size);
    return block;
}
