// Layer records: a new layer's defaults, and sharing one record between layer nodes.
#include <new>

#include "core/object_tree.h"
#include "graphics/layer.h"

// The unique_ptr holds the half-built record until both text buffers exist, so a failure frees
// what was made and leaves the node's payload as it was.
int AllocLayerRecord(ObjectNode* node)
{
    if (!node) return 1;
    std::unique_ptr<LayerRecord> record(NewZeroedRecord<LayerRecord>());
    if (!record) return 1;
    record->maskName.reset(new (std::nothrow) char[LAYER_TEXT_BYTES]());
    record->attrText.reset(new (std::nothrow) char[LAYER_TEXT_BYTES]());
    if (!record->maskName || !record->attrText) {
        ReportNodeOutOfMemory();
        return 1;
    }
    record->visible = 1;
    record->opacity = 256;
    record->width = 1;
    record->height = 1;
    record->maskProgress = 256;
    record->userLevel = 128;
    record->userColour = 0x808080;
    record->hasAlpha = 0;
    record->refCount = 1;
    // From here the node carries the record's first reference; FreeLayerNode counts it down and
    // deletes the record at 0.
    node->payload = record.release();
    return 0;
}

LayerRecord* CreateLayerRecord(ObjectNode* node)
{
    if (AllocLayerRecord(node) != 0) return nullptr;
    return static_cast<LayerRecord*>(node->payload);
}

LayerRecord* ShareLayerRecord(ObjectNode* node, LayerRecord* record)
{
    if (!node || !record) return nullptr;
    // The old payload is overwritten, not released, so the node must not carry a record yet.
    node->payload = record;
    record->refCount++;
    return record;
}
