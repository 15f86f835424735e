// Layer-to-layer operations on the processor: blending one layer's image onto another's (plainly, with
// the destination's opacity applied to its alpha, or through a third layer), keeping the pixels where two
// layers differ or agree, trimming transparent edges, resizing a canvas, and the rectangle copies that
// these and the pixel filters use. Every pixel run goes through the span kernels.
#pragma once
#include <cstdint>

struct ObjectNode;
struct LayerRecord;

// The placement of a source of size (aw, ah) at (x, y) in a destination of size (bw, bh), clipped: the
// width and height of the part that lands inside (0 or less: nothing), its first destination column and
// row, and its first source column and row.
struct PasteClip {
    int64_t width = 0, height = 0;
    int64_t dstX = 0, dstY = 0;
    int64_t srcX = 0, srcY = 0;
};

// The bits of a clip code: which edges of the destination the placed source passes.
constexpr int32_t PASTE_CLIP_TOP = 1;     // y < 0
constexpr int32_t PASTE_CLIP_BOTTOM = 2;  // y + ah > bh
constexpr int32_t PASTE_CLIP_LEFT = 4;    // x < 0
constexpr int32_t PASTE_CLIP_RIGHT = 8;   // x + aw > bw

// The clip code of the source record placed at (x, y) in the destination record (sums in 64 bits).
int32_t PasteClipCode(const LayerRecord* dst, const LayerRecord* src, int64_t x, int64_t y);
// Fills the six clip values by the case of `code` (0 to 15; higher bits are ignored):
// width = min(x + aw, bw) - max(x, 0), height = min(y + ah, bh) - max(y, 0), destination start
// (max(x, 0), max(y, 0)), source start (max(-x, 0), max(-y, 0)), each case giving these values when the
// code is PasteClipCode's.
void ComputePasteClip(const LayerRecord* dst, const LayerRecord* src, int32_t code, int64_t x, int64_t y,
                      PasteClip* clip);

// The source over the destination at (x, y). A source opacity of 0 does nothing at all; otherwise the
// destination's hasAlpha is set and the rows are blended with SPAN_OVER at opacity 256, else with
// SPAN_OVER_OPACITY and the opacity clamped to 0..256. Nothing is drawn when either layer has no pixels.
// A NULL node or a node without a record does nothing. Positions past +-2^40 are taken as +-2^40, which
// places any image wholly outside as they do. 0.
int BlendLayerOnto(ObjectNode* src, ObjectNode* dst, int64_t x, int64_t y);
// As BlendLayerOnto, also at opacity 0, with the destination's alpha first scaled by its own opacity
// (clamped to 0..256): SPAN_FADE_OVER when the source opacity is 256, else SPAN_FADE_OVER_OPACITY. 0.
int BlendLayerOntoScaled(ObjectNode* src, ObjectNode* dst, int64_t x, int64_t y);
// Sets the destination's hasAlpha; where the source lands, each destination pixel becomes
// source + (((mask - source) * weight) >> 8) (SPAN_LERP3) with weight clamp(level, 0, 255) + 1, the mask
// pixel taken at the source's own position in the mask. Only the part of the clipped area that the mask
// covers is drawn, and nothing unless all three layers have pixels (a NULL mask node, or one without a
// record, has none). A NULL source or destination node, or one without a record, does nothing. 0.
int BlendThroughMask(ObjectNode* src, ObjectNode* mask, ObjectNode* dst, int64_t x, int64_t y, int64_t level);
// The comparisons: a NULL node, or one without a record, does nothing; no pixel is written unless both
// layers have pixels.
// Sets the destination's hasAlpha; where the source lands, a destination pixel equal to the source pixel
// (all 32 bits) becomes 0 and any other becomes the source pixel. 0.
int KeepDifferingPixels(ObjectNode* src, ObjectNode* dst, int64_t x, int64_t y);
// The same with the rule reversed: equal pixels take the source pixel, differing ones become 0. 0.
int KeepMatchingPixels(ObjectNode* src, ObjectNode* dst, int64_t x, int64_t y);

// The edge flags of TrimTransparentEdges.
constexpr int32_t TRIM_TOP = 8;
constexpr int32_t TRIM_BOTTOM = 4;
constexpr int32_t TRIM_LEFT = 2;
constexpr int32_t TRIM_RIGHT = 1;
// Cuts the flagged edges of the source's image to the bounding box of its pixels whose alpha byte is not
// 0 (an image without one keeps its whole rectangle); the result goes to the output node when toOutput
// is nonzero, else back into the source. The target is marked dirty before and, when it takes a new
// buffer, after; an output that already has the result's size (and pixels) keeps its buffer. Its hasAlpha
// becomes the source's. 0; a source without pixels, a NULL node or a target without a record: 0 and
// nothing done; -1 after error 104030 (fatal) when no buffer can be had, the target unchanged.
int TrimTransparentEdges(ObjectNode* src, ObjectNode* out, int32_t toOutput, int32_t edges);
// Gives the target (chosen as for trimming) a canvas of (left + width + right) x (top + height + bottom)
// filled with 0x00808080, the source pixel (sx, sy) at (sx + left, sy + top) and what falls outside cut;
// negative borders cut. hasAlpha becomes 1 when a border is positive, else the source's. A side of 0 or
// less or above 8192 shows the message box "リサイズ後のサイズが不正です。" with an empty caption and
// answers -1; a failed allocation reports 104030 (fatal) and answers -1; either way the target keeps its
// image. The target is marked dirty first and again after it takes the canvas. 0; a source without
// pixels, a NULL node or a target without a record: 0 and nothing done.
int ResizeCanvas(ObjectNode* src, ObjectNode* out, int32_t toOutput, int64_t left, int64_t right, int64_t top,
                 int64_t bottom);

// Copies columns left..right of the source rows top..bottom (inclusive; the rectangle lies inside the
// source of srcWidth x srcHeight) to the destination, one row per destination row of dstWidth pixels,
// from its first pixel on (SPAN_COPY). An empty rectangle copies nothing.
void CopyPixelRect(uint8_t* dst, const uint8_t* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t srcWidth, int32_t srcHeight, int32_t dstWidth);
// Copies the part of the source rectangle x0..x1, y0..y1 (inclusive, may reach outside the source of
// srcWidth x srcHeight) that lies inside the source: columns max(x0, 0)..min(x1, srcWidth - 1) of rows
// max(y0, 0)..min(y1, srcHeight - 1). The first copied pixel goes to destination column
// offsetX - min(x0, 0) and row offsetY - min(y0, 0), rows dstWidth pixels apart. Computed in 64 bits.
void CopyPixelRectClipped(uint8_t* dst, const uint8_t* src, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                          int32_t srcWidth, int32_t srcHeight, int64_t offsetX, int64_t offsetY, int32_t dstWidth);

// The GPU sprite paste of a pixel layer into a tile layer: the tile layer's size, position, mip selector
// and limits and the pixel layer's image go to UploadTextureTiles (graphics/gpu_tiles.h). 0, or -1 when
// the upload fails.
int PasteSpriteGpu(ObjectNode* pixelNode, ObjectNode* tileNode);
