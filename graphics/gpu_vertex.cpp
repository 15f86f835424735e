// The screen vertex, its layout, and the quad that shows the screen texture fitted to the display.
#include "core/config.h"
#include "graphics/gpu_screen.h"

// Places the screen texture on the display as four pre-transformed vertices. ComputeScreenQuad
// works out the rectangle the whole texture covers, BuildScreenQuad turns it into corners, and
// FillVertex writes each corner with the texture coordinates that g_gpuQualityLevel asks for. The
// element table has to match ScreenVertex byte for byte: position 16, colour 4, then eight pairs
// of 8, 84 bytes in all. g_screenTextureSize and the quality level must be set before vertices are
// filled.
const GpuVertexElement g_screenVertexElements[SCREEN_VERTEX_ELEMENT_COUNT] = {
    {0, 0, GPU_DECL_FLOAT4, 0, GPU_USAGE_POSITIONT, 0},
    {0, 16, GPU_DECL_COLOR, 0, GPU_USAGE_COLOR, 0},
    {0, 20, GPU_DECL_FLOAT2, 0, GPU_USAGE_TEXCOORD, 0},
    {0, 28, GPU_DECL_FLOAT2, 0, GPU_USAGE_TEXCOORD, 1},
    {0, 36, GPU_DECL_FLOAT2, 0, GPU_USAGE_TEXCOORD, 2},
    {0, 44, GPU_DECL_FLOAT2, 0, GPU_USAGE_TEXCOORD, 3},
    {0, 52, GPU_DECL_FLOAT2, 0, GPU_USAGE_TEXCOORD, 4},
    {0, 60, GPU_DECL_FLOAT2, 0, GPU_USAGE_TEXCOORD, 5},
    {0, 68, GPU_DECL_FLOAT2, 0, GPU_USAGE_TEXCOORD, 6},
    {0, 76, GPU_DECL_FLOAT2, 0, GPU_USAGE_TEXCOORD, 7},
    {0xFF, 0, GPU_DECL_UNUSED, 0, 0, 0},
};

void FillVertex(ScreenVertex* vertex, double x, double y, double z, double u, double v, uint32_t colour)
{
    vertex->x = float(x);
    vertex->y = float(y);
    vertex->z = float(z);
    vertex->rhw = 1.0f;
    vertex->colour = colour;
    double dx = 1.0 / g_screenTextureSize[0];
    double dy = 1.0 / g_screenTextureSize[1];
    auto set = [vertex](int i, double cu, double cv) {
        vertex->uv[i][0] = float(cu);
        vertex->uv[i][1] = float(cv);
    };
    // Levels other than 2 and 3 leave uv unwritten. Level 2 stores the 2 x 2 texels that start at
    // (u, v).
    if (g_gpuQualityLevel == 3) {
        // Columns u - 1 and u texels, rows v - 1 to v + 2: the effect adds two texels for the other columns.
        for (int row = 0; row < 4; row++) {
            set(row, u - dx, v + (row - 1) * dy);
            set(4 + row, u, v + (row - 1) * dy);
        }
    } else if (g_gpuQualityLevel == 2) {
        set(0, u, v);
        set(1, u + dx, v);
        set(2, u, v + dy);
        set(3, u + dx, v + dy);
    }
}

// Sizes are those of the whole texture, scaled so that its game part fits. With game 800 x 600,
// texture 1024 x 1024 and display 1920 x 1080, kind 1 fills the width and gives {0, -180, 2457.6,
// 2457.6}; kind 2 fills the height and gives {240, 0, 1843.2, 1843.2}.
ScreenQuad ComputeScreenQuad(bool scaledOutput, int32_t fitKind, const int32_t display[2], const int32_t scaled[2],
                             const int32_t game[2], const int32_t texture[2])
{
    // Products in integers, divided in floating point; a game side of 0 shows nothing.
    int64_t gw = game[0], gh = game[1], tw = texture[0], th = texture[1], dw = display[0], dh = display[1];
    if (gw <= 0 || gh <= 0) return {0, 0, 0, 0};
    if (!scaledOutput) return {0, 0, double(scaled[0] * tw) / gw, double(scaled[1] * th) / gh};
    switch (fitKind) {
    case 0: return {(dw - gw) * 0.5, (dh - gh) * 0.5, double(tw), double(th)};
    case 1: return {0, (dh - gh * dw / gw) * 0.5, double(tw * dw) / gw, double(th * dw) / gw};
    case 2: return {(dw - gw * dh / gh) * 0.5, 0, double(tw * dh) / gh, double(th * dh) / gh};
    case 3: return {0, 0, double(tw * dw) / gw, double(th * dh) / gh};
    default: return {0, 0, 0, 0};
    }
}

// Corners run bottom left, bottom right, top left, top right, the order of a triangle strip, with
// y growing downwards.
void BuildScreenQuad(ScreenVertex vertices[4], const ScreenQuad& q)
{
    // The whole texture, a hair inside its edges.
    constexpr float LOW = -0.00001f, HIGH = 0.99999f;
    constexpr uint32_t WHITE = 0xFFFFFFFF;
    FillVertex(&vertices[0], q.x0, q.y0 + q.qh, 0, LOW, HIGH, WHITE);
    FillVertex(&vertices[1], q.x0 + q.qw, q.y0 + q.qh, 0, HIGH, HIGH, WHITE);
    FillVertex(&vertices[2], q.x0, q.y0, 0, LOW, LOW, WHITE);
    FillVertex(&vertices[3], q.x0 + q.qw, q.y0, 0, HIGH, LOW, WHITE);
}

void SwitchToProcessorDrawing()
{
    g_gpuQualityLevel = 0;
    g_bilinearScaling = 1;
    g_useGpu = 0;
}
