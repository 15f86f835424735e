// Script variables: the variable table, element access, allocation, the assignment operators, the
// declare and assignment commands, and the system variables behind ids 0..999.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/int_math.h"

// Variable types.
enum : uint8_t { VAR_NONE = 0, VAR_INT = 1, VAR_REAL = 2, VAR_TEXT = 3 };

constexpr int MAX_VAR_DIMS = 8;
constexpr int64_t MAX_VAR_ELEMENTS = 4000000;
constexpr int32_t FIRST_USER_VARIABLE = 1000;  // ids below are system variables
constexpr size_t WORK_TEXT_BYTES = 4096;       // the work text buffers and the system text buffer
constexpr size_t SYSTEM_TEXT_BYTES = 8192;     // a system text as read: the message text holds 8191 bytes

// Error codes of the variable store.
constexpr int32_t ERR_TOO_MANY_ELEMENTS = 101100;  // argument: the limit
constexpr int32_t ERR_NO_ELEMENTS = 101110;        // a dimension below 1
constexpr int32_t ERR_WRONG_VALUE_TYPE = 101140;
constexpr int32_t ERR_SYSTEM_READ_ONLY = 101150;
constexpr int32_t ERR_NO_VARIABLE = 108010;        // an id of 1000 or more without a variable record
constexpr int32_t ERR_BAD_ASSIGN_OP = 900320;      // an assignment operator above 8 on a number
constexpr int32_t ERR_TOO_MANY_DIMS = 900330;      // a shape of more than 8 dimensions

// One variable. Only the storage of its type is used: `ints`, `reals` or `texts`, each with
// `elementCount` entries, row-major (the last index varies fastest).
struct ScriptVariable {
    uint8_t type = VAR_NONE;
    uint8_t dimCount = 0;               // 0 for a single value, up to 8
    int32_t dims[MAX_VAR_DIMS] = {};    // entries beyond dimCount are 0
    int64_t elementCount = 0;           // 1..4,000,000 once declared
    std::vector<int64_t> ints;
    std::vector<double> reals;
    std::vector<std::string> texts;     // each element's buffer only grows
};

// A shape before it is given to a variable.
struct VarShape {
    uint8_t dimCount = 0;
    int32_t dims[MAX_VAR_DIMS] = {};
};

// Entry id of g_variables is the record of variable id; g_variableTableSize entries.
extern std::vector<ScriptVariable> g_variables;
extern int32_t g_variableTableSize;
// The generation of the variables' shapes, from 1: it moves on at every change of the table or of a
// variable's type, element count or storage, so that what was resolved against them (a storage address,
// say) can tell it has gone stale. Only script/variable_store.cpp changes shapes.
extern uint64_t g_variableShapes;

// Makes a table of `count` undeclared records (every old record is dropped). 0, or -1 after 100010.
int AllocVariableTable(int32_t count);
// The record of an id inside the table, else NULL.
inline ScriptVariable* FindVariable(int64_t id)
{
    if (id < 0 || id >= g_variableTableSize || uint64_t(id) >= g_variables.size()) return nullptr;
    return &g_variables[size_t(id)];
}

// An element of a user variable as a number, converted from the variable's own type: 0 or 0.0 for an
// element out of range or a variable that holds no numbers.
inline int64_t UserElementInt(const ScriptVariable& var, int32_t element)
{
    if (element < 0 || element >= var.elementCount) return 0;
    const size_t e = size_t(element);
    if (var.type == VAR_INT && e < var.ints.size()) return var.ints[e];
    if (var.type == VAR_REAL && e < var.reals.size()) return FloatToInt(var.reals[e]);
    return 0;
}

inline double UserElementFloat(const ScriptVariable& var, int32_t element)
{
    if (element < 0 || element >= var.elementCount) return 0.0;
    const size_t e = size_t(element);
    if (var.type == VAR_REAL && e < var.reals.size()) return var.reals[e];
    if (var.type == VAR_INT && e < var.ints.size()) return double(var.ints[e]);
    return 0.0;
}

// Element access. An id outside the table or an element below 0 or not below the element count is out of
// range: getters give 0, 0.0 or NULL, setters do nothing and give -1 without a report. Ids below 1000 read
// the system values, the element being the sub-index. The number getters convert from the variable's own
// type (a floating element read as an integer is truncated toward zero; a text reads 0).
int64_t GetVarElementInt(int32_t id, int32_t element);
double GetVarElementFloat(int32_t id, int32_t element);
// The same for the variable `id` whose record the caller has found.
int64_t VariableElementInt(const ScriptVariable& var, int32_t id, int32_t element);
double VariableElementFloat(const ScriptVariable& var, int32_t id, int32_t element);
// The element's text, valid until the element is next stored; NULL out of range or for a variable that is
// not VAR_TEXT. A system text is produced first and stored into the variable's own element.
char* GetVarElementString(int32_t id, int32_t element);
// VAR_INT stores, VAR_REAL stores the converted value; another type reports 101140 (fatal) and gives 0.
int SetVarElementInt(int32_t id, int32_t element, int64_t value);
int SetVarElementFloat(int32_t id, int32_t element, double value);
// VAR_TEXT only (another type: 101140, -1). The N form stores `length` bytes and a NUL.
int SetVarElementString(int32_t id, int32_t element, const char* text);
int SetVarElementStringN(int32_t id, int32_t element, const char* bytes, size_t length);
// What a query stores for an object that is not there: 0, 0.0 or "" by the variable's type (nothing for
// an undeclared variable or an element out of range).
void SetVarElementEmpty(int32_t id, int32_t element);

// The element count of a shape: 0, or -1 after a fatal report (900330 above 8 dimensions, 101110 for a
// dimension below 1, 101100 above 4,000,000 elements).
int CountShapeElements(const VarShape& shape, int64_t* count);
// Recounts the variable's elements from its own dimensions: 0, or -1 after the report of
// CountShapeElements with the variable left as it was.
int RecountElements(int32_t id);

// Give the variable a type, a shape and storage with every element set to the value; 0 or -1. The forms
// with a shape check it before anything changes; the others take the variable's own dimensions. A failure
// (the shape's reports, 100010 when memory runs out, 108010 for an id outside the table) leaves type,
// dimensions, count and storage as they were.
int AllocIntArrayVar(int32_t id, int64_t value);
int AllocIntArrayVar(int32_t id, const VarShape& shape, int64_t value);
int AllocFloatArrayVar(int32_t id, double value);
int AllocFloatArrayVar(int32_t id, const VarShape& shape, double value);
int AllocStringArrayVar(int32_t id, const char* text, size_t length);
int AllocStringArrayVar(int32_t id, const VarShape& shape, const char* text, size_t length);
// Makes the variable one-dimensional with n elements, keeping the first ones and clearing new ones (0,
// 0.0 or an empty text); 0 or -1 (as above).
int ResizeVarDim1(int32_t id, int32_t n);

// The script side of a key counter: a held key takes only values above 0, a released key only values
// below 0; anything else stores 0. A slot outside the key table is left alone.
void StoreKeyCounter(int32_t slot, int64_t value);

// The compound assignment operators: entries 0..8 for integer elements (intOp), 9..17 for floating
// elements (floatOp), in the order =, +, -, *, /, %, and, or, xor. An element out of range is left alone;
// a divisor of 0 leaves the element as it was.
using AssignIntOp = void (*)(int32_t id, int32_t element, int64_t value);
using AssignFloatOp = void (*)(int32_t id, int32_t element, double value);
struct AssignOpEntry {
    AssignIntOp intOp = nullptr;
    AssignFloatOp floatOp = nullptr;
};
constexpr int ASSIGN_OP_COUNT = 9;
extern AssignOpEntry g_assignOps[2 * ASSIGN_OP_COUNT];
void RegisterAssignOps();

void AssignIntElement(int32_t id, int32_t element, int64_t value);
void AddAssignIntElement(int32_t id, int32_t element, int64_t value);
void SubAssignIntElement(int32_t id, int32_t element, int64_t value);
void MulAssignIntElement(int32_t id, int32_t element, int64_t value);
void DivAssignIntElement(int32_t id, int32_t element, int64_t value);
void ModAssignIntElement(int32_t id, int32_t element, int64_t value);
void AndAssignIntElement(int32_t id, int32_t element, int64_t value);
void OrAssignIntElement(int32_t id, int32_t element, int64_t value);
void XorAssignIntElement(int32_t id, int32_t element, int64_t value);
void AssignFloatElement(int32_t id, int32_t element, double value);
void AddAssignFloatElement(int32_t id, int32_t element, double value);
void SubAssignFloatElement(int32_t id, int32_t element, double value);
void MulAssignFloatElement(int32_t id, int32_t element, double value);
void DivAssignFloatElement(int32_t id, int32_t element, double value);
void ModAssignFloatElement(int32_t id, int32_t element, double value);
void AndAssignFloatElement(int32_t id, int32_t element, double value);
void OrAssignFloatElement(int32_t id, int32_t element, double value);
void XorAssignFloatElement(int32_t id, int32_t element, double value);

// Work text buffers of WORK_TEXT_BYTES, made on first use and kept for the run.
extern std::unique_ptr<char[]> g_assignTextBuffer;
extern std::unique_ptr<char[]> g_systemTextBuffer;
// The buffer, made now when it has none; NULL after 100010 (fatal).
char* WorkTextBuffer(std::unique_ptr<char[]>& buffer);

// Commands: declare a floating (slot 20), integer (36) or text (75) variable, and assign (39).
constexpr uint8_t SLOT_DECLARE_FLOAT = 20;
constexpr uint8_t SLOT_DECLARE_INT = 36;
constexpr uint8_t SLOT_ASSIGN = 39;
constexpr uint8_t SLOT_DECLARE_STRING = 75;
int CmdDeclareFloat();
int CmdDeclareInt();
int CmdDeclareString();
int CmdAssign();

// System variables (ids 0..999), n being the sub-index. The text getter writes a NUL-terminated text of
// at most size - 1 bytes into the buffer (emptied first) and gives 0; SYSTEM_TEXT_BYTES hold every text
// whole.
int64_t GetSystemInt(int32_t id, int32_t n);
double GetSystemFloat(int32_t id, int32_t n);
int GetSystemString(int32_t id, int32_t n, char* buffer, size_t size);
// The type a system id's table gives it: VAR_INT, VAR_REAL or VAR_TEXT; VAR_NONE for an id of no table.
// A system variable declared with another type reads 0, 0.0 or the empty text.
uint8_t SystemValueType(int32_t id);
// The engine word read as system integer 108: nothing sets it, so it reads 0.
int64_t GetSystemValue108();
// The assignment of a system variable: `type` VAR_INT stores `value` (the operator is not applied),
// VAR_TEXT stores `text`. 0; -1 after 101150 (fatal) for an id that cannot be written, or after 900090
// (fatal) for a base path that does not fit its buffer. A sub-index outside the table the id selects
// from changes nothing and reports nothing.
int StoreSystemValue(int32_t id, int32_t n, uint8_t type, int64_t value, const char* text);

// Error codes of the system variables.
constexpr int32_t ERR_DROPPED_FILE_INDEX = 107010;  // fatal: system text 14 past the dropped files
