// The layer-set command: creates an image layer (a new record or one shared with another layer) or a
// group, then applies every given argument to it in a fixed order, marking what it changes.
#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "core/startup.h"
#include "script/missing_object_reports.h"
#include "graphics/compositor.h"
#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "graphics/layer_commands.h"
#include "resource/error_codes.h"
#include "script/args.h"
#include "script/types.h"

namespace {

const char* CommandName()
{
    return SLOT_LAYER_SET < g_commandNames.size() && g_commandNames[SLOT_LAYER_SET]
               ? g_commandNames[SLOT_LAYER_SET]
               : "";
}

int Fail(int32_t code)
{
    ReportErrorAtLineF(code, 1, CommandName());
    return -1;
}

// Argument 7 on an existing node: the new key, and the node moved to its place among its siblings.
void ApplyPriority(LayerSetState& s)
{
    if (!LayerArgGiven(7)) return;
    const int64_t old = s.node ? s.node->sortKey : 1;
    s.key = ApplyArgOperatorClampMin(LayerArgOp(7), old, LayerArgInt(7), 1);
    if (s.node) {
        SetNodeSortKey(s.node, s.key);
        s.changed = 1;
    }
}

// The existing image layer named by argument 30, or NULL after the resolver's report or 101250.
LayerRecord* ShareSource()
{
    char path[PATH_SCRATCH_BYTES];
    ObjectNode* source = nullptr;
    if (ResolveLayerPath(LayerArgText(30), path, &source) < 0) return nullptr;
    if (!source || source->isFolder || !source->payload) {
        ReportErrorAtLineF(ERR_LAYER_NO_SHARE_SOURCE, 1, CommandName(), path);
        return nullptr;
    }
    return static_cast<LayerRecord*>(source->payload);
}

// A new image layer: 0 made, 1 nothing to do (return 0), -1 failed. The share source is found before
// the node is made, so a missing source leaves no node without a record behind.
int CreateImageLayer(LayerSetState& s)
{
    const bool load = LayerArgGiven(29), share = LayerArgGiven(30);
    if (!load && !share) {
        if (!g_reportMissingObject[SLOT_LAYER_SET]) return 1;
        ReportErrorAtLineF(ERR_LAYER_MISSING, 1, CommandName(), s.path);
        return -1;
    }
    if (s.key < 0) return Fail(ERR_LAYER_NO_PRIORITY);
    LayerRecord* source = nullptr;
    if (!load) {
        if (LayerArgText(30)[0] == '\0') return -1;
        source = ShareSource();
        if (!source) return -1;
    }
    s.node = CreateNode(g_treeRoots[TREE_LAYERS], s.path, s.key, 0);
    if (!s.node) return -1;
    s.record = load ? CreateLayerRecord(s.node) : ShareLayerRecord(s.node, source);
    if (!s.record) {
        FreeLayerNode(s.node);
        return -1;
    }
    return 0;
}

// A new group: 0 made, 1 not enough arguments (return 0), -1 failed.
int CreateGroup(LayerSetState& s)
{
    if (LayerArgGiven(29) || LayerArgGiven(30)) return Fail(ERR_LAYER_IMAGE_ON_GROUP);
    if (s.width < 0 || s.height < 0 || s.key < 0) return 1;
    s.record = CreateGroupLayer(s.path, s.width, s.height, s.key);
    if (!s.record) return -1;
    s.node = FindNodeByPath(g_treeRoots[TREE_LAYERS], s.path, 1);
    return s.node ? 0 : -1;
}

int LoadImage(LayerSetState& s)
{
    if (!LayerArgGiven(29)) return 0;
    if (s.isGroup) return Fail(ERR_LAYER_IMAGE_ON_GROUP);
    MarkLayerDirty(s.node);
    if (LoadImageIntoLayer(s.record, LayerArgText(29)) != 0) {
        g_quitRequested = 1;
        return -1;
    }
    s.changed = 1;
    return 0;
}

// Argument 31: the blue bytes of a layer of the same size become this layer's alpha bytes.
int CopyAlphaFromBlue(LayerSetState& s)
{
    if (!LayerArgGiven(31) || LayerArgText(31)[0] == '\0') return 0;
    char path[PATH_SCRATCH_BYTES];
    ObjectNode* node = nullptr;
    if (ResolveLayerPath(LayerArgText(31), path, &node) < 0) return -1;
    if (!node || node->isFolder || !node->payload) return 0;
    const LayerRecord* source = static_cast<const LayerRecord*>(node->payload);
    LayerRecord* target = s.record;
    if (source->width != target->width || source->height != target->height) {
        ShowMessageBoxF(nullptr, "%s", "レイヤ画像とマスクレイヤ画像のサイズが異なります。");
        g_quitRequested = 1;
        return -1;
    }
    if (!source->pixels || !target->pixels) return 0;
    const int64_t count = int64_t(target->width) * target->height;
    for (int64_t i = 0; i < count; i++) target->pixels[4 * i + 3] = source->pixels[4 * i];
    target->hasAlpha = 1;
    return 0;
}

// Arguments 3 and 4: a new position marks the old area first.
void MoveLayer(LayerSetState& s)
{
    int64_t* fields[2] = {&s.record->x, &s.record->y};
    for (int i = 0; i < 2; i++) {
        const int id = 3 + i;
        if (!LayerArgGiven(id)) continue;
        const int64_t moved = ApplyArgOperator(LayerArgOp(id), *fields[i], LayerArgInt(id));
        if (moved == *fields[i]) continue;
        if (s.isGroup) MarkLayerChainDirty(s.node);
        else MarkLayerDirty(s.node);
        *fields[i] = moved;
        s.changed = 1;
    }
}

// The canvas or image resized for the command: false after 104030 at the instruction's line.
bool ResizePixels(PixelBuffer& pixels, int32_t width, int32_t height)
{
    if (ResizeLayerPixels(pixels, width, height)) return true;
    ReportErrorAtLineF(ERR_NO_MEMORY_TO_LOAD, 1, "");
    return false;
}

// One side of a group's canvas: with both sides above 0 the canvas is reallocated, cleared and composed.
int ResizeGroupSide(LayerSetState& s, int32_t* side, int32_t value)
{
    LayerRecord* r = s.record;
    MarkLayerChainDirty(s.node);
    *side = value;
    if (r->width <= 0 || r->height <= 0) return 0;
    r->fullRedraw = 1;
    r->dirtyRect = {0, 0, int64_t(r->width) - 1, int64_t(r->height) - 1};
    r->dirtyRectValid = 1;
    if (!ResizePixels(r->pixels, r->width, r->height)) return -1;
    std::memset(r->pixels.get(), 0, size_t(r->width) * size_t(r->height) * 4);
    MarkLayerChainDirty(s.node);
    ComposeLayerChildren(s.node, 1);
    return 0;
}

int ResizeGroup(LayerSetState& s)
{
    if (s.width >= 0 && ResizeGroupSide(s, &s.record->width, s.width) != 0) return -1;
    if (s.height >= 0 && ResizeGroupSide(s, &s.record->height, s.height) != 0) return -1;
    return 0;
}

// The image just loaded, cut or extended to width × height; new pixels are opaque black.
int ResizeImage(LayerSetState& s)
{
    if (s.width < 0 && s.height < 0) return 0;
    if (!LayerArgGiven(29)) return Fail(ERR_LAYER_SIZE_NO_IMAGE);
    if (s.width < 0 || s.height < 0) return Fail(ERR_LAYER_ONE_SIDE);
    LayerRecord* r = s.record;
    MarkLayerDirty(s.node);
    PixelBuffer image;
    if (!ResizePixels(image, s.width, s.height)) return -1;
    uint32_t* out = reinterpret_cast<uint32_t*>(image.get());
    std::fill(out, out + size_t(s.width) * size_t(s.height), 0xFF000000u);
    const int32_t w = std::min(r->width, s.width), h = std::min(r->height, s.height);
    for (int32_t y = 0; r->pixels && w > 0 && y < h; y++)
        std::memcpy(image.get() + size_t(y) * size_t(s.width) * 4, r->pixels.get() + size_t(y) * size_t(r->width) * 4,
                    size_t(w) * 4);
    r->pixels = std::move(image);
    r->width = s.width;
    r->height = s.height;
    MarkLayerDirty(s.node);
    return 0;
}

// Width or height as given; -1 (also when given as -1) means absent.
int32_t SideArg(int id) { return LayerArgGiven(id) ? int32_t(LayerArgInt(id)) : -1; }

// Finds or creates the layer: 0 go on, 1 return 0 at once, -1 failed.
int FindOrCreate(LayerSetState& s)
{
    const int32_t kind = ResolveLayerPath(LayerArgText(0), s.path, &s.node);
    if (kind < 0) return -1;
    s.isGroup = uint8_t(kind == 1);
    s.width = SideArg(5);
    s.height = SideArg(6);
    ApplyPriority(s);
    if (s.node) {
        s.record = static_cast<LayerRecord*>(s.node->payload);
        return s.record ? 0 : 1;
    }
    return s.isGroup ? CreateGroup(s) : CreateImageLayer(s);
}

int ApplyArgs(LayerSetState& s)
{
    if (LoadImage(s) != 0 || CopyAlphaFromBlue(s) != 0) return -1;
    if (LayerArgGiven(34) && StoreLayerMaskName(s.record, LayerArgText(34)) != 0) return -1;
    ApplyLayerShowArgs(s);
    MoveLayer(s);
    if (s.isGroup ? ResizeGroup(s) : ResizeImage(s)) return -1;
    ApplyLayerFieldArgs(s);
    if (LayerArgGiven(13)) CaptureScreenToLayer(s.node);
    if (s.changed) MarkLayerDirty(s.node);
    return 0;
}

}  // namespace

int CmdLayerSet()
{
    if (FetchCommandArgs(SLOT_LAYER_SET) != 0) return -1;
    LayerSetState s;
    const int found = FindOrCreate(s);
    if (found != 0) return found < 0 ? -1 : 0;
    return ApplyArgs(s);
}
