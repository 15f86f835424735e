// What one run of the image-operation command works on, and its selector table. Internal to
// graphics/image_op_*.cpp.
#pragma once
#include <cstdint>

#include "core/object_tree.h"

struct LayerRecord;

struct ImageOpState {
    ObjectNode* source = nullptr;
    ObjectNode* output = nullptr;  // layer mode 1 or 2
    ObjectNode* third = nullptr;   // layer mode 2
    LayerRecord* record = nullptr; // the source's
    int32_t layerMode = 0;
    int64_t width = 0, height = 0; // the source's size
    int64_t region[4] = {};        // args 6-9 as given (defaults 0, 0, width - 1, height - 1)
    int64_t clamped[4] = {};       // the same clamped to the source
    int64_t size[2] = {};          // args 10, 11
    int64_t rect100[4] = {};       // args 12-15
    int64_t size100[2] = {};       // args 16, 17
    int64_t value = 0;             // arg 4
};

// One selector: its argument id, the value range arg 4 must meet (when hasRange), the error for region
// arguments given (0: allowed) and for a missing output layer (0: not needed), whether its region is
// clamped, the operation, and its filter number and fill type.
struct ImageOpSelector {
    int32_t id;
    bool hasRange;
    int64_t min, max;
    int32_t regionError;
    int32_t outputError;
    bool clamped;
    int (*run)(const ImageOpState& state, const ImageOpSelector& row);
    int32_t filter;
    int32_t fillType;
};

// The selectors in the order of precedence, 46 and 47 included.
extern const ImageOpSelector IMAGE_OP_SELECTORS[];
extern const int32_t IMAGE_OP_SELECTOR_COUNT;

// A 64-bit script value saturated to the int32 range.
int32_t SaturateInt32(int64_t v);

// Argument access and reports of the command.
const char* ImageOpParamName(int param);
int ImageOpRangeError(int param, int64_t value, int64_t min, int64_t max);
int ImageOpSelectorError(int32_t code, int selector);
