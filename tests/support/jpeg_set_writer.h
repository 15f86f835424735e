// Writer of JPEG-set containers, the mirror of graphics/jpeg_set.cpp from the byte layout alone: the
// 32-byte header, the three tables, the streams scrambled with the mask of graphics/jpeg_set_format.h,
// stored in any order with gaps between them; raw overrides of the count, offsets and sizes, and a cut.
// A reference decode of a JPEG stream with a fresh libjpeg decompressor of its own, for the expected
// pixels.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/image_writers.h"

struct JpegSetPartSpec {
    Bytes colour, alpha;  // plain JPEG streams; the alpha one is stored right behind the colour one
    uint32_t gapBefore = 0;  // filler bytes stored before this part's streams
    // Hostile forms: a table entry written in place of its true value.
    std::optional<uint32_t> offset;
    std::optional<int32_t> colourSize, alphaSize;
};

struct JpegSetSpec {
    std::vector<JpegSetPartSpec> parts;
    int32_t alphaFlag = 0;
    int32_t values[3] = {};
    std::vector<size_t> storeOrder;   // part indices in storing order; empty: 0, 1, 2, ...
    std::optional<int32_t> count;     // written as n; the tables still hold parts.size() entries
    std::optional<size_t> cutAt;      // the file ends after this many bytes
};

struct JpegSetFile {
    Bytes bytes;
    std::vector<uint32_t> offsets;  // where each part's colour stream landed
};

JpegSetFile BuildJpegSet(const JpegSetSpec& spec);

// A stream decoded by libjpeg alone with its default output (RGB for colour, grey for grey, CMYK for
// four components); empty when libjpeg refuses it.
struct JpegReference {
    uint32_t width = 0, height = 0;
    int components = 0;
    Bytes samples;  // width × height × components, rows top-down
};
JpegReference DecodeJpegReference(const Bytes& stream);
