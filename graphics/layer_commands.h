// The layer commands of the scripts: create and change (slot 1), delete (slot 3) and query (slot 4)
// layers of the layer tree, addressed by argument id through g_commandArgs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/object_tree.h"

struct LayerRecord;

constexpr uint8_t SLOT_LAYER_SET = 1;
constexpr uint8_t SLOT_LAYER_IMAGE_OP = 2;
constexpr uint8_t SLOT_LAYER_DELETE = 3;
constexpr uint8_t SLOT_LAYER_QUERY = 4;

// Error codes of the layer commands (all fatal, reported at the instruction's line).
constexpr int32_t ERR_LAYER_NO_PRIORITY = 100240;     // command
constexpr int32_t ERR_LAYER_ONE_SIDE = 100243;        // command
constexpr int32_t ERR_LAYER_SIZE_NO_IMAGE = 100244;   // command
constexpr int32_t ERR_LAYER_MISSING = 101230;         // command, path
constexpr int32_t ERR_LAYER_NO_SHARE_SOURCE = 101250; // command, path
constexpr int32_t ERR_LAYER_IMAGE_ON_GROUP = 101280;  // command
constexpr int32_t ERR_LAYER_QUERY_POINT = 101295;     // command, parameter
// The image-operation command's.
constexpr int32_t ERR_IMAGE_OP_SWAP_REGION = 101281;    // command, selector
constexpr int32_t ERR_IMAGE_OP_ROTATE_REGION = 101282;  // command, selector
constexpr int32_t ERR_IMAGE_OP_MOSAIC_REGION = 101283;  // command, selector
constexpr int32_t ERR_IMAGE_OP_DIFFUSE_REGION = 101284; // command, selector
constexpr int32_t ERR_IMAGE_OP_GROUP_OUTPUT = 101291;   // command, resolved path
constexpr int32_t ERR_IMAGE_OP_COPY_OUTPUT = 101296;    // command, selector
constexpr int32_t ERR_IMAGE_OP_SWAP_OUTPUT = 101297;    // command, selector
constexpr int32_t ERR_IMAGE_OP_BLEND_OUTPUT = 101298;   // command, selector

// Texts stored in a layer (mask name, attribute text) hold at most this many bytes.
constexpr size_t LAYER_TEXT_MAX = 260;

// The argument of an id in the fetched arguments: whether it is given, its value, operator and text
// (the empty text when it is not given).
bool LayerArgGiven(int id);
int64_t LayerArgInt(int id);
int32_t LayerArgOp(int id);
const char* LayerArgText(int id);

// Resolves a script's layer path against the layer base path into `out` (PATH_SCRATCH_BYTES) and finds
// the node of the path's kind: 1 a group path, 0 an image path, -1 after the resolver's report. *node is
// the node or NULL.
int32_t ResolveLayerPath(const char* path, char* out, ObjectNode** node);

// What one run of the layer-set command works on.
struct LayerSetState {
    ObjectNode* node = nullptr;
    LayerRecord* record = nullptr;
    uint8_t isGroup = 0;
    uint8_t changed = 0;
    int32_t width = -1, height = -1;  // -1: not given
    int64_t key = -1;                 // -1: not given
    char path[PATH_SCRATCH_BYTES] = "";
};

// The numeric fields set by the layer-set command without side effects of their own: visibility and
// opacity (ApplyLayerShowArgs), and mask progress, edge, blend mode, drawing parameters, user and GPU
// fields (ApplyLayerFieldArgs). Each sets state.changed when a stored value differs.
void ApplyLayerShowArgs(LayerSetState& state);
void ApplyLayerFieldArgs(LayerSetState& state);

// Copies a text argument into a layer text of LAYER_TEXT_BYTES: the mask name is refused when longer
// than LAYER_TEXT_MAX (ERROR_PATH_TOO_LONG, fatal: a shortened name could name another layer) and gives
// -1; the attribute text is cut at LAYER_TEXT_MAX bytes, never inside a double-byte character. 0.
int StoreLayerMaskName(LayerRecord* record, const char* text);
void StoreLayerAttrText(LayerRecord* record, const char* text);

// Capture of window 0's last GPU-presented screen into the layer's pixels (graphics/gpu_tiles.h).
// Without a device, or before the first GPU present, the layer is unchanged. 0.
int CaptureScreenToLayer(ObjectNode* node);

int CmdLayerSet();
// The image-operation command (slot 2): 0 to go on, -1 to end the thread's slice.
int CmdLayerImageOp();
int CmdLayerDelete();
int CmdLayerQuery();
