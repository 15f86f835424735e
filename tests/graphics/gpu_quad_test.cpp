// The GPU screen quad as pure geometry: where the fitted texture lies for each fit kind, the texture
// coordinates FillVertex writes for each quality level, the strip order, and the vertex layout.
#include <gtest/gtest.h>

#include <cstddef>

#include "core/config.h"
#include "graphics/gpu_screen.h"

namespace {

// Checks, with no device set up, the numbers that place the game's texture on the screen. A table
// of sizes goes through ComputeScreenQuad, single vertices through FillVertex and a whole strip
// through BuildScreenQuad, and the vertex declaration is held against the struct's real offsets.
// Quality level and texture size reach the vertex code through globals that nothing here restores,
// so a test that builds vertices sets both first.
struct QuadCase {
    const char* name;
    bool scaledOutput;
    int32_t fitKind;
    int32_t display[2], scaled[2], game[2], texture[2];
    double x0, y0, qw, qh;
};

// With scaled output the margin is half of display minus scaled, while the quad is the whole
// texture times the picture's scale. For full height that is (1920 - 1440) / 2 = 240 and 1080 /
// 480 = 2.25, so 1024 x 512 becomes 2304 x 1152. Full width scales both axes by the width's
// factor: 1366 / 800, not 1024 / 600 for the height.
const QuadCase kQuads[] = {
    {"window: 640x480 in a 1024x512 texture", false, 0, {640, 480}, {640, 480}, {640, 480}, {1024, 512}, 0, 0, 1024,
     512},
    {"window with a smaller picture", false, 3, {640, 480}, {320, 240}, {640, 480}, {1024, 512}, 0, 0, 512, 256},
    {"centred 1:1", true, 0, {1920, 1080}, {640, 480}, {640, 480}, {1024, 512}, 640, 300, 1024, 512},
    {"full width", true, 1, {1280, 1024}, {1280, 960}, {640, 480}, {1024, 512}, 0, 32, 2048, 1024},
    {"full width, integer division inside the margin", true, 1, {1366, 1100}, {1366, 1024}, {800, 600},
     {1024, 1024}, 0, 38, 1024.0 * 1366 / 800, 1024.0 * 1366 / 800},
    {"full height", true, 2, {1920, 1080}, {1440, 1080}, {640, 480}, {1024, 512}, 240, 0, 2304, 1152},
    {"full height, odd margin", true, 2, {1921, 1080}, {1440, 1080}, {640, 480}, {1024, 512}, 240.5, 0, 2304, 1152},
    {"stretched", true, 3, {1920, 1080}, {1920, 1080}, {640, 480}, {1024, 512}, 0, 0, 3072, 1152},
    {"unknown fit kind", true, 4, {1920, 1080}, {1920, 1080}, {640, 480}, {1024, 512}, 0, 0, 0, 0},
    {"empty game", true, 3, {1920, 1080}, {1920, 1080}, {0, 480}, {1024, 512}, 0, 0, 0, 0},
};

TEST(GpuQuad, CornersFollowTheFitKind)
{
    for (const QuadCase& c : kQuads) {
        SCOPED_TRACE(c.name);
        ScreenQuad q = ComputeScreenQuad(c.scaledOutput, c.fitKind, c.display, c.scaled, c.game, c.texture);
        EXPECT_DOUBLE_EQ(q.x0, c.x0);
        EXPECT_DOUBLE_EQ(q.y0, c.y0);
        EXPECT_DOUBLE_EQ(q.qw, c.qw);
        EXPECT_DOUBLE_EQ(q.qh, c.qh);
    }
}

constexpr float SENTINEL = 7.0f;

// The uneven 1024 x 512 size gives the axes different steps, so swapping them would show. Pairs
// start as the sentinel, which lies outside 0 to 1, to reveal which ones the level writes.
ScreenVertex Filled(int32_t level, double u, double v)
{
    g_gpuQualityLevel = level;
    g_screenTextureSize[0] = 1024;
    g_screenTextureSize[1] = 512;
    ScreenVertex vertex;
    for (auto& pair : vertex.uv) pair[0] = pair[1] = SENTINEL;
    FillVertex(&vertex, 10.5, -3.0, 0.0, u, v, 0x80FF00FFu);
    return vertex;
}

TEST(GpuQuad, FillVertexWritesTheLevelsPattern)
{
    const double dx = 1.0 / 1024, dy = 1.0 / 512, u = 0.5, v = 0.25;
    // Level 3 runs down two columns, u - dx and then u, starting at 0.5 - 1/1024 = 0.4990234375.
    // Level 2 runs across a 2 x 2 block that starts at the point itself. Levels 1 and 0 write no
    // pair.
    struct Case {
        int32_t level;
        int pairs;
        double want[8][2];
    } cases[] = {
        {3, 8, {{u - dx, v - dy}, {u - dx, v}, {u - dx, v + dy}, {u - dx, v + 2 * dy},
                {u, v - dy}, {u, v}, {u, v + dy}, {u, v + 2 * dy}}},
        {2, 4, {{u, v}, {u + dx, v}, {u, v + dy}, {u + dx, v + dy}}},
        {1, 0, {}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ScreenVertex vertex = Filled(c.level, u, v);
        EXPECT_EQ(vertex.x, 10.5f);
        EXPECT_EQ(vertex.y, -3.0f);
        EXPECT_EQ(vertex.z, 0.0f);
        EXPECT_EQ(vertex.rhw, 1.0f);
        EXPECT_EQ(vertex.colour, 0x80FF00FFu);
        for (int i = 0; i < 8; i++) {
            float wantU = i < c.pairs ? float(c.want[i][0]) : SENTINEL;
            float wantV = i < c.pairs ? float(c.want[i][1]) : SENTINEL;
            EXPECT_FLOAT_EQ(vertex.uv[i][0], wantU) << "pair " << i;
            EXPECT_FLOAT_EQ(vertex.uv[i][1], wantV) << "pair " << i;
        }
    }
}

TEST(GpuQuad, StripRunsLowerLeftLowerRightUpperLeftUpperRight)
{
    g_gpuQualityLevel = 2;
    g_screenTextureSize[0] = g_screenTextureSize[1] = 256;
    ScreenVertex v[4];
    BuildScreenQuad(v, {10, 20, 100, 50});
    // Right and bottom are corner plus size: 10 + 100 = 110 and 20 + 50 = 70. Level 2 leaves pair
    // 0 unshifted, so it shows the corner's own coordinates, 0 and 1 each less 0.00001.
    const float want[4][4] = {{10, 70, -0.00001f, 0.99999f},
                              {110, 70, 0.99999f, 0.99999f},
                              {10, 20, -0.00001f, -0.00001f},
                              {110, 20, 0.99999f, -0.00001f}};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].x, want[i][0]);
        EXPECT_EQ(v[i].y, want[i][1]);
        EXPECT_EQ(v[i].uv[0][0], want[i][2]);
        EXPECT_EQ(v[i].uv[0][1], want[i][3]);
        EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
        EXPECT_EQ(v[i].z, 0.0f);
    }
}

TEST(GpuQuad, VertexLayoutMatchesTheVertex)
{
    EXPECT_EQ(offsetof(ScreenVertex, colour), 16u);
    EXPECT_EQ(offsetof(ScreenVertex, uv), 20u);
    const GpuVertexElement* e = g_screenVertexElements;
    EXPECT_EQ(e[0].offset, 0);
    EXPECT_EQ(e[0].type, GPU_DECL_FLOAT4);
    EXPECT_EQ(e[0].usage, GPU_USAGE_POSITIONT);
    EXPECT_EQ(e[1].offset, 16);
    EXPECT_EQ(e[1].type, GPU_DECL_COLOR);
    // A pair is two floats, so pair 3 lies at 20 + 3 * 8 = 44.
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[2 + i].offset, offsetof(ScreenVertex, uv) + size_t(i) * 8);
        EXPECT_EQ(e[2 + i].type, GPU_DECL_FLOAT2);
        EXPECT_EQ(e[2 + i].usage, GPU_USAGE_TEXCOORD);
        EXPECT_EQ(e[2 + i].usageIndex, i);
        EXPECT_EQ(e[2 + i].stream, 0);
    }
    // Position, colour and eight pairs fill elements 0 to 9; the end marker must follow directly.
    EXPECT_EQ(e[10].stream, 0xFF);
    EXPECT_EQ(e[10].type, GPU_DECL_UNUSED);
}

}  // namespace
