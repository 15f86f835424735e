// The image operations on whole layers: scaling a region of a layer's image by one of the scalers, and
// rotating an image about its centre. The target is the output layer (layer mode 1 or 2) or the source
// itself (layer mode 0).
#pragma once
#include <cstdint>

#include "core/object_tree.h"

struct LayerRecord;

// Scaler modes of ScaleLayerRegion.
constexpr int32_t SCALE_NEAREST = 10;
constexpr int32_t SCALE_BILINEAR = 21;
constexpr int32_t SCALE_BICUBIC = 31;
constexpr int32_t SCALE_SUPERSAMPLE_2X2 = 41;
constexpr int32_t SCALE_AREA_4X4 = 42;
constexpr int32_t SCALE_AREA_2X2 = 43;
constexpr int32_t SCALE_BOX = 44;
constexpr int32_t SCALE_LANCZOS2 = 51;
// Rotation types of RotateLayer: what becomes of the target's pixels that no source pixel covers.
constexpr int32_t ROTATE_CLEAR = 11;    // set to 0x00000000
constexpr int32_t ROTATE_OVERLAY = 12;  // kept (cleared at quarter turns)

// The layer record a node carries, or NULL.
inline LayerRecord* LayerRecordOf(const ObjectNode* node)
{
    return node ? static_cast<LayerRecord*>(node->payload) : nullptr;
}

// Scales the source rectangle (x1c, y1c)-(x2c, y2c) in 1/100 pixel to (w100 / 100) x (h100 / 100) pixels
// with the scaler of `mode` (any other mode writes nothing). The result goes into the output's image
// when the layer mode is not 0 and the output already has the target size, or its keepBuffer is 1 and the
// target is smaller in both directions; else into a new image starting transparent black, which replaces
// the target's and gives it the source's alpha flag. The target is marked dirty, and again when its size
// changes. A target whose buffer is the source's reads a copy of the source. 0; also with nothing done for
// a source without pixels, a NULL or record-less node, or a target side below 1. -1 after 104030 (fatal,
// no location) when no image can be had, the target unchanged.
int ScaleLayerRegion(ObjectNode* source, ObjectNode* output, int32_t x1c, int32_t y1c, int32_t x2c, int32_t y2c,
                     int32_t w100, int32_t h100, int32_t layerMode, int32_t mode);

// Turns the source's image (W x H) by `angle` degrees about its centre into a W x H result (counter-
// clockwise on screen for a positive angle; a negative one turns as angle + 360). The result goes into
// the output's image when the layer mode is not 0 and the output is W x H already, else into a new image
// starting transparent black that replaces the output's (or, in layer mode 0, the source's). The target
// is marked dirty; its alpha flag becomes 1 when angle mod 180 (with the angle's sign) is not 0, else the
// source's. A target whose buffer is the source's reads a copy of it. The region is not used. 0; also with
// nothing done for a source without pixels or a NULL or record-less node; -1 after 104030, the target
// unchanged.
int RotateLayer(ObjectNode* source, ObjectNode* output, int32_t left, int32_t top, int32_t right, int32_t bottom,
                int32_t angle, int32_t layerMode, int32_t type);

// The rotation kernels over W x H images. r = angle mod 360 (negative r + 360): 0 copies, 180 mirrors
// both axes; any other r writes, per target row, the one run of columns x < W - 1 whose source pixel
// (X >> 16, Y >> 16) lies inside, X = (cx << 16) + c (x - cx) - s (y - cy), Y = (cy << 16) + s (x - cx)
// + c (y - cy), with cx = W / 2, cy = H / 2, c = trunc(65536 cos r), s = trunc(65536 sin r). Outside the
// run the clear kernel writes 0; the overlay kernel keeps the target's pixels except at 90 and 270.
void RotateNearestClear(uint8_t* target, const uint8_t* source, int32_t width, int32_t height, int32_t angle);
void RotateNearestOverlay(uint8_t* target, const uint8_t* source, int32_t width, int32_t height, int32_t angle);
