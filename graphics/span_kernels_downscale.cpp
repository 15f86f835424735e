// The 2 x 2 box reduction of slot 19: output pixel i from source pixels 2i and 2i + 1 of the row at src and
// of the row srcStride pixels below it, byte by byte. Level 1 floors the mean of the four bytes; level 2
// rounds the means of the left and the right column up, then rounds their mean up, so it can come out one
// above level 1.
#include "graphics/span_kernels_routines.h"

namespace {

template <class Mean>
void Downscale(uint8_t* dst, const uint8_t* src, size_t srcStride, size_t count, Mean mean)
{
    const uint8_t* lower = src + 4 * srcStride;
    for (size_t i = 0; i < count; ++i) {
        for (size_t k = 0; k < 4; ++k) {
            size_t left = 8 * i + k, right = left + 4;
            dst[4 * i + k] = uint8_t(mean(src[left], src[right], lower[left], lower[right]));
        }
    }
}

}  // namespace

void Downscale2x2SpanMmx(uint8_t* dst, const uint8_t* src, size_t srcStride, size_t count)
{
    Downscale(dst, src, srcStride, count, [](int32_t ul, int32_t ur, int32_t ll, int32_t lr) {
        return (ul + ur + ll + lr) >> 2;
    });
}

void Downscale2x2SpanSse(uint8_t* dst, const uint8_t* src, size_t srcStride, size_t count)
{
    Downscale(dst, src, srcStride, count, [](int32_t ul, int32_t ur, int32_t ll, int32_t lr) {
        int32_t left = (ul + ll + 1) >> 1, right = (ur + lr + 1) >> 1;
        return (left + right + 1) >> 1;
    });
}
