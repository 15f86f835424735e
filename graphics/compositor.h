// The processor compositor: every changed group's canvas is recomposed from its children inside its
// dirty rectangle, the rows of each child drawn by the render workers (a small child by the composing
// thread itself).
#pragma once
#include <cstdint>

struct WindowRecord;
struct ObjectNode;
struct LayerRecord;
struct RenderJob;

// The drawn area of the current child: its top-left in the child's image and in the group's
// canvas, and its size.
struct BlitRect {
    int32_t srcX = 0, srcY = 0;
    int32_t dstX = 0, dstY = 0;
    int32_t width = 0, height = 0;
};
extern BlitRect g_blitRect;

// A group post whose steps draw fewer pixels in all than this runs on the composing thread: waking the
// workers and waiting for their acknowledges and ends (tens of microseconds each, more on a loaded
// machine) costs more than drawing the pixels, so a frame of small changes wakes no worker at all. The
// bytes drawn are the same either way. Tests that exercise the workers with small images set it to 0.
constexpr int64_t COMPOSE_HAND_OFF_PIXELS = 131072;
extern int64_t g_composeHandOffPixels;

// Sides of a child cut by the dirty rectangle.
constexpr int32_t CLIP_TOP = 1;
constexpr int32_t CLIP_BOTTOM = 2;
constexpr int32_t CLIP_LEFT = 4;
constexpr int32_t CLIP_RIGHT = 8;

// Composes the changed parts of the window's layer tree: the quit request (0 when none) when nothing
// failed, -1 when composition failed. A window without a root layer, hidden, or whose root is hidden is
// not composed.
int ComposeWindowLayers(WindowRecord* record);
// Clears the change state of a sibling list and, recursively, of every group's children. 0.
int ResetLayerDirtyRects(ObjectNode* first);

// Composes the group's dirty area from its children, composing every changed group below it first.
// asChild is 0 for a window's root layer (then marked as carrying alpha) and 1 for a group drawn into
// its parent or composed on a command's request. 0, or -1 after a reported failure.
int ComposeLayerChildren(ObjectNode* group, int32_t asChild);
// Merges the group's dirty rectangle into its update rectangle (the whole canvas after a size change).
void MergeUpdateRect(ObjectNode* group);
// Fills g_blitRect with the intersection of the child's rectangle and the group's dirty rectangle;
// clipCode (CLIP_ bits) tells which of the child's sides are cut.
void ComputeChildBlitRect(const LayerRecord* group, const LayerRecord* child, int32_t clipCode);

// Row routines of the compose jobs, each on its job's band of rows. 0.
int ClearRows(const RenderJob& job);
int ComposeRowsOpaque(const RenderJob& job);
int ComposeRowsOpaqueMask(const RenderJob& job);
int ComposeRowsAlpha(const RenderJob& job);
int ComposeRowsAlphaMask(const RenderJob& job);

// The child's drawing values brought into the range the blend spans take: opacity 0..256, and a blend
// mode past the last drawn as the normal mode. The record keeps what the script stored.
int32_t EffectiveOpacity(const LayerRecord* layer);
int32_t EffectiveBlendMode(const LayerRecord* layer);
