// Blend modes: the lookup tables every blend reads, the four tables of blend spans that draw one row of a
// child layer into its parent's canvas, and the mask weights of a masked child.
//
// A span combines a row of the child's image (src) with the same-sized row of the canvas (dst) in place.
// Callers pick it as table[blendMode * 2 + (opacity >> 8)], the alpha-mask table always at [blendMode * 2].
// The spans check nothing, so the caller must bring its values into range before indexing and calling:
//   - blendMode: a mode outside 0..BLEND_MODE_COUNT - 1 is drawn as BLEND_NORMAL (every one of the 19
//     rows is filled in both columns of every table; the alpha-mask table's column 1 holds the same span
//     as its column 0);
//   - opacity clamped to 0..256: it picks the column, the difference span reads g_mulDiv256 by it, and
//     the mask weights are scaled by it;
//   - lengths in bytes, whole pixels (a multiple of 4) for every table but the opaque one, and every byte
//     of the row, of the source and of the mask row inside their buffers.
#pragma once
#include <cstddef>
#include <cstdint>

enum BlendMode {
    BLEND_NORMAL = 0,
    BLEND_ADD = 1,
    BLEND_SUBTRACT = 2,
    BLEND_MULTIPLY = 3,
    BLEND_DIVIDE = 4,
    BLEND_SCREEN = 5,
    BLEND_LIGHTEN = 6,
    BLEND_DARKEN = 7,
    BLEND_DIFFERENCE = 8,
    BLEND_EXCLUSION = 9,
    BLEND_OVERLAY = 10,
    BLEND_COLOR_DODGE = 11,
    BLEND_COLOR_BURN = 12,
    BLEND_LINEAR_BURN = 13,
    BLEND_HARD_LIGHT = 14,
    BLEND_SOFT_LIGHT = 15,
    BLEND_VIVID_LIGHT = 16,
    BLEND_LINEAR_LIGHT = 17,
    BLEND_PIN_LIGHT = 18,
    BLEND_MODE_COUNT = 19
};

// The 2-D operations of g_blendLuts, one 256 x 256 table each, indexed [s * 256 + d].
enum BlendLut {
    BLEND_LUT_MULTIPLY = 0,
    BLEND_LUT_DIVIDE,
    BLEND_LUT_SCREEN,
    BLEND_LUT_DIFFERENCE,
    BLEND_LUT_EXCLUSION,
    BLEND_LUT_COLOR_DODGE,
    BLEND_LUT_COLOR_BURN,
    BLEND_LUT_HARD_LIGHT,
    BLEND_LUT_SOFT_LIGHT,
    BLEND_LUT_VIVID_LIGHT,
    BLEND_LUT_LINEAR_LIGHT,
    BLEND_LUT_LINEAR_BURN,
    BLEND_LUT_OVERLAY,
    BLEND_LUT_PIN_LIGHT,
    BLEND_LUT_LIGHTEN,
    BLEND_LUT_DARKEN,
    BLEND_LUT_COUNT
};

constexpr int BLEND_SPAN_SLOTS = BLEND_MODE_COUNT * 2;
constexpr int MUL_DIV_ROWS = 257;     // a = 0..256
constexpr int MUL_DIV_COLUMNS = 512;  // j = 0..511, the signed value j - 255

// Opaque and alpha spans: (dst row, src row, opacity 0..256, length in bytes).
using BlendSpanFn = void (*)(uint8_t* dst, const uint8_t* src, int32_t opacity, size_t len);
// Mask and alpha-mask spans: (dst row, src row, mask row, mask progress, mask vague, length in bytes). The
// mask row lies like the source row (the mask layer has the child's size); its blue bytes pick the weights.
using BlendMaskSpanFn = void (*)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t progress,
                                 int32_t vague, size_t len);

// Children without alpha and without an active mask.
extern BlendSpanFn g_blendSpansOpaque[BLEND_SPAN_SLOTS];
// Children with alpha, no active mask.
extern BlendSpanFn g_blendSpansAlpha[BLEND_SPAN_SLOTS];
// Children without alpha through an active mask.
extern BlendMaskSpanFn g_blendSpansMask[BLEND_SPAN_SLOTS];
// Children with alpha through an active mask: column 0 whatever the opacity (the mask weights carry it).
extern BlendMaskSpanFn g_blendSpansAlphaMask[BLEND_SPAN_SLOTS];

// min(255, i), indexed by s + d.
extern uint8_t g_addLut[511];
// max(0, i - 255), indexed by s - d + 255.
extern uint8_t g_subtractLut[511];
// OP(s, d) of each 2-D operation, [lut][s * 256 + d].
extern uint8_t g_blendLuts[BLEND_LUT_COUNT][256 * 256];
// [c * 256 + j] = floor(256 * j / c), row 0 all 0.
extern uint16_t g_alphaRatio[256 * 256];
// [i * 512 + j] = trunc(i * (j - 255) / 255) and trunc(i * (j - 255) / 256), i = 0..256, j = 0..511.
extern int16_t g_mulDiv255[MUL_DIV_ROWS * MUL_DIV_COLUMNS];
extern int16_t g_mulDiv256[MUL_DIV_ROWS * MUL_DIV_COLUMNS];
// [a * 256 + j] = trunc(j * a / 255), a, j = 0..255.
extern uint8_t g_mulDiv255Bytes[256 * 256];

// The arithmetic tables g_mulDiv255, g_mulDiv256 and g_mulDiv255Bytes. The engine tables' set-up builds
// them once, before InitBlendTables.
void BuildMulDivTables();

// Stores the spans into the four span tables, then fills g_alphaRatio, g_addLut, g_subtractLut and
// g_blendLuts. Needs g_mulDiv255; runs once at start-up, before anything composes.
void InitBlendTables();

// Fills g_maskWeights for one masked child from its mask progress (below 256 while the mask is active),
// its mask vague (256 = hard edge) and its opacity (clamped by the caller to 0..256). Weights of 1 or
// less leave a pixel unchanged. Call only while no job of another masked child is running.
void FillMaskWeights(int32_t progress, int32_t vague, int32_t opacity);
