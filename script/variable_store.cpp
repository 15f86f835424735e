// The variable table and the storage of variables: shapes, allocation, recounting and resizing. Storage is
// built beside the variable and swapped in only when everything succeeded, so a failed allocation leaves
// the variable exactly as it was.
#include <algorithm>
#include <new>

#include "core/errors.h"
#include "script/variables.h"

std::vector<ScriptVariable> g_variables;
int32_t g_variableTableSize = 0;
uint64_t g_variableShapes = 1;

int AllocVariableTable(int32_t count)
{
    if (count < 0) count = 0;
    try {
        std::vector<ScriptVariable> table(static_cast<size_t>(count));
        g_variables.swap(table);
    } catch (const std::bad_alloc&) {
        ReportErrorAtLine(ERR_OUT_OF_MEMORY, 1);
        return -1;
    }
    g_variableTableSize = count;
    g_variableShapes++;
    return 0;
}

int CountShapeElements(const VarShape& shape, int64_t* count)
{
    if (shape.dimCount > MAX_VAR_DIMS) {
        ReportErrorAtLineF(ERR_TOO_MANY_DIMS, 1, int32_t(shape.dimCount), int32_t(MAX_VAR_DIMS));
        return -1;
    }
    for (int k = 0; k < shape.dimCount; k++) {
        if (shape.dims[k] < 1) {
            ReportErrorAtLine(ERR_NO_ELEMENTS, 1);
            return -1;
        }
    }
    // Every factor is at least 1 and the running product stays at most the limit, so it cannot overflow.
    int64_t product = 1;
    for (int k = 0; k < shape.dimCount; k++) {
        product *= shape.dims[k];
        if (product > MAX_VAR_ELEMENTS) {
            ReportErrorAtLineF(ERR_TOO_MANY_ELEMENTS, 1, int32_t(MAX_VAR_ELEMENTS));
            return -1;
        }
    }
    *count = product;
    return 0;
}

namespace {

VarShape ShapeOf(const ScriptVariable& var)
{
    VarShape shape;
    shape.dimCount = var.dimCount;
    for (int k = 0; k < MAX_VAR_DIMS; k++) shape.dims[k] = var.dims[k];
    return shape;
}

// Gives the variable its new type, shape and storage. The old storage of every type is released: only
// the storage of the variable's type is ever read.
void CommitStorage(ScriptVariable& var, uint8_t type, const VarShape& shape, int64_t count,
                   ScriptVariable& built)
{
    var.type = type;
    var.dimCount = shape.dimCount;
    for (int k = 0; k < MAX_VAR_DIMS; k++) var.dims[k] = k < shape.dimCount ? shape.dims[k] : 0;
    var.elementCount = count;
    var.ints.swap(built.ints);
    var.reals.swap(built.reals);
    var.texts.swap(built.texts);
    g_variableShapes++;
}

// Allocates storage for a shape and fills it through `fill` (which may throw std::bad_alloc), then
// commits it. 0, or -1 after a report with the variable untouched.
template <class Fill>
int AllocShaped(int32_t id, const VarShape& shape, uint8_t type, Fill fill)
{
    ScriptVariable* var = FindVariable(id);
    if (!var) {
        ReportErrorAtLine(ERR_NO_VARIABLE, 1);
        return -1;
    }
    int64_t count = 0;
    if (CountShapeElements(shape, &count) != 0) return -1;
    ScriptVariable built;
    try {
        fill(built, size_t(count));
    } catch (const std::bad_alloc&) {
        ReportErrorAtLine(ERR_OUT_OF_MEMORY, 1);
        return -1;
    }
    CommitStorage(*var, type, shape, count, built);
    return 0;
}

// The variable's own shape, or an empty one for an id outside the table (AllocShaped reports it).
VarShape OwnShape(int32_t id)
{
    const ScriptVariable* var = FindVariable(id);
    return var ? ShapeOf(*var) : VarShape{};
}

}  // namespace

int RecountElements(int32_t id)
{
    ScriptVariable* var = FindVariable(id);
    if (!var) return -1;
    int64_t count = 0;
    if (CountShapeElements(ShapeOf(*var), &count) != 0) return -1;
    var->elementCount = count;
    g_variableShapes++;
    return 0;
}

int AllocIntArrayVar(int32_t id, const VarShape& shape, int64_t value)
{
    return AllocShaped(id, shape, VAR_INT, [&](ScriptVariable& v, size_t n) { v.ints.assign(n, value); });
}

int AllocFloatArrayVar(int32_t id, const VarShape& shape, double value)
{
    return AllocShaped(id, shape, VAR_REAL, [&](ScriptVariable& v, size_t n) { v.reals.assign(n, value); });
}

int AllocStringArrayVar(int32_t id, const VarShape& shape, const char* text, size_t length)
{
    if (!text) length = 0;
    return AllocShaped(id, shape, VAR_TEXT, [&](ScriptVariable& v, size_t n) {
        v.texts.resize(n);
        for (std::string& element : v.texts) element.assign(text ? text : "", length);
    });
}

int AllocIntArrayVar(int32_t id, int64_t value) { return AllocIntArrayVar(id, OwnShape(id), value); }

int AllocFloatArrayVar(int32_t id, double value) { return AllocFloatArrayVar(id, OwnShape(id), value); }

int AllocStringArrayVar(int32_t id, const char* text, size_t length)
{
    return AllocStringArrayVar(id, OwnShape(id), text, length);
}

int ResizeVarDim1(int32_t id, int32_t n)
{
    const ScriptVariable* var = FindVariable(id);
    if (!var) {
        ReportErrorAtLine(ERR_NO_VARIABLE, 1);
        return -1;
    }
    VarShape shape;
    shape.dimCount = 1;
    shape.dims[0] = n;
    // The elements kept: the first dimension's worth, never more than the storage holds.
    size_t oldSize = var->dimCount >= 1 ? size_t(std::max(var->dims[0], 0)) : size_t(var->elementCount);
    const uint8_t type = var->type;
    return AllocShaped(id, shape, type, [&](ScriptVariable& v, size_t count) {
        size_t keep = std::min(oldSize, count);
        if (type == VAR_INT) {
            v.ints.assign(count, 0);
            std::copy_n(var->ints.begin(), std::min(keep, var->ints.size()), v.ints.begin());
        } else if (type == VAR_REAL) {
            v.reals.assign(count, 0.0);
            std::copy_n(var->reals.begin(), std::min(keep, var->reals.size()), v.reals.begin());
        } else if (type == VAR_TEXT) {
            v.texts.resize(count);
            std::copy_n(var->texts.begin(), std::min(keep, var->texts.size()), v.texts.begin());
        }
    });
}
