// The expression machine's variable items: plain reads (H), array references (V ... ')'), output
// references (v), and the pushes of variable elements and system values.
#include "common/le_load.h"
#include "core/errors.h"
#include "core/int_math.h"
#include "script/expr.h"
#include "script/expr_numbers.h"
#include "script/variables.h"

namespace {

struct VarItem {
    uint8_t marker;
    uint16_t id;
};

bool ReadVarItem(const uint8_t* payload, uint16_t length, VarItem* item)
{
    return ExprReadVarItem(payload, length, &item->marker, &item->id);
}

// Records element 0 before any check is made, so the globals name this variable even when the item
// then fails. For an array reference, CloseArrayReference later puts in the selected element.
void RememberVariable(const VarItem& item)
{
    g_exprVarId = item.id;
    g_exprVarElement = 0;
    g_exprMarker = item.marker;
}

// 108010 for a user id outside the table, or (when `needsDeclared`) one whose record is not declared.
bool MissingVariable(int32_t id, bool needsDeclared)
{
    if (id < FIRST_USER_VARIABLE) return false;
    const ScriptVariable* var = FindVariable(id);
    if (var && (!needsDeclared || var->type != VAR_NONE)) return false;
    ReportErrorAtLine(ERR_NO_VARIABLE, 1);
    return true;
}

// Tells the variable being declared from variables inside its indexes: an open reference raises
// g_exprIndexDepth above 0, so those are still checked and read as values.
bool DeclaringAtTopLevel() { return g_exprDimMode && g_exprIndexDepth == 0; }

int PushVariableElement(int32_t id, int64_t element, uint16_t pos)
{
    // The loop counter, which counted loops read on every pass, without the getters' round.
    int64_t counter = 0;
    // When the counter is not served, or another element is asked for, the ordinary pushes below
    // handle it.
    if (id == LOOP_COUNTER_ID && element == 0 && ExprLoopCounterServed(&counter)) {
        if (ExprIntContext()) ExprSetInt(pos, counter);
        else ExprSetReal(pos, double(counter));
        return 0;
    }
    return ExprIntContext() ? PushVarElementInt(id, element, pos) : PushVarElementReal(id, element, pos);
}

int ReadVariable(const uint8_t* payload, uint16_t length)
{
    VarItem item;
    if (!ReadVarItem(payload, length, &item)) return ExprRefuse();
    RememberVariable(item);
    // A declaration needs only the name, so nothing is pushed and an id without a variable is not
    // reported.
    if (DeclaringAtTopLevel()) return 0;
    // An undeclared record inside the table passes this check; its number then reads as 0.
    if (MissingVariable(item.id, false)) return -1;
    int pos = ExprReserveEntry();
    if (pos < 0) return -1;
    return PushVariableElement(item.id, 0, uint16_t(pos));
}

// Pushes a 0 as placeholder and opens a frame that remembers its position. The items that follow
// leave their index values above it until CloseArrayReference collects them; a reference inside an
// index opens a further frame.
int OpenArrayReference(const uint8_t* payload, uint16_t length)
{
    VarItem item;
    if (!ReadVarItem(payload, length, &item)) return ExprRefuse();
    RememberVariable(item);
    if (!DeclaringAtTopLevel() && MissingVariable(item.id, true)) return -1;
    // The placeholder's position is kept in a byte.
    if (g_exprIndexDepth >= EXPR_INDEX_FRAMES || g_exprTop >= EXPR_FRAME_POSITIONS) return ExprRefuse();
    int pos = ExprReserveEntry();
    if (pos < 0) return -1;
    // The id and marker are kept in the frame because variables read inside the indexes overwrite
    // g_exprVarId and g_exprMarker.
    g_exprIndexFrames[g_exprIndexDepth] = {uint8_t(pos), item.id, item.marker};
    g_exprIndexDepth++;
    ExprSetInt(uint16_t(pos), 0);
    return 0;
}

// The element number of the collected indexes for the variable's shape: 0, or -1 after 107010 when the
// count does not match its dimensions or an index lies outside its dimension.
int ElementOfIndexes(int32_t id, int64_t* element)
{
    const ScriptVariable* var = FindVariable(id);
    int dimCount = var ? var->dimCount : 0;
    // A variable without a record counts as having no dimensions, so only a reference without
    // indexes fits it, which gives element 0.
    if (g_exprIndexCount != dimCount) {
        ReportErrorAtLine(ERR_INDEX_RANGE, 1);
        return -1;
    }
    int64_t number = 0;
    for (int k = 0; k < dimCount; k++) {
        // As unsigned, an index of -1 becomes 4294967295, so the single upper-bound test below
        // also rejects negative indexes.
        uint32_t index = uint32_t(g_exprIndexValues[k]);
        if (var->dims[k] < 1 || index > uint32_t(var->dims[k] - 1)) {
            ReportErrorAtLine(ERR_INDEX_RANGE, 1);
            return -1;
        }
        // The last index varies fastest: dimensions 3 and 4 with indexes 2 and 1 give 2, then 2 *
        // 4 + 1 = 9.
        number = number * var->dims[k] + index;
    }
    *element = number;
    return 0;
}

int CloseArrayReference(const uint8_t*, uint16_t)
{
    if (g_exprIndexDepth == 0) return ExprRefuse();
    const ExprIndexFrame frame = g_exprIndexFrames[g_exprIndexDepth - 1];
    // The frame is closed before DeclaringAtTopLevel is asked, so the answer tells whether this
    // reference is itself the outermost one.
    g_exprIndexDepth--;
    // Everything above the placeholder is an index: a placeholder at 2 with g_exprTop at 5 gives 2
    // indexes.
    int count = g_exprTop - frame.stackPos - 1;
    if (count > EXPR_MAX_INDEXES) {
        if (DeclaringAtTopLevel()) {
            ReportErrorAtLineF(ERR_TOO_MANY_DIMS, 1, int32_t(count), int32_t(EXPR_MAX_INDEXES));
            return -1;
        }
        return ExprRefuse();
    }
    for (int k = 0; k < count; k++) {
        uint16_t pos = uint16_t(frame.stackPos + 1 + k);
        if (ExprIsText(pos)) {
            ReportErrorAtLine(ERR_TEXT_NUMBER_MIX, 1);
            return -1;
        }
        g_exprIndexValues[k] = g_exprIntStack[pos];
    }
    g_exprIndexCount = uint8_t(count);
    g_exprVarId = frame.varId;
    g_exprMarker = frame.marker;
    // In a declaration the collected values and their count stay in the globals; no element is
    // looked up and the stack is left as it is.
    if (DeclaringAtTopLevel()) return 0;
    int64_t element = 0;
    if (ElementOfIndexes(frame.varId, &element) != 0) return -1;
    g_exprVarElement = element;
    // Drops the indexes, leaving the placeholder as the top entry, which the element's value then
    // replaces.
    g_exprTop = uint16_t(frame.stackPos + 1);
    return PushVariableElement(frame.varId, element, frame.stackPos);
}

// Names a variable without reading it: g_exprOutputRef is set and a 0 is pushed in place of the
// value. A user variable must already be declared.
int OutputReference(const uint8_t* payload, uint16_t length)
{
    VarItem item;
    if (!ReadVarItem(payload, length, &item)) return ExprRefuse();
    RememberVariable(item);
    if (MissingVariable(item.id, true)) return -1;
    g_exprOutputRef = 1;
    int pos = ExprReserveEntry();
    if (pos < 0) return -1;
    ExprSetInt(uint16_t(pos), 0);
    return 0;
}

// A system text or a text element as a text entry.
int PushVarText(int32_t id, int64_t element, uint16_t pos)
{
    const char* text = element >= 0 && element <= INT32_MAX ? GetVarElementString(id, int32_t(element)) : nullptr;
    return PushTextCopy(pos, text ? text : "");
}

// Element numbers beyond the getters' 32-bit range read as out of range.
int32_t ElementArg(int64_t element) { return element >= 0 && element <= INT32_MAX ? int32_t(element) : -1; }

}  // namespace

// False means the variable is a text and `value` is untouched, so the caller pushes a text
// instead. A missing or undeclared variable gives 0.
bool ExprVarNumberInt(int32_t id, int64_t element, int64_t* value)
{
    const ScriptVariable* var = FindVariable(id);
    switch (var ? var->type : uint8_t(VAR_NONE)) {
    case VAR_TEXT: return false;
    case VAR_REAL: *value = FloatToInt(VariableElementFloat(*var, id, ElementArg(element))); return true;
    case VAR_INT: *value = VariableElementInt(*var, id, ElementArg(element)); return true;
    default: *value = 0; return true;
    }
}

bool ExprVarNumberReal(int32_t id, int64_t element, double* value)
{
    const ScriptVariable* var = FindVariable(id);
    switch (var ? var->type : uint8_t(VAR_NONE)) {
    case VAR_TEXT: return false;
    case VAR_REAL: *value = VariableElementFloat(*var, id, ElementArg(element)); return true;
    case VAR_INT: *value = double(VariableElementInt(*var, id, ElementArg(element))); return true;
    default: *value = 0.0; return true;
    }
}

int PushVarElementInt(int32_t id, int64_t element, uint16_t pos)
{
    int64_t value = 0;
    if (!ExprVarNumberInt(id, element, &value)) return PushVarText(id, element, pos);
    ExprSetInt(pos, value);
    return 0;
}

int PushVarElementReal(int32_t id, int64_t element, uint16_t pos)
{
    double value = 0.0;
    if (!ExprVarNumberReal(id, element, &value)) return PushVarText(id, element, pos);
    ExprSetReal(pos, value);
    return 0;
}

// Needs at least three bytes, the marker and then the id with its low byte first: 05 34 12 gives
// marker 5 and id 0x1234. On false neither output is written.
bool ExprReadVarItem(const uint8_t* payload, uint16_t length, uint8_t* marker, uint16_t* id)
{
    if (length < 3) return false;
    *marker = payload[0];
    *id = LoadU16Le(payload + 1);
    return true;
}

// Fails without a report of its own; g_exprUsedVariable records that a variable was the cause.
int ExprRejectVariable(const uint8_t*, uint16_t)
{
    g_exprUsedVariable = 1;
    return -1;
}

void RegisterExprVariableOpcodes(int allowVariables)
{
    // Registered even when variables are not allowed; without an open reference its handler
    // refuses the item.
    g_exprOpcodes[')'] = CloseArrayReference;
    g_exprOpcodes['H'] = allowVariables ? ReadVariable : ExprRejectVariable;
    g_exprOpcodes['V'] = allowVariables ? OpenArrayReference : ExprRejectVariable;
    g_exprOpcodes['v'] = allowVariables ? OutputReference : ExprRejectVariable;
}
