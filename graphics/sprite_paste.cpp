// The GPU sprite paste: the tile layer's size, position, mip selector and limits and the pixel layer's
// image go to the tile upload.
#include "graphics/gpu_tiles.h"
#include "graphics/layer_ops.h"
#include "core/object_tree.h"

int PasteSpriteGpu(ObjectNode* pixelNode, ObjectNode* tileNode)
{
    auto* pixels = pixelNode ? static_cast<LayerRecord*>(pixelNode->payload) : nullptr;
    auto* tiles = tileNode ? static_cast<LayerRecord*>(tileNode->payload) : nullptr;
    if (!pixels || !tiles) return 0;
    g_pasteParams = PasteParams{tiles->width,      tiles->height,     float(tiles->spriteX), float(tiles->spriteY),
                                tiles->mipSelector, tiles->tileLimitX, tiles->tileLimitY,    pixels, tiles};
    return UploadTextureTiles() == 0 ? 0 : -1;
}
