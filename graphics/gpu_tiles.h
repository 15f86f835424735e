// GPU tiles of a layer: its image as a grid of device textures (at most 31 a side, 256 in all), built by
// the GPU sprite paste, drawn with blend states chosen by the layer's blend mode, released with the
// layer; and the capture of the last presented screen into a layer.
#pragma once
#include <cstdint>

#include "graphics/layer.h"

// What the sprite paste hands to the upload: the tile layer's size, position and limits, and the two
// records. Cleared after each upload.
struct PasteParams {
    int32_t width = 0, height = 0;
    float spriteX = 0, spriteY = 0;
    uint8_t mipSelector = 0;
    int32_t tileLimitX = 0, tileLimitY = 0;
    const LayerRecord* pixels = nullptr;  // whose image is uploaded
    LayerRecord* tiles = nullptr;         // that receives the tiles
};
extern PasteParams g_pasteParams;

// Tile sides, largest first.
constexpr int TILE_SIDE_COUNT = 10;
extern const int32_t g_tileSides[TILE_SIDE_COUNT];
// Tiles a side at most, plus one.
constexpr int TILE_AXIS_LIMIT = 32;

// Builds the tile record's tiles from the block: 0, or -1 after a message. Without a device the old
// tiles are released and nothing is built (0).
int UploadTextureTiles();
// Releases and clears every tile texture of the record. 0.
int ReleaseTileTextures(LayerRecord* record);
// Draws the record's tiles with the states of the blend mode (draw flag 0: opacity 0). 0, or -1 when a
// texture, render-state or draw call fails; 0 without a device or tiles. Inside a scene.
int DrawTiledTextureObject(const LayerRecord* record, int drawFlag, int mode);
// The read-back surface's top-left w x h into the pixels (stride w x 4), alpha 255; nothing without it.
void ReadBackRenderTarget(uint8_t* pixels, int32_t width, int32_t height);
