#include "installer/surface.h"

#include <algorithm>
#include <cstring>

#include "platform/display.h"
#include "platform/events.h"
#include "platform/present.h"

namespace {

constexpr int MAX_SIDE = 8192;

// The desktop's bytes per pixel: 2 at 16 bits, else 3.
int DesktopBytesPerPixel(int* raw)
{
    int w = 0, h = 0, bpp = 32;
    if (DisplayGetDesktop(&w, &h, &bpp) != 0) bpp = 32;
    if (raw) *raw = std::min(bpp / 8, 3);
    return bpp / 8 == 2 ? 2 : 3;
}

void StorePixel(uint8_t* p, int bytesPerPixel, uint32_t colour)
{
    if (bytesPerPixel == 2) {
        uint16_t word = NarrowColour(colour);
        p[0] = uint8_t(word);
        p[1] = uint8_t(word >> 8);
    } else {
        p[0] = uint8_t(colour >> 16);
        p[1] = uint8_t(colour >> 8);
        p[2] = uint8_t(colour);
    }
}

}  // namespace

int Surface::CreateSurface(int ownerWindow, int w, int h)
{
    window = ownerWindow;
    bits.clear();
    width = height = 0;
    bytesPerPixel = DesktopBytesPerPixel(nullptr);
    textColour = 0xFFFFFF;
    font = SurfaceFont{};
    std::strcpy(font.faceName, "ＭＳ ゴシック");
    if (w < 1 || h < 1 || w > MAX_SIDE || h > MAX_SIDE) return 0;
    width = w;
    height = h;
    bits.assign(size_t(w) * size_t(h) * size_t(bytesPerPixel), 0);
    return 1;
}

void Surface::DestroySurface()
{
    bits.clear();
    bits.shrink_to_fit();
    width = height = 0;
}

uint16_t Surface::PixelWord(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* p = bits.data() + (size_t(y) * size_t(width) + size_t(x)) * size_t(bytesPerPixel);
    return bytesPerPixel == 2 ? uint16_t(p[0] | p[1] << 8) : NarrowBgr(p);
}

int Surface::AdaptSurfaceDepth()
{
    int d = 0;
    DesktopBytesPerPixel(&d);
    if (d == bytesPerPixel || (d != 2 && d != 3)) return 0;
    size_t count = size_t(width) * size_t(height);
    std::vector<uint8_t> converted(count * size_t(d));
    for (size_t i = 0; i < count; i++) {
        const uint8_t* p = bits.data() + i * size_t(bytesPerPixel);
        uint8_t* q = converted.data() + i * size_t(d);
        if (d == 2) {
            uint16_t word = NarrowBgr(p);
            q[0] = uint8_t(word);
            q[1] = uint8_t(word >> 8);
        } else {
            uint16_t word = uint16_t(p[0] | p[1] << 8);
            q[0] = g_widen5To8[word & 31];
            q[1] = g_widen5To8[word >> 5 & 31];
            q[2] = g_widen5To8[word >> 10 & 31];
        }
    }
    bits.swap(converted);
    bytesPerPixel = d;
    FlushSurfaceInput();
    return 1;
}

void Surface::FlushSurfaceInput() { EventsDropInput(window); }

void Surface::PresentSurface() { PresentSurfaceRect(0, 0, width, height); }

void Surface::PresentSurfaceRect(int x, int y, int w, int h)
{
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + w, width), bottom = std::min<int64_t>(int64_t(y) + h, height);
    if (right <= left || bottom <= top) return;
    int cw = int(right - left), ch = int(bottom - top);
    std::vector<uint8_t> rows(size_t(cw) * size_t(ch) * 4);
    for (int r = 0; r < ch; r++) {
        uint8_t* out = rows.data() + size_t(r) * size_t(cw) * 4;
        for (int c = 0; c < cw; c++) {
            const uint8_t* p =
                bits.data() + (size_t(top + r) * size_t(width) + size_t(left + c)) * size_t(bytesPerPixel);
            if (bytesPerPixel == 2) {
                uint16_t word = uint16_t(p[0] | p[1] << 8);
                out[0] = g_widen5To8[word & 31];
                out[1] = g_widen5To8[word >> 5 & 31];
                out[2] = g_widen5To8[word >> 10 & 31];
            } else {
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
            }
            out[3] = 0;
            out += 4;
        }
    }
    BlitSource source{rows.data(), cw, ch, cw * 4};
    WindowBlit(window, source, 0, 0, cw, ch, int(left), int(top), cw, ch, PRESENT_NEAREST);
    WindowPresent(window);
}

void Surface::PaintSurface()
{
    AdaptSurfaceDepth();
    PresentSurface();
}

void Surface::FillSurfaceRect(int x, int y, int w, int h, uint32_t colour)
{
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + w, width), bottom = std::min<int64_t>(int64_t(y) + h, height);
    for (int64_t row = top; row < bottom; row++)
        for (int64_t column = left; column < right; column++)
            StorePixel(bits.data() + (size_t(row) * size_t(width) + size_t(column)) * size_t(bytesPerPixel),
                       bytesPerPixel, colour);
}

void Surface::DrawRectOutline(int left, int top, int right, int bottom, uint32_t colour, int margin)
{
    int64_t l = int64_t(left) - margin, t = int64_t(top) - margin;
    int64_t r = int64_t(right) + margin, b = int64_t(bottom) + margin;
    if (r < l || b < t) return;
    auto span = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        x0 = std::max<int64_t>(x0, 0);
        y0 = std::max<int64_t>(y0, 0);
        x1 = std::min<int64_t>(x1, int64_t(width) - 1);
        y1 = std::min<int64_t>(y1, int64_t(height) - 1);
        if (x1 < x0 || y1 < y0) return;
        FillSurfaceRect(int(x0), int(y0), int(x1 - x0 + 1), int(y1 - y0 + 1), colour);
    };
    span(l, t, r, t);
    span(l, b, r, b);
    span(l, t, l, b);
    span(r, t, r, b);
}

void Surface::DrawFrame(int x, int y, int w, int h, uint32_t colour, int margin)
{
    DrawRectOutline(x, y, int(int64_t(x) + w), int(int64_t(y) + h), colour, margin);
}

void Surface::DrawCursorFrame(int x, int y, int w, int h, uint32_t colour) { DrawFrame(x, y, w, h, colour, 0); }

void Surface::SetSurfaceTextColor(uint32_t colour) { textColour = colour; }

void Surface::SetSurfaceFontSize(int w, int h)
{
    font.width = w;
    font.height = h;
}

void Surface::SetSurfaceItalic(int flag) { font.italic = flag; }

void TextStyleRecord::InitTextDefaults()
{
    size = 20;
    for (int32_t& flag : flags) flag = 0;
    flags[0] = 1;
}
