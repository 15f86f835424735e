// Fuzzes the JPEG-set container: the input is the file image, read by the load over bytes, and when it
// loads, parts 0, 1 and the last are shown into a layer record of the target's own. libjpeg is not
// instrumented: what is checked is that the container's reader hands libjpeg only the bytes of a stream
// and that the decoders write only inside the layer.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/object_tree.h"
#include "graphics/image_decode.h"
#include "graphics/jpeg_set.h"
#include "graphics/layer.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzResetReports();
    if (LoadJpegSetImage(std::vector<uint8_t>(data, data + size), "fuzz.dat") == 0) {
        if (!g_jpegSetData) std::abort();
        LayerRecord record;
        ObjectNode node;
        node.payload = &record;
        for (int32_t index : {0, 1, g_jpegSetCount > 0 ? g_jpegSetCount - 1 : 0}) {
            ShowJpegSetPart(&node, index);
            if (record.width < 0 || record.height < 0 || record.width > MAX_IMAGE_SIDE || record.height > MAX_IMAGE_SIDE)
                std::abort();
            if (record.pixels && record.width > 0 && record.height > 0) {
                const size_t last = (size_t(record.width) * size_t(record.height) - 1) * 4;
                volatile uint8_t sink = uint8_t(record.pixels[0] ^ record.pixels[last + 3]);
                (void)sink;
            }
        }
    }
    ReleaseJpegSet();
    return 0;
}
