// The argument ids of the layer-set command that only store a value: each table row names the id, how
// its operator applies, and the record field it reads and writes.
#include <cstring>

#include "core/errors.h"
#include "core/sjis.h"
#include "graphics/layer.h"
#include "graphics/layer_commands.h"
#include "script/args.h"

namespace {

// How an argument's value becomes the field's new value.
enum FieldRule : uint8_t {
    RULE_PLAIN,     // the value as given
    RULE_OPERATOR,  // ApplyArgOperator on the old value
    RULE_CLAMPED,   // ApplyArgOperatorClamped within min..max
    RULE_LOW_BYTE,  // the value's low byte
};

struct IntField {
    uint8_t id;
    FieldRule rule;
    int64_t min, max;
    int64_t (*get)(const LayerRecord*);
    void (*set)(LayerRecord*, int64_t);
};

#define LAYER_FIELD(name, type)                                                  \
    [](const LayerRecord* r) -> int64_t { return int64_t(r->name); },            \
    [](LayerRecord* r, int64_t v) { r->name = type(v); }

const IntField SHOW_FIELDS[] = {
    {1, RULE_PLAIN, 0, 0, LAYER_FIELD(visible, uint8_t)},
    {2, RULE_CLAMPED, 0, 256, LAYER_FIELD(opacity, int16_t)},
};

const IntField OTHER_FIELDS[] = {
    {33, RULE_CLAMPED, 0, 256, LAYER_FIELD(maskProgress, int16_t)},
    {35, RULE_PLAIN, 0, 0, LAYER_FIELD(maskVague, int16_t)},
    {36, RULE_PLAIN, 0, 0, LAYER_FIELD(blendMode, uint8_t)},
    {14, RULE_OPERATOR, 0, 0, LAYER_FIELD(drawParam[0], int64_t)},
    {15, RULE_OPERATOR, 0, 0, LAYER_FIELD(drawParam[1], int64_t)},
    {16, RULE_OPERATOR, 0, 0, LAYER_FIELD(drawParam[2], int64_t)},
    {17, RULE_OPERATOR, 0, 0, LAYER_FIELD(drawParam[3], int64_t)},
    {21, RULE_OPERATOR, 0, 0, LAYER_FIELD(spriteX, int64_t)},
    {22, RULE_OPERATOR, 0, 0, LAYER_FIELD(spriteY, int64_t)},
    {23, RULE_CLAMPED, 0, 256, LAYER_FIELD(userLevel, int32_t)},
    {24, RULE_CLAMPED, 0, 0x1000000, LAYER_FIELD(userColour, uint32_t)},
    {25, RULE_LOW_BYTE, 0, 0, LAYER_FIELD(userFlag, uint8_t)},
    {27, RULE_CLAMPED, 0, 256, LAYER_FIELD(gpuLevel, int16_t)},
    {28, RULE_CLAMPED, 0, 1, LAYER_FIELD(keepBuffer, uint8_t)},
};

#undef LAYER_FIELD

int64_t NewFieldValue(const IntField& field, int64_t old)
{
    const int64_t v = LayerArgInt(field.id);
    const int32_t op = LayerArgOp(field.id);
    switch (field.rule) {
    case RULE_OPERATOR: return ApplyArgOperator(op, old, v);
    case RULE_CLAMPED: return ApplyArgOperatorClamped(op, old, v, field.min, field.max);
    case RULE_LOW_BYTE: return int64_t(uint8_t(uint64_t(v)));
    default: return v;
    }
}

template <size_t N>
void ApplyFields(LayerSetState& state, const IntField (&fields)[N])
{
    for (const IntField& field : fields) {
        if (!LayerArgGiven(field.id)) continue;
        const int64_t old = field.get(state.record);
        field.set(state.record, NewFieldValue(field, old));
        if (field.get(state.record) != old) state.changed = 1;
    }
}

// The user floats take the operator in floating arithmetic; a division by 0 keeps the old value.
float ApplyFloatOperator(int32_t op, float old, double v)
{
    switch (op) {
    case 0: return float(v);
    case 1: return float(old + v);
    case 2: return float(old - v);
    case 3: return float(old * v);
    case 4: return v == 0.0 ? old : float(old / v);
    default: return old;
    }
}

void ApplyUserFloats(LayerSetState& state)
{
    for (int i = 0; i < 3; i++) {
        const int id = 18 + i;
        if (!LayerArgGiven(id)) continue;
        const float old = state.record->userFloats[i];
        state.record->userFloats[i] = ApplyFloatOperator(LayerArgOp(id), old, double(LayerArgInt(id)));
        if (state.record->userFloats[i] != old) state.changed = 1;
    }
}

// The length of at most `limit` bytes of the text that does not end inside a double-byte character.
size_t WholeCharacterLength(const char* text, size_t limit)
{
    size_t n = 0;
    while (text[n]) {
        const size_t step = IsSjisLeadByte(text[n]) && text[n + 1] ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    return n;
}

}  // namespace

void ApplyLayerShowArgs(LayerSetState& state) { ApplyFields(state, SHOW_FIELDS); }

void ApplyLayerFieldArgs(LayerSetState& state)
{
    ApplyFields(state, OTHER_FIELDS);
    ApplyUserFloats(state);
    if (LayerArgGiven(26)) {
        StoreLayerAttrText(state.record, LayerArgText(26));
        state.changed = 1;
    }
}

int StoreLayerMaskName(LayerRecord* record, const char* text)
{
    const size_t length = std::strlen(text);
    if (length > LAYER_TEXT_MAX) {
        ReportErrorAtLineF(ERROR_PATH_TOO_LONG, 1, text);
        return -1;
    }
    if (record->maskName) std::memcpy(record->maskName.get(), text, length + 1);
    return 0;
}

void StoreLayerAttrText(LayerRecord* record, const char* text)
{
    if (!record->attrText) return;
    const size_t length = WholeCharacterLength(text, LAYER_TEXT_MAX);
    std::memcpy(record->attrText.get(), text, length);
    record->attrText[length] = '\0';
}
