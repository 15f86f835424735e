// Drawing a layer's tiles on the device: one quad a tile, placed and scaled by the drawing parameters,
// with the texture-stage and blend states of the layer's blend mode.
#include <algorithm>
#include <cstddef>

#include "graphics/gpu_screen.h"
#include "graphics/gpu_tiles.h"

namespace {

struct StageSetting {
    int32_t stage, state;
    uint32_t value;
};

// The states of one blend mode. Factor: 0 leaves TEXTUREFACTOR alone, 1 sets the opacity in its alpha
// byte, 2 sets 0xFFFFFFFF. Aux: the auxiliary texture on stage 1 (-1 none).
struct TileMode {
    int mode;
    uint32_t srcBlend, destBlend, blendOp;
    int factor, aux;
    StageSetting stages[12];
    int stageCount;
};

constexpr uint32_t T = GPU_ARG_TEXTURE, D = GPU_ARG_DIFFUSE, F = GPU_ARG_TFACTOR, C = GPU_ARG_CURRENT;
constexpr uint32_t OFF = GPU_OP_DISABLE, SEL = GPU_OP_SELECT_ARG1, MUL = GPU_OP_MODULATE,
                   BCA = GPU_OP_BLEND_CURRENT_ALPHA;
constexpr int32_t CO = GPU_STAGE_COLOR_OP, C1 = GPU_STAGE_COLOR_ARG1, C2 = GPU_STAGE_COLOR_ARG2,
                  AO = GPU_STAGE_ALPHA_OP, A1 = GPU_STAGE_ALPHA_ARG1, A2 = GPU_STAGE_ALPHA_ARG2;

// Stage 0 colour and alpha as given, stages 1 and 2 off.
#define ONE_STAGE(cop, c1, c2, aop, a1, a2) \
    {{0, CO, cop}, {0, C1, c1}, {0, C2, c2}, {0, AO, aop}, {0, A1, a1}, {0, A2, a2}, \
     {1, CO, OFF}, {1, AO, OFF}, {2, CO, OFF}, {2, AO, OFF}}, 10
// Stage 0 as given, stage 1 colour and alpha as given, stage 2 off.
#define TWO_STAGES(cop, c1, c2, aop, a1, a2, cop1, c11, c12, aop1, a11) \
    {{0, CO, cop}, {0, C1, c1}, {0, C2, c2}, {0, AO, aop}, {0, A1, a1}, {0, A2, a2}, \
     {1, CO, cop1}, {1, C1, c11}, {1, C2, c12}, {1, AO, aop1}, {1, A1, a11}, {2, CO, OFF}}, 12

const TileMode kTileModes[] = {
    {0, GPU_BLEND_SRC_ALPHA, GPU_BLEND_INV_SRC_ALPHA, GPU_BLENDOP_ADD, 1, -1, ONE_STAGE(SEL, T, C, MUL, T, F)},
    {1, GPU_BLEND_SRC_ALPHA, GPU_BLEND_ONE, GPU_BLENDOP_ADD, 0, -1, ONE_STAGE(SEL, T, C, MUL, T, D)},
    {2, GPU_BLEND_ZERO, GPU_BLEND_INV_SRC_COLOR, GPU_BLENDOP_REV_SUBTRACT, 0, -1, ONE_STAGE(MUL, T, D, MUL, T, D)},
    {3, GPU_BLEND_ZERO, GPU_BLEND_SRC_COLOR, GPU_BLENDOP_ADD, 2, 0,
     TWO_STAGES(MUL, T, D, SEL, T, C, BCA, C, T, SEL, C)},
    {5, GPU_BLEND_INV_DEST_COLOR, GPU_BLEND_ONE, GPU_BLENDOP_ADD, 0, 1,
     TWO_STAGES(MUL, T, D, MUL, T, D, BCA, C, T, SEL, C)},
    {6, GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_BLENDOP_MAX, 0, -1, ONE_STAGE(MUL, T, D, MUL, T, D)},
    {7, GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_BLENDOP_MIN, 2, -1, TWO_STAGES(MUL, T, D, MUL, T, D, BCA, C, F, SEL, C)},
    {9, GPU_BLEND_INV_DEST_COLOR, GPU_BLEND_INV_SRC_COLOR, GPU_BLENDOP_ADD, 0, -1, ONE_STAGE(MUL, T, D, MUL, T, D)},
};
#undef ONE_STAGE
#undef TWO_STAGES

const TileMode* FindMode(int mode)
{
    for (const TileMode& m : kTileModes)
        if (m.mode == mode) return &m;
    return nullptr;
}

// The mode's states; a failing render state or texture gives -1, a failing stage state is ignored.
int ApplyMode(const TileMode& m, uint32_t opacity)
{
    const GpuDriver& gpu = Gpu();
    GpuHandle device = g_d3dDevice;
    for (int i = 0; i < m.stageCount; i++) gpu.setTextureStageState(device, m.stages[i].stage, m.stages[i].state, m.stages[i].value);
    if (gpu.setRenderState(device, GPU_RS_SRC_BLEND, m.srcBlend) != 0) return -1;
    if (gpu.setRenderState(device, GPU_RS_DEST_BLEND, m.destBlend) != 0) return -1;
    if (gpu.setRenderState(device, GPU_RS_BLEND_OP, m.blendOp) != 0) return -1;
    if (m.factor && gpu.setRenderState(device, GPU_RS_TEXTURE_FACTOR, m.factor == 1 ? opacity << 24 : 0xFFFFFFFFu) != 0)
        return -1;
    if (m.aux >= 0 && gpu.setTexture(device, 1, g_auxTextures[m.aux]) != 0) return -1;
    return 0;
}

// The four corners of a tile in strip order; set 0 carries the corner's own coordinates.
void TileQuad(ScreenVertex v[4], float left, float top, float right, float bottom, uint32_t colour)
{
    const float corners[4][4] = {{left, bottom, 0, 1}, {right, bottom, 1, 1}, {left, top, 0, 0}, {right, top, 1, 0}};
    for (int i = 0; i < 4; i++) {
        FillVertex(&v[i], corners[i][0], corners[i][1], 0, corners[i][2], corners[i][3], colour);
        v[i].uv[0][0] = corners[i][2];
        v[i].uv[0][1] = corners[i][3];
    }
}

}  // namespace

int DrawTiledTextureObject(const LayerRecord* record, int drawFlag, int mode)
{
    if (!g_d3dDevice || !record || !record->tileTextures[0]) return 0;
    const GpuDriver& gpu = Gpu();
    uint32_t o = drawFlag ? uint32_t(std::clamp<int>(record->opacity, 0, 255)) : 0;
    const TileMode* m = FindMode(mode);
    uint32_t colour = m ? o * 0x01010101u : 0xFF000000u;
    float x0 = float(double(record->drawParam[0]) / 100.0 - 0.5);
    float y0 = float(double(record->drawParam[1]) / 100.0 - 0.5);
    float scaleX = float(double(record->drawParam[2]) / 10000.0), scaleY = float(double(record->drawParam[3]) / 10000.0);
    float top = y0;
    for (int j = 0; j < record->tilesY; j++) {
        float height = float(record->tileHeight[j]) * scaleY;
        float left = x0;
        for (int i = 0; i < record->tilesX; i++) {
            float width = float(record->tileWidth[i]) * scaleX;
            ScreenVertex quad[4] = {};
            TileQuad(quad, left, top, left + width, top + height, colour);
            if (gpu.setTexture(g_d3dDevice, 0, record->tileTextures[j * record->tilesX + i]) != 0) return -1;
            if (gpu.setTexture(g_d3dDevice, 1, 0) != 0 || gpu.setTexture(g_d3dDevice, 2, 0) != 0) return -1;
            if (m && ApplyMode(*m, o) != 0) return -1;
            gpu.setPixelShader(g_d3dDevice, 0);
            if (gpu.drawTriangleStrip(g_d3dDevice, 2, quad, int32_t(sizeof(ScreenVertex))) != 0) return -1;
            left += width;
        }
        top += height;
    }
    return 0;
}
