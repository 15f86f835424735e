// The compound assignment operators of the assignment command, one function per operator and element
// type. Integers wrap at 64 bits; a divisor of 0 leaves the element as it was.
#include "core/int_math.h"
#include "script/variables.h"

AssignOpEntry g_assignOps[2 * ASSIGN_OP_COUNT];

namespace {

// The element itself when the variable has that type and holds the element, else NULL.
int64_t* IntElement(int32_t id, int32_t element)
{
    ScriptVariable* var = FindVariable(id);
    if (!var || var->type != VAR_INT || element < 0 || element >= var->elementCount) return nullptr;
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

// A floating operator computed on both sides truncated to integers, stored back as a floating value.
template <class Op>
void TruncatedFloatOp(int32_t id, int32_t element, double value, Op op)
{
    if (double* e = FloatElement(id, element)) *e = double(op(FloatToInt(*e), FloatToInt(value)));
}

}  // namespace

void AssignIntElement(int32_t id, int32_t element, int64_t value)
{
    if (int64_t* e = IntElement(id, element)) *e = value;
}

void AddAssignIntElement(int32_t id, int32_t element, int64_t value)
{
    if (int64_t* e = IntElement(id, element)) *e = WrapAdd(*e, value);
}

void SubAssignIntElement(int32_t id, int32_t element, int64_t value)
{
    if (int64_t* e = IntElement(id, element)) *e = WrapSub(*e, value);
}

void MulAssignIntElement(int32_t id, int32_t element, int64_t value)
{
    if (int64_t* e = IntElement(id, element)) *e = WrapMul(*e, value);
}

void DivAssignIntElement(int32_t id, int32_t element, int64_t value)
{
    if (int64_t* e = IntElement(id, element); e && value != 0) *e = WrapDiv(*e, value);
}

void ModAssignIntElement(int32_t id, int32_t element, int64_t value)
{
    if (int64_t* e = IntElement(id, element); e && value != 0) *e = WrapMod(*e, value);
}

void AndAssignIntElement(int32_t id, int32_t element, int64_t value)
{
    if (int64_t* e = IntElement(id, element)) *e &= value;
}

void OrAssignIntElement(int32_t id, int32_t element, int64_t value)
{
    if (int64_t* e = IntElement(id, element)) *e |= value;
}

void XorAssignIntElement(int32_t id, int32_t element, int64_t value)
{
    if (int64_t* e = IntElement(id, element)) *e ^= value;
}

void AssignFloatElement(int32_t id, int32_t element, double value)
{
    if (double* e = FloatElement(id, element)) *e = value;
}

void AddAssignFloatElement(int32_t id, int32_t element, double value)
{
    if (double* e = FloatElement(id, element)) *e += value;
}

void SubAssignFloatElement(int32_t id, int32_t element, double value)
{
    if (double* e = FloatElement(id, element)) *e -= value;
}

void MulAssignFloatElement(int32_t id, int32_t element, double value)
{
    if (double* e = FloatElement(id, element)) *e *= value;
}

void DivAssignFloatElement(int32_t id, int32_t element, double value)
{
    if (double* e = FloatElement(id, element); e && value != 0.0) *e /= value;
}

void ModAssignFloatElement(int32_t id, int32_t element, double value)
{
    // The divisor counts as it truncates: a remainder by 0.5 divides by 0 and changes nothing.
    if (FloatToInt(value) == 0) return;
    TruncatedFloatOp(id, element, value, [](int64_t a, int64_t b) { return WrapMod(a, b); });
}

void AndAssignFloatElement(int32_t id, int32_t element, double value)
{
    TruncatedFloatOp(id, element, value, [](int64_t a, int64_t b) { return a & b; });
}

void OrAssignFloatElement(int32_t id, int32_t element, double value)
{
    TruncatedFloatOp(id, element, value, [](int64_t a, int64_t b) { return a | b; });
}

void XorAssignFloatElement(int32_t id, int32_t element, double value)
{
    TruncatedFloatOp(id, element, value, [](int64_t a, int64_t b) { return a ^ b; });
}

void RegisterAssignOps()
{
    const AssignIntOp intOps[ASSIGN_OP_COUNT] = {
        AssignIntElement, AddAssignIntElement, SubAssignIntElement, MulAssignIntElement, DivAssignIntElement,
        ModAssignIntElement, AndAssignIntElement, OrAssignIntElement, XorAssignIntElement};
    const AssignFloatOp floatOps[ASSIGN_OP_COUNT] = {
        AssignFloatElement, AddAssignFloatElement, SubAssignFloatElement, MulAssignFloatElement,
        DivAssignFloatElement, ModAssignFloatElement, AndAssignFloatElement, OrAssignFloatElement,
        XorAssignFloatElement};
    for (int op = 0; op < ASSIGN_OP_COUNT; op++) {
        g_assignOps[op] = {intOps[op], nullptr};
        g_assignOps[ASSIGN_OP_COUNT + op] = {nullptr, floatOps[op]};
    }
}
