// The save-data commands: slot 69 builds pending memory slots from a variable or a layer and writes
// them into a save file, slot 40 loads one slot back, slot 70 drops the pending slots and slot 71 only
// evaluates its arguments. Arguments by id (69 and 40 alike): 0 the file name, 1 the slot number
// (1..1024), 2 the variable (its reference: the whole variable for an output reference, else the element),
// 3 a layer path (the layer instead of the variable).
#pragma once
#include <cstdint>
#include <string>

#include "core/object_tree.h"
#include "resource/save_format.h"

constexpr uint8_t SLOT_SAVE_DATA_LOAD = 40;
constexpr uint8_t SLOT_SAVE_DATA_WRITE = 69;
constexpr uint8_t SLOT_SAVE_DATA_DISCARD = 70;
constexpr uint8_t SLOT_SAVE_ARGS_ONLY = 71;

constexpr int32_t SAVE_LAYER_BLOCK_BYTES = 1520;
constexpr uint32_t SAVE_LAYER_WIDTH_AT = 104;   // in the layer block
constexpr uint32_t SAVE_LAYER_HEIGHT_AT = 108;
constexpr uint32_t SAVE_LAYER_PIXELS_AT = 1528;  // in the layer payload

// What one command works on: the layer of id 3, or the variable reference of id 2.
struct SaveTarget {
    uint8_t command = 0;
    ObjectNode* layer = nullptr;
    char layerPath[PATH_SCRATCH_BYTES] = "";
    int32_t varId = 0;
    int32_t varElement = 0;
    uint8_t whole = 0;  // the whole variable, else the element
};

// The command's name and the name of one of its parameters, "" when it has none.
const char* SaveCommandName(uint8_t command);
const char* SaveParamName(uint8_t command, int param);

// The end of building a pending slot: 0, or -1 after reporting 100010 for a buffer that could not be had
// or a record too large for the format (a compressor failure has shown its box).
int FinishSaveSlotBuild(int result);

// An upper bound of the target's payload: a layer w x 4 x h + 1540; an element 32, or its text's length
// + 28; a whole variable 20 + 4 per dimension + 8 per element + 4, or for texts + 4 + the sum of each
// element's length + 4.
int64_t EstimateSaveSlotSize(const SaveTarget& target);

// Builds pending slot `slot` from the variable: 0, or -1 after a report (108070 above SAVE_MAX_DATA_BYTES
// data bytes, 100010 when memory runs out or the record is too large) or the compressor's failure.
int BuildVariableSaveSlot(const SaveTarget& target, int32_t slot);
// Builds pending slot `slot` from the layer's image: the same results (100010 also for more pixels than an
// image of 8192 x 8192 has, which no read would take back).
int BuildLayerSaveSlot(const SaveTarget& target, int32_t slot);

// Loads an inflated payload of `size` bytes into the variable: 0, or -1 after a report.
int LoadVariableSaveSlot(const SaveTarget& target, uint8_t kind, const uint8_t* payload, uint32_t size);
// Loads it into the layer: the node is replaced by a new leaf of the same name with the saved size and
// pixels, default properties and sort key 1. Every check and the new pixel buffer come before the old
// node goes. 0, or -1 after a report (the layer as it was).
int LoadLayerSaveSlot(SaveTarget& target, uint8_t kind, const uint8_t* payload, uint32_t size,
                      const std::string& fileName);

int CmdSaveDataLoad();
int CmdSaveDataWrite();
int CmdSaveDataDiscard();
int CmdArgsOnly71();
