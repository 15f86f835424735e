/*
 * Each read asks ReaderHas for room before it touches memory and moves pos only on success. The
 * fixed-width reads all pass through ReadLe, which widens the value to 64 bits for its caller to
 * narrow. The failed flag is sticky: no function here clears it, so a caller can make a run of
 * reads and test once at the end.
 */
#include "core/reader.h"

#include <cstring>

#include "common/le_load.h"

ByteReader MakeReader(const uint8_t* data, size_t size, size_t start)
{
    ByteReader r;
    r.data = data;
    // A null buffer counts as empty whatever size was passed, so any read of one byte or more is
    // refused.
    r.size = data ? size : 0;
    r.pos = start;
    r.failed = start > r.size;
    return r;
}

bool ReaderHas(const ByteReader& r, size_t count)
{
    // Subtracting after the pos test cannot wrap, while pos + count could for a huge count. With
    // size 10 and pos 8, a count of 2 fits and 3 does not.
    return !r.failed && r.pos <= r.size && count <= r.size - r.pos;
}

namespace {
// width is 1, 2, 4 or 8.
uint64_t LoadLe(const uint8_t* p, int width)
{
    switch (width) {
    case 1: return p[0];
    case 2: return LoadU16Le(p);
    case 4: return LoadU32Le(p);
    default: return LoadU64Le(p);
    }
}

int ReadLe(ByteReader& r, int width, uint64_t* out)
{
    if (!ReaderHas(r, size_t(width))) {
        r.failed = true;
        return -1;
    }
    *out = LoadLe(r.data + r.pos, width);
    r.pos += size_t(width);
    return 0;
}
}  // namespace

int ReadU8(ByteReader& r, uint8_t* out)
{
    uint64_t v;
    if (ReadLe(r, 1, &v)) return -1;
    *out = uint8_t(v);
    return 0;
}

int ReadU16(ByteReader& r, uint16_t* out)
{
    uint64_t v;
    if (ReadLe(r, 2, &v)) return -1;
    *out = uint16_t(v);
    return 0;
}

int ReadU32(ByteReader& r, uint32_t* out)
{
    uint64_t v;
    if (ReadLe(r, 4, &v)) return -1;
    *out = uint32_t(v);
    return 0;
}

int ReadI32(ByteReader& r, int32_t* out)
{
    uint32_t v;
    if (ReadU32(r, &v)) return -1;
    *out = int32_t(v);
    return 0;
}

int ReadU64(ByteReader& r, uint64_t* out) { return ReadLe(r, 8, out); }

int ReadBytes(ByteReader& r, void* out, size_t count)
{
    if (!ReaderHas(r, count)) {
        r.failed = true;
        return -1;
    }
    // A zero-byte read succeeds even on a null buffer, and memcpy must not be given a null
    // pointer.
    if (count) std::memcpy(out, r.data + r.pos, count);
    r.pos += count;
    return 0;
}

int SkipBytes(ByteReader& r, size_t count)
{
    if (!ReaderHas(r, count)) {
        r.failed = true;
        return -1;
    }
    r.pos += count;
    return 0;
}

int SeekTo(ByteReader& r, size_t pos)
{
    // Seeking does not revive a failed reader; a position equal to size is accepted.
    if (r.failed || pos > r.size) {
        r.failed = true;
        return -1;
    }
    r.pos = pos;
    return 0;
}

int ReadCString(ByteReader& r, std::string_view* out)
{
    if (!ReaderHas(r, 1)) {
        r.failed = true;
        return -1;
    }
    const void* nul = std::memchr(r.data + r.pos, 0, r.size - r.pos);
    if (!nul) {
        r.failed = true;
        return -1;
    }
    // The view points into the reader's buffer, so it is valid only as long as that buffer.
    size_t length = size_t(static_cast<const uint8_t*>(nul) - (r.data + r.pos));
    *out = std::string_view(reinterpret_cast<const char*>(r.data + r.pos), length);
    r.pos += length + 1;
    return 0;
}

int PeekU16(const uint8_t* data, size_t size, size_t offset, uint16_t* out)
{
    if (!data || offset > size || size - offset < 2) return -1;
    *out = LoadU16Le(data + offset);
    return 0;
}

int PeekU32(const uint8_t* data, size_t size, size_t offset, uint32_t* out)
{
    if (!data || offset > size || size - offset < 4) return -1;
    *out = LoadU32Le(data + offset);
    return 0;
}
