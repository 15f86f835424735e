// Fuzzes one image decoder (FUZZ_IMAGE_KIND: 1 BMP, 2 PNG, 3 JPEG, 4 GIF) through its decode entry point:
// the input is the file, located on disk as the loader locates a loose file.
#include <cstdint>
#include <cstdlib>

#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "resource/loader.h"
#include "tests/fuzz/fuzz_support.h"

#if FUZZ_IMAGE_KIND == 1
static const char NAME[] = "image.bmp";
#define DECODE DecodeBmpIntoLayer
#elif FUZZ_IMAGE_KIND == 2
static const char NAME[] = "image.png";
#define DECODE DecodePngIntoLayer
#elif FUZZ_IMAGE_KIND == 3
static const char NAME[] = "image.jpg";
#define DECODE DecodeJpegIntoLayer
#elif FUZZ_IMAGE_KIND == 4
static const char NAME[] = "image.gif";
#define DECODE DecodeGifIntoLayer
#else
#error "FUZZ_IMAGE_KIND must be 1..4"
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzResetReports();
    FuzzWrite(NAME, data, size);
    FileRecord file;
    if (FindLooseFile(&file, NAME, 1) != 1) std::abort();
    LayerRecord layer;
    if (DECODE(&file, &layer, NAME) == 0) {
        if (layer.width < 0 || layer.height < 0 || layer.width > MAX_IMAGE_SIDE || layer.height > MAX_IMAGE_SIDE)
            std::abort();
        if (layer.width > 0 && layer.height > 0) {
            if (!layer.pixels) std::abort();
            // Every pixel is there to be read.
            const uint8_t* p = layer.pixels.get();
            const size_t last = (size_t(layer.width) * size_t(layer.height) - 1) * 4;
            volatile uint8_t sink = uint8_t(p[0] ^ p[last + 3]);
            (void)sink;
        }
    }
    FreeGifFrames(&layer);
    return 0;
}
