// Rectangle copies between pixel buffers, which the layer-to-layer operations and the pixel filters use;
// every row goes through the span kernels.
#pragma once
#include <cstdint>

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
