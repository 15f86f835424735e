// Layer payloads of save data: the layer block size i32 (1520), the pixel byte count P i32 (width x 4 x
// height), the 1520-byte layer block (width at 104, height at 108, zeros elsewhere), then the pixels
// without the buffer's spare row.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/le_load.h"
#include "core/errors.h"
#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "graphics/save_data.h"
#include "resource/error_codes.h"
#include "resource/save_slots.h"

static_assert(SAVE_MAX_LAYER_PAYLOAD == SAVE_LAYER_PIXELS_AT + 4ull * MAX_IMAGE_SIDE * MAX_IMAGE_SIDE,
              "a layer payload holds the pixels of the largest image");

namespace {

// The most pixel bytes a layer slot holds: larger images are refused when built, as a read refuses them.
constexpr int64_t MAX_PIXEL_BYTES = int64_t(SAVE_MAX_LAYER_PAYLOAD - SAVE_LAYER_PIXELS_AT);

void StoreI32(uint8_t* at, int32_t v)
{
    for (int i = 0; i < 4; i++) at[i] = uint8_t(uint32_t(v) >> (8 * i));
}

int Refuse(int32_t code)
{
    ReportErrorAtLine(code, 1);
    return -1;
}

// The saved image's size: true when the payload holds a layer block and exactly its pixels.
bool SavedLayerSize(const uint8_t* p, uint32_t size, int32_t* width, int32_t* height)
{
    if (size < SAVE_LAYER_PIXELS_AT || LoadI32Le(p) != SAVE_LAYER_BLOCK_BYTES) return false;
    const int32_t pixelBytes = LoadI32Le(p + 4);
    *width = LoadI32Le(p + 8 + SAVE_LAYER_WIDTH_AT);
    *height = LoadI32Le(p + 8 + SAVE_LAYER_HEIGHT_AT);
    if (*width < 0 || *height < 0 || int64_t(*width) * 4 * int64_t(*height) != int64_t(pixelBytes)) return false;
    return uint64_t(SAVE_LAYER_PIXELS_AT) + uint64_t(pixelBytes) <= size;
}

}  // namespace

int BuildLayerSaveSlot(const SaveTarget& t, int32_t slot)
{
    const LayerRecord* layer = static_cast<const LayerRecord*>(t.layer->payload);
    const int64_t pixelBytes = int64_t(layer->width) * 4 * int64_t(layer->height);
    if (layer->width < 0 || layer->height < 0 || pixelBytes > MAX_PIXEL_BYTES)
        return FinishSaveSlotBuild(SAVE_BUILD_TOO_LARGE);
    uint8_t head[SAVE_LAYER_PIXELS_AT] = {};
    StoreI32(head, SAVE_LAYER_BLOCK_BYTES);
    StoreI32(head + 4, int32_t(pixelBytes));
    StoreI32(head + 8 + SAVE_LAYER_WIDTH_AT, layer->width);
    StoreI32(head + 8 + SAVE_LAYER_HEIGHT_AT, layer->height);
    // A layer without an image buffer saves transparent black.
    std::vector<uint8_t> blank;
    const uint8_t* pixels = layer->pixels.get();
    if (!pixels) {
        blank.assign(size_t(pixelBytes), 0);
        pixels = blank.data();
    }
    const SavePayloadPart parts[] = {{head, sizeof head}, {pixels, size_t(pixelBytes)}};
    return FinishSaveSlotBuild(SerializeSaveSlot(slot, SAVE_KIND_LAYER, parts, 2, EstimateSaveSlotSize(t)));
}

int LoadLayerSaveSlot(SaveTarget& t, uint8_t kind, const uint8_t* p, uint32_t size, const std::string& fileName)
{
    if (kind == SAVE_KIND_VARIABLE) return Refuse(ERR_SAVE_VAR_INTO_LAYER);
    int32_t width = 0, height = 0;
    if (!SavedLayerSize(p, size, &width, &height)) return Refuse(ERR_SAVE_LAYER_BLOCK);
    const int64_t bytes = PixelBufferBytes(width, height);
    PixelBuffer pixels(bytes > 0 && uint64_t(bytes) <= SIZE_MAX ? static_cast<uint8_t*>(std::calloc(size_t(bytes), 1))
                                                               : nullptr);
    if (!pixels) {
        ReportErrorF(ERR_NO_MEMORY_TO_LOAD, 1, fileName.c_str());
        return -1;
    }
    std::memcpy(pixels.get(), p + SAVE_LAYER_PIXELS_AT, size_t(int64_t(width) * 4 * height));
    // The new leaf and its record are made before the old node goes, under a copy of its name.
    ObjectNode* old = t.layer;
    ObjectNode* node = AllocTreeNode(old->name, size_t(old->nameLength), 0);
    if (!node) return -1;
    LayerRecord* record = CreateLayerRecord(node);
    if (!record) {
        FreeTreeNode(node);
        return -1;
    }
    record->width = width;
    record->height = height;
    record->pixels = std::move(pixels);
    MarkLayerDirty(old);
    FreeLayerNode(old);
    t.layer = nullptr;
    ObjectNode* parent = FindParentNodeByPath(t.layerPath, g_treeRoots[TREE_LAYERS]);
    if (!parent) {
        FreeLayerNode(node);
        return -1;
    }
    InsertChildSorted(parent, node, 1);
    // The new layer's area is drawn too, where it reaches past the old one's.
    MarkLayerDirty(node);
    t.layer = node;
    ResetFrameClock();
    return 0;
}
