// Exchanging and deleting layer nodes. A record may be carried by several nodes (refCount); it and its
// buffers go with the last of them.
#include <utility>

#include "core/object_tree.h"
#include "core/window_record.h"
#include "graphics/gpu_tiles.h"
#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "graphics/message_text.h"

uint8_t g_dragMapEnabled = 0;
ObjectNode* g_dragMapNode = nullptr;
LayerRecord* g_dragMapLayer = nullptr;

namespace {

LayerRecord* RecordOf(const ObjectNode* node) { return static_cast<LayerRecord*>(node->payload); }

// Windows show nodes, not records: every window whose root is this node loses it, whatever the record's
// flag says (start-up and rebinding leave the flag behind, and nodes sharing a record share it). The flag
// then stays set only while some other window still shows a node carrying the record.
// Whether some window still shows a node carrying the record.
uint8_t StillShown(const LayerRecord* record)
{
    for (const WindowRecord* window : g_windowRecords)
        if (window && window->rootLayer && window->rootLayer->payload == record) return 1;
    return 0;
}

void ClearWindowRoots(const ObjectNode* node, LayerRecord* record)
{
    for (WindowRecord* window : g_windowRecords)
        if (window && window->rootLayer == node) window->rootLayer = nullptr;
    if (record) record->isWindowRoot = StillShown(record);
}

void ReleaseRecord(LayerRecord* record)
{
    ReleaseTileTextures(record);
    FreeGifFrames(record);
    if (g_dragMapLayer == record) g_dragMapLayer = nullptr;
    delete record;  // the image, the mask name and the text attribute go with it
}

void SwapNames(ObjectNode* a, ObjectNode* b)
{
    std::swap(a->name, b->name);
    std::swap(a->nameLength, b->nameLength);
    // The hash carries the node's own kind in its top bit, so it is made again rather than exchanged: a
    // group and an image layer that swap names stay a group and an image layer.
    a->nameHash = NodeNameHash(a->name, size_t(a->nameLength), a->isFolder);
    b->nameHash = NodeNameHash(b->name, size_t(b->nameLength), b->isFolder);
}

void SwapRecordFields(LayerRecord* a, LayerRecord* b, int32_t mode)
{
    if (mode != SWAP_POSITIONS && mode != SWAP_ATTRIBUTES) return;
    std::swap(a->x, b->x);
    std::swap(a->y, b->y);
    if (mode != SWAP_ATTRIBUTES) return;
    std::swap(a->visible, b->visible);
    std::swap(a->opacity, b->opacity);
    std::swap(a->maskProgress, b->maskProgress);
    std::swap(a->maskVague, b->maskVague);
    std::swap(a->blendMode, b->blendMode);
}

}  // namespace

int SwapLayerPriorities(ObjectNode* a, ObjectNode* b)
{
    if (!a || !b) return -1;
    int64_t keyA = a->sortKey, keyB = b->sortKey;
    SetNodeSortKey(a, keyB);
    SetNodeSortKey(b, keyA);
    return 0;
}

int SwapLayers(ObjectNode* a, ObjectNode* b, int32_t mode)
{
    if (!a || !b) return -1;
    MarkLayerDirty(a);
    MarkLayerDirty(b);
    SwapLayerPriorities(a, b);
    SwapNames(a, b);
    LayerRecord* ra = RecordOf(a);
    LayerRecord* rb = RecordOf(b);
    if (ra && rb && ra != rb) SwapRecordFields(ra, rb, mode);
    return 0;
}

void BindWindowRoot(WindowRecord* window, ObjectNode* node)
{
    ObjectNode* old = window->rootLayer;
    window->rootLayer = nullptr;
    if (old && old->payload) RecordOf(old)->isWindowRoot = StillShown(RecordOf(old));
    window->rootLayer = node;
    if (node && node->payload) RecordOf(node)->isWindowRoot = 1;
}

void FreeLayerNode(ObjectNode* node)
{
    if (!node) return;
    LayerRecord* record = RecordOf(node);
    ClearWindowRoots(node, record);
    if (g_dragMapNode == node) g_dragMapNode = nullptr;
    ForgetMessageTarget(node);
    UnlinkTreeNode(node);
    if (record && record->refCount > 0 && --record->refCount == 0) ReleaseRecord(record);
    node->payload = nullptr;
    FreeTreeNode(node);
}

void FreeLayerChildren(ObjectNode* node)
{
    if (!node) return;
    for (ObjectNode* child = node->firstChild; child;) {
        ObjectNode* next = child->nextSibling;
        if (child->isFolder) FreeLayerChildren(child);
        FreeLayerNode(child);
        child = next;
    }
}

void DeleteLayerTree(ObjectNode* node)
{
    FreeLayerChildren(node);
    FreeLayerNode(node);
}
