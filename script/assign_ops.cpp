// The compound assignment operators of the assignment command, one function per operator and element
// type, each storing the value of script/assign_values.h into an element that is there.
#include "script/assign_values.h"
#include "script/variables.h"

// Applies one operator to one element of a numeric script variable, in place. AssignNumber picks
// an entry of this table by the target's operator and the variable's type, and that entry's
// function finds the element, works out the new value with AssignedInt or AssignedFloat and writes
// it back. Integer functions fill the first ASSIGN_OP_COUNT entries and floating ones the second
// half, so operator 2 is entry 2 for integers and entry ASSIGN_OP_COUNT + 2 for floating values.
// RegisterAssignOps has to run before the first assignment looks an entry up.
AssignOpEntry g_assignOps[2 * ASSIGN_OP_COUNT];

namespace {

// The element itself when the variable has that type and holds the element, else NULL.
int64_t* IntElement(int32_t id, int32_t element)
{
    ScriptVariable* var = FindVariable(id);
    if (!var || var->type != VAR_INT || element < 0 || element >= var->elementCount) return nullptr;
    // elementCount and the vector's size are separate values, so the index must pass both before a
    // reference is formed. A negative index is already refused above, which keeps the cast to
    // size_t from turning it into a huge one.
    if (size_t(element) >= var->ints.size()) return nullptr;
    return &var->ints[size_t(element)];
}

double* FloatElement(int32_t id, int32_t element)
{
    ScriptVariable* var = FindVariable(id);
    if (!var || var->type != VAR_REAL || element < 0 || element >= var->elementCount) return nullptr;
    if (size_t(element) >= var->reals.size()) return nullptr;
    return &var->reals[size_t(element)];
}

// The operator is a template argument, so functions of one plain signature can go into the table.
// With Op 1, an element of 7 and a value of 3 the element becomes 10. When IntElement gives NULL
// nothing is written and nothing is reported.
template <uint8_t Op>
void IntOp(int32_t id, int32_t element, int64_t value)
{
    if (int64_t* e = IntElement(id, element)) *e = AssignedInt(Op, *e, value);
}

template <uint8_t Op>
void FloatOp(int32_t id, int32_t element, double value)
{
    // The pointer leads into the variable's own vector and is used at once, before anything could
    // resize it. With Op 5, an element of 7.9 and a value of 2.5 both sides truncate, 7 % 2, and
    // 1.0 is stored.
    if (double* e = FloatElement(id, element)) *e = AssignedFloat(Op, *e, value);
}

}  // namespace

// The number in angle brackets must be the operator's case in script/assign_values.h; the name of
// the function plays no part in the choice.
void AssignIntElement(int32_t id, int32_t element, int64_t value) { IntOp<0>(id, element, value); }
void AddAssignIntElement(int32_t id, int32_t element, int64_t value) { IntOp<1>(id, element, value); }
void SubAssignIntElement(int32_t id, int32_t element, int64_t value) { IntOp<2>(id, element, value); }
void MulAssignIntElement(int32_t id, int32_t element, int64_t value) { IntOp<3>(id, element, value); }
void DivAssignIntElement(int32_t id, int32_t element, int64_t value) { IntOp<4>(id, element, value); }
void ModAssignIntElement(int32_t id, int32_t element, int64_t value) { IntOp<5>(id, element, value); }
void AndAssignIntElement(int32_t id, int32_t element, int64_t value) { IntOp<6>(id, element, value); }
void OrAssignIntElement(int32_t id, int32_t element, int64_t value) { IntOp<7>(id, element, value); }
void XorAssignIntElement(int32_t id, int32_t element, int64_t value) { IntOp<8>(id, element, value); }
void AssignFloatElement(int32_t id, int32_t element, double value) { FloatOp<0>(id, element, value); }
void AddAssignFloatElement(int32_t id, int32_t element, double value) { FloatOp<1>(id, element, value); }
void SubAssignFloatElement(int32_t id, int32_t element, double value) { FloatOp<2>(id, element, value); }
void MulAssignFloatElement(int32_t id, int32_t element, double value) { FloatOp<3>(id, element, value); }
void DivAssignFloatElement(int32_t id, int32_t element, double value) { FloatOp<4>(id, element, value); }
void ModAssignFloatElement(int32_t id, int32_t element, double value) { FloatOp<5>(id, element, value); }
void AndAssignFloatElement(int32_t id, int32_t element, double value) { FloatOp<6>(id, element, value); }
void OrAssignFloatElement(int32_t id, int32_t element, double value) { FloatOp<7>(id, element, value); }
void XorAssignFloatElement(int32_t id, int32_t element, double value) { FloatOp<8>(id, element, value); }

void RegisterAssignOps()
{
    // The position in this list is the operator number a record carries, so the order must follow
    // the cases 0 to 8.
    const AssignIntOp intOps[ASSIGN_OP_COUNT] = {
        AssignIntElement, AddAssignIntElement, SubAssignIntElement, MulAssignIntElement, DivAssignIntElement,
        ModAssignIntElement, AndAssignIntElement, OrAssignIntElement, XorAssignIntElement};
    const AssignFloatOp floatOps[ASSIGN_OP_COUNT] = {
        AssignFloatElement, AddAssignFloatElement, SubAssignFloatElement, MulAssignFloatElement,
        DivAssignFloatElement, ModAssignFloatElement, AndAssignFloatElement, OrAssignFloatElement,
        XorAssignFloatElement};
    for (int op = 0; op < ASSIGN_OP_COUNT; op++) {
        // Each entry fills just the member for its half and leaves the other null, so a caller
        // must match the half to the member it calls.
        g_assignOps[op] = {intOps[op], nullptr};
        g_assignOps[ASSIGN_OP_COUNT + op] = {nullptr, floatOps[op]};
    }
}
