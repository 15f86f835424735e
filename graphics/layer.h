// Layer records: the payload of every node of the layer tree. A leaf is an image layer; a folder is a
// group layer whose canvas is composed from its children.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/gpu_device.h"

struct ObjectNode;
struct WindowRecord;
struct GifFrame;

// Four signed 64-bit pixel coordinates, all inclusive.
struct Rect64 {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// The empty update rectangle.
constexpr Rect64 EMPTY_RECT64 = {999999999, 999999999, -999999999, -999999999};

// Layer texts (mask name, text attribute) hold at most 260 bytes and their NUL.
constexpr size_t LAYER_TEXT_BYTES = 261;
// Frames of a GIF image a record can hold, and GPU tiles of a layer.
constexpr int GIF_FRAME_SLOTS = 8192;
constexpr int LAYER_TILE_SLOTS = 256;

// A block from the C heap: pixel buffers are resized in place with std::realloc.
struct HeapFree {
    void operator()(void* p) const { std::free(p); }
};
// 32-bit pixels B, G, R, A, rows top to bottom, stride width × 4, with one spare row and 4 spare bytes:
// width × 4 × (height + 1) + 4 bytes.
using PixelBuffer = std::unique_ptr<uint8_t[], HeapFree>;

// The size of a buffer for width × height pixels, or -1 for a negative side or a size past int64.
inline int64_t PixelBufferBytes(int32_t width, int32_t height)
{
    int64_t row = 0, bytes = 0;
    if (width < 0 || height < 0 || __builtin_mul_overflow(int64_t(width), int64_t(4), &row) ||
        __builtin_mul_overflow(row, int64_t(height) + 1, &bytes) || __builtin_add_overflow(bytes, int64_t(4), &bytes))
        return -1;
    return bytes;
}

// Made zeroed; AllocLayerRecord gives a new layer its defaults. Shared by refCount nodes; the last one
// to go releases it with delete.
struct LayerRecord {
    uint8_t isWindowRoot = 0;     // some window shows this layer
    uint8_t isMessageTarget = 0;  // the message text draws into this layer
    int32_t dirtyCount = 0;       // times dirtyRect was started afresh since the last reset
    Rect64 updateRect;            // canvas area recomposed since the last presentation
    Rect64 dirtyRect;             // canvas area to recompose (for a child: in its group's coordinates)
    uint8_t dirtyRectValid = 0;
    uint8_t fullRedraw = 0;       // the whole canvas changed
    std::unique_ptr<char[]> maskName;  // LAYER_TEXT_BYTES: path of the mask layer, "" = none
    int64_t refCount = 0;         // layer nodes that carry this record
    int64_t x = 0, y = 0;         // top-left pixel in the parent's canvas
    int32_t width = 0, height = 0;
    int16_t opacity = 0;          // 0..256, 256 opaque
    int16_t maskProgress = 0;     // 0..256, 256 mask inactive
    int16_t maskVague = 0;        // mask edge sharpness, 256 hard
    uint8_t hasAlpha = 0;         // the alpha bytes are used when composing
    uint8_t blendMode = 0;        // 0..18
    uint8_t visible = 0;
    PixelBuffer pixels;           // the image, or a group's canvas: width × height
    uint8_t changed = 0;          // the canvas must be recomposed
    uint8_t keepBuffer = 0;       // scaling reuses the output buffer when shrinking
    GifFrame** gifFrames = nullptr;  // GIF_FRAME_SLOTS frames of a GIF image, or NULL
    uint8_t gpuOnly = 0;          // skipped by the processor compositor
    uint8_t mipSelector = 0, tilesX = 0, tilesY = 0;
    int32_t tileLimitX = 0, tileLimitY = 0;
    int32_t tileWidth[32] = {}, tileHeight[32] = {};
    int64_t drawParam[4] = {};    // 1/100 units, GPU tile drawing
    int64_t spriteX = 0, spriteY = 0;
    float userFloats[3] = {};
    int32_t userLevel = 0;        // 0..256
    uint32_t userColour = 0;
    uint8_t userFlag = 0;
    std::unique_ptr<char[]> attrText;  // LAYER_TEXT_BYTES: text attribute set by the layer command
    int16_t gpuLevel = 0;         // 0..256
    GpuHandle tileTextures[LAYER_TILE_SLOTS] = {};  // GPU textures of the tiles, row-major
};

// Gives the node a new record with the defaults of a new layer: 0 done, 1 failed (a NULL node does
// nothing; out of memory is reported, 100010 fatal, and the node keeps no payload).
int AllocLayerRecord(ObjectNode* node);
// AllocLayerRecord's record, or NULL.
LayerRecord* CreateLayerRecord(ObjectNode* node);
// Lets the node show an existing record too (refCount + 1); answers the record, NULL for a NULL node or
// record.
LayerRecord* ShareLayerRecord(ObjectNode* node, LayerRecord* record);

// Makes a group layer (a folder of the layer tree) at path with a zeroed canvas of width × height, sorted
// among its siblings by priority, marked wholly changed up the tree. Its record, or NULL after a fatal
// report (900020 no path, 100230 a missing folder, 100010 out of memory, 104030 no canvas).
LayerRecord* CreateGroupLayer(const char* path, int32_t width, int32_t height, int64_t priority);

// Marks the area the node's layer covers (its position and size) as changed in every ancestor whose
// canvas it touches; each ancestor passes its own whole rectangle on to the next. A NULL node does
// nothing. 0.
int MarkLayerDirty(ObjectNode* node);
// Marks the node and every ancestor up to the first node without a record as changed, each over its
// whole canvas (0, 0, width - 1, height - 1): for a new or resized group. 0.
int MarkLayerChainDirty(ObjectNode* node);
// Marks the layer's whole canvas for recomposition and its picture as changed.
void MarkWholeCanvasChanged(LayerRecord* record);

// Resizes (or, when empty, allocates) the buffer to the PixelBuffer size of width × height, keeping the
// old bytes as realloc does. The new buffer, or NULL with the buffer left as it was after a fatal report:
// 100010 naming `name` when one is given, 104030 when not (also for a negative side).
uint8_t* AllocLayerPixels(PixelBuffer& pixels, int32_t width, int32_t height, const char* name);
// The same without a report: for callers that report the failure themselves.
uint8_t* ResizeLayerPixels(PixelBuffer& pixels, int32_t width, int32_t height);
// Test seam: while set, every AllocLayerPixels or ResizeLayerPixels call for which refuse(width, height)
// answers true fails as if memory had run out (the same report, the buffer left as it was).
void SetLayerPixelsAllocRefusal(bool (*refuse)(int32_t width, int32_t height));
// Every pixel of the record's image whose alpha byte is 0 becomes the neutral 0x00808080.
void NormalizeTransparentPixels(LayerRecord* record);
// Restarts the frame deadline's reference at the current time, so that a long load is not lateness:
// the frame pacing registers how at start-up; without it nothing happens.
void ResetFrameClock();
void SetFrameClockReset(void (*reset)());

// The drag map: a layer whose non-black pixels drag the window as a title bar does. One for all windows.
// The window command sets it; freeing the layer's node or record clears the pointer to it.
extern uint8_t g_dragMapEnabled;
extern ObjectNode* g_dragMapNode;
extern LayerRecord* g_dragMapLayer;

// Modes of SwapLayers: what the two records exchange besides the nodes' names and priorities.
constexpr int32_t SWAP_NAMES = 0;
constexpr int32_t SWAP_POSITIONS = 1;
constexpr int32_t SWAP_ATTRIBUTES = 2;  // x, y, visible, opacity, mask progress and vague, blend mode
// Exchanges two layers: both old areas are marked, then priorities and names (with lengths and hashes)
// change places, and with mode 1 or 2 the record fields above. 0, or -1 (nothing done) for a NULL node.
int SwapLayers(ObjectNode* a, ObjectNode* b, int32_t mode);
// Each node takes the other's sort key and moves to its place among its own siblings. 0, or -1 (nothing
// done) for a NULL node.
int SwapLayerPriorities(ObjectNode* a, ObjectNode* b);

// Makes the node the window's root layer: the old root's record stays marked as a window root only while
// another window shows a node carrying it; the new one's is marked.
void BindWindowRoot(WindowRecord* window, ObjectNode* node);
// Deletes one layer node: clears every window root, the drag map and the message target that name it,
// unlinks it and frees it; its record goes with the last node that carries it. Children are not freed.
void FreeLayerNode(ObjectNode* node);
// Deletes every descendant of the node (the node stays).
void FreeLayerChildren(ObjectNode* node);
// Deletes the node with all its descendants.
void DeleteLayerTree(ObjectNode* node);
