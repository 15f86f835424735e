/*
 * Lays out a container in two passes: the streams go in first, in the asked order, and their
 * landing places then fill the tables reserved as zeros. The true offsets are returned beside the
 * bytes even when the tables hold overrides. The second half decodes a plain stream with libjpeg,
 * turning its fatal errors into an empty result by a longjmp.
 */
#include "tests/support/jpeg_set_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "graphics/jpeg_set_format.h"

namespace {

void PutU32(Bytes& out, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; k++) out[at + size_t(k)] = uint8_t(v >> (8 * k));
}

Bytes Scrambled(Bytes stream)
{
    // The mask is applied to each stream on its own, from that stream's first byte.
    ApplyJpegSetMask(stream.data(), stream.size());
    return stream;
}

}  // namespace

JpegSetFile BuildJpegSet(const JpegSetSpec& spec)
{
    const size_t n = spec.parts.size();
    JpegSetFile file;
    file.bytes.assign(JPEG_SET_HEADER_BYTES + JPEG_SET_TABLE_ENTRY_BYTES * n, 0);
    std::memcpy(file.bytes.data(), "JPEGSET1", 8);
    PutU32(file.bytes, JPEG_SET_COUNT_OFFSET, uint32_t(spec.count.value_or(int32_t(n))));
    PutU32(file.bytes, JPEG_SET_FLAG_OFFSET, uint32_t(spec.alphaFlag));
    for (int k = 0; k < 3; k++) PutU32(file.bytes, JPEG_SET_VALUES_OFFSET + 4 * size_t(k), uint32_t(spec.values[k]));
    file.offsets.assign(n, 0);
    std::vector<size_t> order = spec.storeOrder;
    if (order.empty())
        for (size_t i = 0; i < n; i++) order.push_back(i);
    for (size_t i : order) {
        const JpegSetPartSpec& part = spec.parts[i];
        file.bytes.insert(file.bytes.end(), part.gapBefore, 0xA5);
        // Offsets are kept by part number, not by storing order; a part that storeOrder leaves out
        // keeps 0.
        file.offsets[i] = uint32_t(file.bytes.size());
        for (const Bytes* stream : {&part.colour, &part.alpha}) {
            const Bytes stored = Scrambled(*stream);
            file.bytes.insert(file.bytes.end(), stored.begin(), stored.end());
        }
    }
    for (size_t i = 0; i < n; i++) {
        const JpegSetPartSpec& part = spec.parts[i];
        // The tables are three columns of n entries: with n = 2, offsets stand at 0 and 4 past the
        // header, colour sizes at 8 and 12, alpha sizes at 16 and 20.
        PutU32(file.bytes, JPEG_SET_HEADER_BYTES + 4 * i, part.offset.value_or(file.offsets[i]));
        PutU32(file.bytes, JPEG_SET_HEADER_BYTES + 4 * (n + i),
               uint32_t(part.colourSize.value_or(int32_t(part.colour.size()))));
        PutU32(file.bytes, JPEG_SET_HEADER_BYTES + 4 * (2 * n + i),
               uint32_t(part.alphaSize.value_or(int32_t(part.alpha.size()))));
    }
    if (spec.cutAt && *spec.cutAt < file.bytes.size()) file.bytes.resize(*spec.cutAt);
    return file;
}

namespace {

struct ReferenceError {
    // Must stay the first member: ReferenceErrorExit casts libjpeg's pointer to it back to the
    // whole struct.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

[[noreturn]] void ReferenceErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ReferenceError*>(cinfo->err)->jump, 1);
}

// The decode proper; only plain structs live in this frame. False when libjpeg refused the stream.
bool RunReference(jpeg_decompress_struct* cinfo, ReferenceError* error, const Bytes& stream, JpegReference* out,
                  uint8_t** samples)
{
    cinfo->err = jpeg_std_error(&error->pub);
    // libjpeg's default handler would exit the process.
    error->pub.error_exit = ReferenceErrorExit;
    // Set before the first call that can fail, so an error in a later one comes back here.
    if (setjmp(error->jump)) return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, stream.data(), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(cinfo, TRUE);
    jpeg_start_decompress(cinfo);
    out->width = cinfo->output_width;
    out->height = cinfo->output_height;
    out->components = cinfo->output_components;
    const size_t stride = size_t(out->width) * size_t(out->components);
    *samples = static_cast<uint8_t*>(std::calloc(stride * out->height + 1, 1));
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = *samples + stride * cinfo->output_scanline;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

JpegReference DecodeJpegReference(const Bytes& stream)
{
    JpegReference out;
    jpeg_decompress_struct cinfo{};
    ReferenceError error{};
    uint8_t* samples = nullptr;
    const bool ok = !stream.empty() && RunReference(&cinfo, &error, stream, &out, &samples);
    // cinfo starts zeroed, so this call finds nothing to release when the stream was empty and no
    // decompressor was created.
    jpeg_destroy_decompress(&cinfo);
    if (ok) out.samples.assign(samples, samples + size_t(out.width) * out.height * size_t(out.components));
    else out = JpegReference{};
    // The buffer's address lives in this frame, so it can be freed here even after a longjmp out
    // of a half-finished decode.
    std::free(samples);
    return out;
}
