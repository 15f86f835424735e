// The declare commands: the first argument names the variable and, as an array reference, its dimension
// sizes; the second is the initial value of every element. Declaring again replaces shape and contents.
#include <new>

#include "core/errors.h"
#include "script/arg_programs.h"
#include "script/args.h"
#include "script/expr.h"
#include "script/variables.h"

std::unique_ptr<char[]> g_assignTextBuffer;
std::unique_ptr<char[]> g_systemTextBuffer;

char* WorkTextBuffer(std::unique_ptr<char[]>& buffer)
{
    if (!buffer) {
        buffer.reset(new (std::nothrow) char[WORK_TEXT_BYTES]);
        if (!buffer) {
            ReportErrorAtLine(ERR_OUT_OF_MEMORY, 1);
            return nullptr;
        }
        buffer[0] = '\0';
    }
    return buffer.get();
}

namespace {

std::unique_ptr<char[]> g_declareTextBuffer;

// Evaluates the variable record in declaration mode: its id and shape. 0, or -1 when the evaluation
// failed (it has reported why; nothing is declared then).
int DeclaredShape(uint8_t slot, const ScriptArgument& record, int32_t* id, VarShape* shape)
{
    const uint8_t* code = nullptr;
    if (ArgExprBytes(record, slot, &code) != 0) return -1;
    g_exprDimMode = 1;
    EvalArgInt(EvalExprInt, record, code);
    g_exprDimMode = 0;
    if (g_exprLastResult != 0) return -1;
    *id = g_exprVarId;
    shape->dimCount = g_exprIndexCount;
    for (int k = 0; k < MAX_VAR_DIMS; k++)
        shape->dims[k] = k < g_exprIndexCount ? int32_t(uint32_t(uint64_t(g_exprIndexValues[k]))) : 0;
    return 0;
}

enum class Declared { Int, Float, Text };

int Declare(uint8_t slot, Declared what)
{
    if (FetchCommandArgs(slot) != 0) return -1;
    const ScriptArgument* records = nullptr;
    if (InstructionRecords(slot, 2, &records) != 0) return -1;
    int32_t id = 0;
    VarShape shape;
    if (DeclaredShape(slot, records[0], &id, &shape) != 0) return -1;
    const ScriptArgument& init = records[1];
    const uint8_t* code = nullptr;
    if (ArgExprBytes(init, slot, &code) != 0) return -1;
    switch (what) {
    case Declared::Int: {
        IntExprEval eval = IntEvaluatorFor(init.exprKind);
        if (!eval) return -1;
        return AllocIntArrayVar(id, shape, EvalArgInt(eval, init, code));
    }
    case Declared::Float: {
        // The floating entry that matches the kind: five further on.
        FloatExprEval eval = FloatEvaluatorFor(int32_t(init.exprKind) + 5);
        if (!eval) return -1;
        return AllocFloatArrayVar(id, shape, EvalArgFloat(eval, init, code));
    }
    case Declared::Text: {
        char* buffer = WorkTextBuffer(g_declareTextBuffer);
        if (!buffer) return -1;
        int32_t length = EvalArgString(EvalExprStringIntMath, buffer, init, code);
        return AllocStringArrayVar(id, shape, buffer, size_t(length));
    }
    }
    return -1;
}

}  // namespace

int CmdDeclareFloat() { return Declare(SLOT_DECLARE_FLOAT, Declared::Float); }

int CmdDeclareInt() { return Declare(SLOT_DECLARE_INT, Declared::Int); }

int CmdDeclareString() { return Declare(SLOT_DECLARE_STRING, Declared::Text); }
