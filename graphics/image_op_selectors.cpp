// The operations of the image-operation command's selectors, each calling its scaler, filter or
// layer-to-layer operation with what the instruction gives, and the table that orders them.
#include <iterator>

#include "graphics/image_op_state.h"
#include "graphics/image_ops.h"
#include "graphics/layer.h"
#include "graphics/layer_commands.h"
#include "graphics/layer_ops.h"
#include "graphics/pixel_filters.h"

namespace {

// Carries out the selector that the command's walk has reached: the table ties an argument id to
// its conditions and run function, and the walk checks those conditions before calling it. Row
// order, not id, sets precedence. With 47 and 28 given, the text is drawn before the blend; with
// 47 and 25, the filter runs first and ends the walk, so no text is drawn. The run functions
// choose s.region or s.clamped themselves; a row's clamped flag only decides which of the two
// places the text of selector 47.
constexpr int32_t SCALE_SIZE_MAX = 8192;

// Wraps where SaturateInt32 would clamp: 0xFFFFFFFF keeps its bits and becomes -1 instead of
// 0x7FFFFFFF, so a 32-bit pixel value in arg 4 survives.
int32_t Low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

int Result(int r) { return r == 0 ? 0 : -1; }

// Args 10, 11 (except for selector 19) and the 1/100 sizes of args 16, 17 (named as args 10, 11) must
// be 1..8192: the scalers' tables hold 8192 entries per side.
int CheckScaleSizes(const ImageOpState& s, int32_t selector)
{
    // Absent sizes read as 0 and fail here. Selector 19 skips this loop, so it can take its size
    // from args 16 and 17 alone.
    for (int k = 0; k < 2; k++)
        if (selector != 19 && (s.size[k] < 1 || s.size[k] > SCALE_SIZE_MAX))
            return ImageOpRangeError(10 + k, s.size[k], 1, SCALE_SIZE_MAX);
    for (int k = 0; k < 2; k++) {
        // The division drops the fraction: 819299 counts as 8192 and passes, while 99 counts as 0
        // and is refused.
        const int64_t pixels = s.size100[k] / 100;
        if (pixels < 1 || pixels > SCALE_SIZE_MAX) return ImageOpRangeError(10 + k, pixels, 1, SCALE_SIZE_MAX);
    }
    return 0;
}

// Selectors 18-22: scaler mode 10, or 10 x (selector - 17) plus the selector's own value.
int RunScale(const ImageOpState& s, const ImageOpSelector& row)
{
    if (CheckScaleSizes(s, row.id)) return -1;
    // Selector 18 only has to be given; its value is ignored. Selector 20 with value 3 gives mode
    // 10 x 3 + 3 = 33. Saturating the value first keeps the 64-bit sum from overflowing.
    const int64_t own = row.id == 18 ? 0 : SaturateInt32(LayerArgInt(row.id));
    const int32_t mode = SaturateInt32(int64_t(row.id - 17) * 10 + own);
    // The scale rows do not demand an output layer, so s.output is null when layerMode is 0.
    return Result(ScaleLayerRegion(s.source, s.output, SaturateInt32(s.rect100[0]), SaturateInt32(s.rect100[1]),
                                   SaturateInt32(s.rect100[2]), SaturateInt32(s.rect100[3]),
                                   SaturateInt32(s.size100[0]), SaturateInt32(s.size100[1]), s.layerMode, mode));
}

// The table row refuses args 6 to 9, so the region here is always the whole source. The selector's
// own value is offset by 10: 2 becomes type 12.
int RunRotate(const ImageOpState& s, const ImageOpSelector& row)
{
    const int32_t type = SaturateInt32(10 + int64_t(SaturateInt32(LayerArgInt(row.id))));
    return Result(RotateLayer(s.source, s.output, SaturateInt32(s.region[0]), SaturateInt32(s.region[1]),
                              SaturateInt32(s.region[2]), SaturateInt32(s.region[3]), Low32(s.value), s.layerMode,
                              type));
}

// A reversed region after the clamp names arg 8 (or 9) with the script's value and the range the side
// allows.
int CheckFilterRegion(const ImageOpState& s)
{
    const int64_t limits[2] = {s.width - 1, s.height - 1};
    // On a source 100 wide, args 6 = 50 and 8 = 20 report arg 8 with value 20 and range 50..99. A
    // region wholly past the right edge is not refused: both ends clamp to 99, leaving the last
    // column.
    for (int k = 0; k < 2; k++)
        if (s.clamped[k + 2] < s.clamped[k])
            return ImageOpRangeError(8 + k, s.region[k + 2], s.clamped[k], limits[k]);
    return 0;
}

// Plain casts are enough for the region, as its clamped ends lie within the source's 32-bit sides.
// Selectors 43 to 45 share one filter and differ only in fillType.
int RunFilter(const ImageOpState& s, const ImageOpSelector& row)
{
    if (CheckFilterRegion(s)) return -1;
    const int64_t* r = s.clamped;
    return Result(ApplyPixelFilter(row.filter, s.source, s.output, int32_t(r[0]), int32_t(r[1]), int32_t(r[2]),
                                   int32_t(r[3]), Low32(s.value), s.layerMode, row.fillType));
}

int RunBlend(const ImageOpState& s, const ImageOpSelector& row)
{
    // Taken from the unclamped region, so a negative offset such as -50 reaches the operation
    // instead of becoming 0.
    const int64_t x = SaturateInt32(s.region[0]), y = SaturateInt32(s.region[1]);
    switch (row.id) {
    case 28: return Result(BlendLayerOnto(s.source, s.output, x, y));
    case 29: return Result(BlendLayerOntoScaled(s.source, s.output, x, y));
    case 30:
        // The mask is the third layer, which is set only when args 1 and 2 are both given; without
        // it the selector succeeds and changes nothing.
        if (s.layerMode != 2) return 0;
        return Result(BlendThroughMask(s.source, s.output, s.third, x, y, Low32(s.value)));
    case 31: return Result(KeepDifferingPixels(s.source, s.output, x, y));
    // Selector 32, the one remaining row that uses this function.
    default: return Result(KeepMatchingPixels(s.source, s.output, x, y));
    }
}

// The table row holds arg 4 to 0..15, so Low32 loses nothing here.
int RunTrim(const ImageOpState& s, const ImageOpSelector&)
{
    return Result(TrimTransparentEdges(s.source, s.output, s.layerMode, Low32(s.value)));
}

int RunCanvas(const ImageOpState& s, const ImageOpSelector&)
{
    // Unclamped, so edges outside the source are passed on. The order changes from args 6, 7, 8, 9
    // to 6, 8, 7, 9: both x edges, then both y edges.
    const int64_t* r = s.region;
    return Result(ResizeCanvas(s.source, s.output, s.layerMode, SaturateInt32(r[0]), SaturateInt32(r[2]),
                               SaturateInt32(r[1]), SaturateInt32(r[3])));
}

int RunSwap(const ImageOpState& s, const ImageOpSelector& row)
{
    return Result(SwapLayers(s.source, s.output, row.id == 50 ? SWAP_POSITIONS : SWAP_ATTRIBUTES));
}

// The paste's own result is not used.
int RunPaste(const ImageOpState& s, const ImageOpSelector&)
{
    PasteSpriteGpu(s.source, s.output);
    return 0;
}


}  // namespace

// 46 and 47 have no operation here: the command's walk carries them out and goes on.
const ImageOpSelector IMAGE_OP_SELECTORS[] = {
    {18, false, 0, 0, 0, 0, false, RunScale, 0, 0},
    {19, false, 0, 0, 0, 0, false, RunScale, 0, 0},
    {20, false, 0, 0, 0, 0, false, RunScale, 0, 0},
    {21, false, 0, 0, 0, 0, false, RunScale, 0, 0},
    {22, false, 0, 0, 0, 0, false, RunScale, 0, 0},
    {23, false, 0, 0, ERR_IMAGE_OP_ROTATE_REGION, 0, false, RunRotate, 0, 0},
    {25, true, 0, 256, 0, 0, true, RunFilter, FILTER_SATURATION, 0},
    {26, true, 0, 0xFFFFFF, 0, 0, true, RunFilter, FILTER_COLOR_BALANCE, 0},
    {27, true, 0, 0xFFFFFF, 0, 0, true, RunFilter, FILTER_SEPIA, 0},
    {35, true, 0, 256, 0, 0, true, RunFilter, FILTER_BRIGHTNESS, 0},
    {36, true, 0, 256, 0, 0, true, RunFilter, FILTER_THRESHOLD, 0},
    {37, true, 0, 1, 0, 0, true, RunFilter, FILTER_FLIP, 0},
    {38, true, 0, 1, 0, 0, true, RunFilter, FILTER_MIRROR, 0},
    {39, true, 0, 256, ERR_IMAGE_OP_MOSAIC_REGION, 0, true, RunFilter, FILTER_MOSAIC, 0},
    {40, true, 0, 256, 0, 0, true, RunFilter, FILTER_BOX_BLUR, 0},
    {41, true, 0, 256, ERR_IMAGE_OP_DIFFUSE_REGION, 0, true, RunFilter, FILTER_DIFFUSE, 0},
    {42, true, 0, 1, 0, 0, true, RunFilter, FILTER_NEGATIVE, 0},
    {43, false, 0, 0, 0, 0, true, RunFilter, FILTER_FILL, FILL_OPAQUE_COLOUR},
    {44, false, 0, 0, 0, 0, true, RunFilter, FILTER_FILL, FILL_ALPHA_BYTE},
    {45, false, 0, 0, 0, 0, true, RunFilter, FILTER_FILL, FILL_PIXEL},
    {46, false, 0, 0, 0, 0, true, nullptr, 0, 0},
    {47, false, 0, 0, 0, 0, true, nullptr, 0, 0},
    {28, false, 0, 0, 0, ERR_IMAGE_OP_BLEND_OUTPUT, false, RunBlend, 0, 0},
    {29, false, 0, 0, 0, ERR_IMAGE_OP_BLEND_OUTPUT, false, RunBlend, 0, 0},
    {30, false, 0, 0, 0, ERR_IMAGE_OP_BLEND_OUTPUT, false, RunBlend, 0, 0},
    {31, false, 0, 0, 0, ERR_IMAGE_OP_BLEND_OUTPUT, false, RunBlend, 0, 0},
    {32, false, 0, 0, 0, ERR_IMAGE_OP_BLEND_OUTPUT, false, RunBlend, 0, 0},
    {33, true, 0, 15, 0, 0, true, RunTrim, 0, 0},
    {34, false, 0, 0, 0, 0, false, RunCanvas, 0, 0},
    {48, false, 0, 0, 0, ERR_IMAGE_OP_COPY_OUTPUT, true, RunFilter, FILTER_COPY_WITH_ATTRIBUTES, 0},
    {49, false, 0, 0, 0, ERR_IMAGE_OP_COPY_OUTPUT, true, RunFilter, FILTER_COPY, 0},
    {50, false, 0, 0, ERR_IMAGE_OP_SWAP_REGION, ERR_IMAGE_OP_SWAP_OUTPUT, true, RunSwap, 0, 0},
    {51, false, 0, 0, ERR_IMAGE_OP_SWAP_REGION, ERR_IMAGE_OP_SWAP_OUTPUT, true, RunSwap, 0, 0},
    {52, false, 0, 0, 0, ERR_IMAGE_OP_BLEND_OUTPUT, true, RunPaste, 0, 0},
};
// Counted here because the header declares the table without a bound, so other sources cannot take
// its size; rows added above are included without further change.
const int32_t IMAGE_OP_SELECTOR_COUNT = int32_t(std::size(IMAGE_OP_SELECTORS));
