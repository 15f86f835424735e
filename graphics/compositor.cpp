// The processor compositor. Each changed group is recomposed inside its dirty rectangle: children that
// lie under an opaque child covering that whole area are passed over, the area is otherwise cleared to
// transparent black, and the clear and each remaining child's visible part go to the render workers as
// the steps of one job over the dirty rows.
// A group drawn into its parent counts as an opaque image; a window's root is marked as carrying alpha.
#include <algorithm>
#include <vector>

#include "core/errors.h"
#include "core/object_tree.h"
#include "graphics/span_kernels.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "graphics/blend_tables.h"
#include "graphics/compositor.h"
#include "graphics/layer.h"
#include "graphics/render_worker.h"

BlitRect g_blitRect;
int64_t g_composeHandOffPixels = COMPOSE_HAND_OFF_PIXELS;

namespace {

constexpr int32_t ERROR_MASK_SIZE = 100310;
constexpr int32_t FULL_OPACITY = 256;
constexpr int32_t MASK_INACTIVE = 256;

LayerRecord* RecordOf(const ObjectNode* node) { return static_cast<LayerRecord*>(node->payload); }

// The child's rectangle in 64 bits; the far edges wrap as script integers do.
struct ChildBounds {
    int64_t left, top, right, bottom;
};
ChildBounds BoundsOf(const LayerRecord* c)
{
    return {c->x, c->y, int64_t(uint64_t(c->x) + uint64_t(int64_t(c->width)) - 1u),
            int64_t(uint64_t(c->y) + uint64_t(int64_t(c->height)) - 1u)};
}

bool HasMaskName(const LayerRecord* c) { return c->maskName && c->maskName[0] != '\0'; }

int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return std::min(hi, std::max(lo, v)); }

// A child that hides everything below it inside the dirty rectangle: drawn as a plain copy (visible,
// normal mode, full opacity, no alpha, no active mask) and covering the whole rectangle with an image.
bool Occludes(const LayerRecord* c, const Rect64& dirty)
{
    if (c->visible != 1 || EffectiveBlendMode(c) != BLEND_NORMAL || EffectiveOpacity(c) != FULL_OPACITY ||
        c->hasAlpha || (HasMaskName(c) && c->maskProgress < MASK_INACTIVE) || !c->pixels || c->gpuOnly)
        return false;
    ChildBounds b = BoundsOf(c);
    return b.left <= dirty.left && b.top <= dirty.top && b.right >= dirty.right && b.bottom >= dirty.bottom;
}

bool SkipsDrawing(const LayerRecord* c, const Rect64& dirty)
{
    if (c->visible == 0 || EffectiveOpacity(c) == 0 || (HasMaskName(c) && c->maskProgress == 0) || c->gpuOnly)
        return true;
    ChildBounds b = BoundsOf(c);
    return b.left > dirty.right || b.top > dirty.bottom || b.right < dirty.left || b.bottom < dirty.top;
}

int32_t ClipCode(const LayerRecord* c, const Rect64& dirty)
{
    ChildBounds b = BoundsOf(c);
    return (b.left < dirty.left ? CLIP_LEFT : 0) | (b.top < dirty.top ? CLIP_TOP : 0) |
           (b.right > dirty.right ? CLIP_RIGHT : 0) | (b.bottom > dirty.bottom ? CLIP_BOTTOM : 0);
}

// Composes every changed group among the node's descendants, drawing nothing into the node itself: for
// groups that lie under an occluding child or inside a group that has nothing of its own to recompose,
// so that none of them keeps a stale canvas once the change marks are cleared.
void ComposeChangedGroupsBelow(ObjectNode* first, ObjectNode* end)
{
    for (ObjectNode* n = first; n != end; n = n->nextSibling)
        if (n->isFolder && n->payload) ComposeLayerChildren(n, 1);
}

// The group's dirty rectangle clamped to its canvas, stored back; false when nothing of it remains.
bool ClampDirtyRect(LayerRecord* g)
{
    if (g->width <= 0 || g->height <= 0) return false;  // an empty canvas has no row to draw
    Rect64& d = g->dirtyRect;
    d.left = Clamp64(d.left, 0, g->width - 1);
    d.right = Clamp64(d.right, 0, g->width - 1);
    d.top = Clamp64(d.top, 0, g->height - 1);
    d.bottom = Clamp64(d.bottom, 0, g->height - 1);
    return d.left <= d.right && d.top <= d.bottom;
}

// The steps of a group's recomposition gathered for one post, each worker taking its band of the dirty
// rows for all of them. Posted before anything reads the canvas or changes what a step reads: before a
// nested group is composed (its children or masks may read this canvas), before a second masked child
// fills the mask weights again, around a child whose mask is a group, and at the end, so that a caller
// finds the canvas done. Steps of fewer pixels in all than g_composeHandOffPixels are drawn here.
struct GroupSteps {
    LayerRecord* group = nullptr;
    std::vector<RenderJob> steps;
    int64_t pixels = 0;
    bool maskWeightsUsed = false;

    void Add(const RenderJob& step, int32_t rows)
    {
        steps.push_back(step);
        steps.back().firstRow = 0;
        steps.back().endRow = rows;
        pixels += int64_t(step.spanWidth) * rows;
    }
    void Post()
    {
        if (steps.empty()) return;
        const Rect64& d = group->dirtyRect;
        RenderJob job;
        job.kind = JOB_COMPOSE_GROUP;
        job.dstLayer = group;
        job.steps = steps.data();
        job.stepCount = int32_t(steps.size());
        if (pixels < g_composeHandOffPixels) RunRenderJobOnCaller(job, int32_t(d.top), int32_t(d.bottom - d.top + 1));
        else PostRenderJob(job, int32_t(d.top), int32_t(d.bottom - d.top + 1));
        steps.clear();
        pixels = 0;
        maskWeightsUsed = false;
    }
};

// Clears the group's dirty area to transparent black.
void ClearDirtyArea(GroupSteps& out)
{
    const Rect64& d = out.group->dirtyRect;
    RenderJob job;
    job.kind = JOB_CLEAR_AREA;
    job.spanWidth = int32_t(d.right - d.left + 1);
    job.dstX = int32_t(d.left);
    job.dstY = int32_t(d.top);
    job.dstLayer = out.group;
    out.Add(job, int32_t(d.bottom - d.top + 1));
}

// The child's mask layer: 0 with *mask set (NULL for none), -1 when the mask path cannot be resolved.
// A path that names no image layer, or one without an image, means no mask.
int FindMaskLayer(const LayerRecord* child, ObjectNode** mask)
{
    *mask = nullptr;
    if (!HasMaskName(child)) return 0;
    char path[PATH_SCRATCH_BYTES];
    if (ResolveNodePath(path, sizeof path, child->maskName.get(), g_treeBasePaths[TREE_LAYERS], 0) < 0) return -1;
    ObjectNode* node = FindNodeByPath(g_treeRoots[TREE_LAYERS], path, 0);
    if (node && node->payload && RecordOf(node)->pixels) *mask = node;
    return 0;
}

int32_t ChooseJobKind(const LayerRecord* child, const LayerRecord* mask)
{
    bool masked = mask && child->maskProgress < MASK_INACTIVE;
    if (child->hasAlpha) return masked ? JOB_COMPOSE_ALPHA_MASK : JOB_COMPOSE_ALPHA;
    return masked ? JOB_COMPOSE_OPAQUE_MASK : JOB_COMPOSE_OPAQUE;
}

// Draws one child's part of the dirty rectangle. 0, or -1 after a reported failure.
int DrawChild(GroupSteps& out, ObjectNode* childNode)
{
    LayerRecord* g = out.group;
    LayerRecord* c = RecordOf(childNode);
    ComputeChildBlitRect(g, c, ClipCode(c, g->dirtyRect));
    ObjectNode* maskNode = nullptr;
    if (FindMaskLayer(c, &maskNode) != 0) return -1;
    LayerRecord* mask = maskNode ? RecordOf(maskNode) : nullptr;
    if (!c->pixels || g_blitRect.width <= 0 || g_blitRect.height <= 0) return 0;
    RenderJob job;
    job.kind = ChooseJobKind(c, mask);
    if (job.kind == JOB_COMPOSE_OPAQUE_MASK || job.kind == JOB_COMPOSE_ALPHA_MASK) {
        if (mask->width != c->width || mask->height != c->height) {
            ReportErrorAtLineF(ERROR_MASK_SIZE, 1, childNode->name, c->width, c->height, maskNode->name,
                               mask->width, mask->height);
            return -1;
        }
        if (out.maskWeightsUsed || maskNode->isFolder) out.Post();
        FillMaskWeights(c->maskProgress, c->maskVague, EffectiveOpacity(c));
        out.maskWeightsUsed = true;
        job.maskLayer = mask;
        job.maskPixels = mask->pixels.get();
    }
    job.spanWidth = g_blitRect.width;
    job.srcX = g_blitRect.srcX;
    job.srcY = g_blitRect.srcY;
    job.dstX = g_blitRect.dstX;
    job.dstY = g_blitRect.dstY;
    job.dstLayer = g;
    job.srcLayer = c;
    out.Add(job, g_blitRect.height);
    if (job.maskLayer && maskNode->isFolder) out.Post();
    return 0;
}

}  // namespace

int ClearRows(const RenderJob& job)
{
    LayerRecord* g = job.dstLayer;
    const size_t len = size_t(job.spanWidth) * 4;
    for (int32_t row = job.firstRow; row < job.endRow; row++)
        SpanKernel<SPAN_ZERO>()(g->pixels.get() + (size_t(job.dstY + row) * size_t(g->width) + size_t(job.dstX)) * 4,
                                len);
    return 0;
}

namespace {

// The top-most child that occludes the dirty rectangle, or NULL.
ObjectNode* FindStartChild(ObjectNode* group, const Rect64& dirty)
{
    for (ObjectNode* n = group->lastChild; n; n = n->prevSibling)
        if (n->payload && Occludes(RecordOf(n), dirty)) return n;
    return nullptr;
}

}  // namespace

int32_t EffectiveOpacity(const LayerRecord* layer) { return std::clamp<int32_t>(layer->opacity, 0, FULL_OPACITY); }

int32_t EffectiveBlendMode(const LayerRecord* layer)
{
    return layer->blendMode < BLEND_MODE_COUNT ? int32_t(layer->blendMode) : int32_t(BLEND_NORMAL);
}

void MergeUpdateRect(ObjectNode* group)
{
    LayerRecord* g = RecordOf(group);
    Rect64& u = g->updateRect;
    const Rect64& d = g->dirtyRect;
    u = {std::min(u.left, d.left), std::min(u.top, d.top), std::max(u.right, d.right), std::max(u.bottom, d.bottom)};
    if (g->fullRedraw) {
        g->fullRedraw = 0;
        u = {0, 0, int64_t(g->width) - 1, int64_t(g->height) - 1};
    }
}

void ComputeChildBlitRect(const LayerRecord* group, const LayerRecord* child, int32_t /*clipCode*/)
{
    // 32-bit arithmetic on the low halves; the child overlaps the clamped dirty rectangle here, so every
    // value lies within a canvas side of the canvas.
    auto low = [](int64_t v) { return int32_t(uint32_t(uint64_t(v))); };
    const Rect64& d = group->dirtyRect;
    int32_t x = low(child->x), y = low(child->y);
    int32_t left = std::max(x, low(d.left)), top = std::max(y, low(d.top));
    int32_t right = int32_t(std::min<int64_t>(int64_t(x) + child->width - 1, d.right));
    int32_t bottom = int32_t(std::min<int64_t>(int64_t(y) + child->height - 1, d.bottom));
    g_blitRect = {left - x, top - y, left, top, right - left + 1, bottom - top + 1};
}

int ComposeLayerChildren(ObjectNode* group, int32_t asChild)
{
    LayerRecord* g = RecordOf(group);
    if (!g) return 0;
    g->hasAlpha = uint8_t(1 - asChild);
    if (!g->pixels || !g->dirtyRectValid || !ClampDirtyRect(g)) {
        ComposeChangedGroupsBelow(group->firstChild, nullptr);
        return 0;
    }
    MergeUpdateRect(group);
    const Rect64& dirty = g->dirtyRect;
    ObjectNode* start = FindStartChild(group, dirty);
    GroupSteps steps;
    steps.group = g;
    if (start)
        ComposeChangedGroupsBelow(group->firstChild, start);
    else
        ClearDirtyArea(steps);
    int result = 0;
    for (ObjectNode* n = start ? start : group->firstChild; n; n = n->nextSibling) {
        LayerRecord* c = RecordOf(n);
        if (!c) continue;
        if (n->isFolder) {
            steps.Post();
            ComposeLayerChildren(n, 1);  // a nested group's failure does not stop its parent
        }
        if (SkipsDrawing(c, dirty)) continue;
        if (DrawChild(steps, n) != 0) {
            result = -1;
            break;
        }
    }
    steps.Post();
    return result;
}

int ComposeWindowLayers(WindowRecord* window)
{
    ObjectNode* root = window ? window->rootLayer : nullptr;
    if (!root || !window->visible || !root->payload || !RecordOf(root)->visible) return g_quitRequested;
    // A window that shows no picture of its root (never composed, or cleared to black while it or its root
    // was hidden, when the changes below the root were let go uncomposed) is composed and presented whole.
    if (!window->presented) MarkWholeCanvasChanged(RecordOf(root));
    window->presented = 1;
    if (ComposeLayerChildren(root, 0) != 0) return -1;
    return g_quitRequested;
}
