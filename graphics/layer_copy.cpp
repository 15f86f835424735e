// Rectangle copies between pixel buffers, row by row through SPAN_COPY: a rectangle that lies inside its
// source, and one that may reach outside it, of which only the inside part is copied.
#include <cstddef>

#include "graphics/layer_ops.h"
#include "graphics/span_kernels.h"

void CopyPixelRect(uint8_t* dst, const uint8_t* src, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t srcWidth, int32_t srcHeight, int32_t dstWidth)
{
    (void)srcHeight;  // the rectangle lies inside the source
    if (right < left || bottom < top) return;
    const size_t rowBytes = (size_t(int64_t(right) - left) + 1) * 4;
    const size_t srcStride = size_t(srcWidth) * 4, dstStride = size_t(dstWidth) * 4;
    const uint8_t* from = src + size_t(top) * srcStride + size_t(left) * 4;
    for (int64_t y = top; y <= bottom; ++y, from += srcStride, dst += dstStride)
        SpanKernel<SPAN_COPY>()(dst, from, rowBytes);
}

void CopyPixelRectClipped(uint8_t* dst, const uint8_t* src, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                          int32_t srcWidth, int32_t srcHeight, int64_t offsetX, int64_t offsetY, int32_t dstWidth)
{
    const int64_t left = x0 > 0 ? x0 : 0, top = y0 > 0 ? y0 : 0;
    const int64_t right = x1 < int64_t(srcWidth) - 1 ? x1 : int64_t(srcWidth) - 1;
    const int64_t bottom = y1 < int64_t(srcHeight) - 1 ? y1 : int64_t(srcHeight) - 1;
    if (right < left || bottom < top) return;
    const int64_t toX = offsetX - (x0 < 0 ? x0 : 0), toY = offsetY - (y0 < 0 ? y0 : 0);
    const size_t rowBytes = size_t(right - left + 1) * 4;
    const size_t srcStride = size_t(srcWidth) * 4, dstStride = size_t(dstWidth) * 4;
    const uint8_t* from = src + size_t(top) * srcStride + size_t(left) * 4;
    uint8_t* to = dst + size_t(toY) * dstStride + size_t(toX) * 4;
    for (int64_t y = top; y <= bottom; ++y, from += srcStride, to += dstStride)
        SpanKernel<SPAN_COPY>()(to, from, rowBytes);
}
