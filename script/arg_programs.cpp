/*
 * Evaluates argument expressions through decoded programs cached per record, falling back to the
 * plain evaluator when there is none. The three evaluating functions each ask ArgRecordProgram
 * first and differ only in result type. The cache belongs to the current thread's argPrograms
 * table.
 */
#include "script/arg_programs.h"

#include <functional>

#include "script/expr.h"
#include "script/expr_program.h"

const ExprProgram* ArgRecordProgram(const ScriptArgument& record, const uint8_t* code)
{
    const ScriptThread* t = g_currentThread;
    if (!t || !t->argPrograms || !g_exprVariablesAllowed || !code) return nullptr;
    ArgPrograms& table = *t->argPrograms;
    const ScriptArgument* first = table.records;
    const ScriptArgument* last = first + table.byRecord.size();
    // std::less orders even unrelated pointers, which the built-in < does not promise. The
    // subtraction below is valid only for a record inside the array, so this test must come first.
    if (std::less<const ScriptArgument*>()(&record, first) || !std::less<const ScriptArgument*>()(&record, last))
        return nullptr;
    ExprProgramPtr& program = table.byRecord[size_t(&record - first)];
    // A record rewritten since its program was made is decoded again.
    if (!program || program->code != code || program->length != record.exprLength)
        program = DecodeExprProgram(code, record.exprLength);
    // The table keeps the program, and a later decode of the same record replaces it, so use the
    // pointer at once.
    return program.get();
}

int64_t EvalArgInt(IntExprEval eval, const ScriptArgument& record, const uint8_t* code)
{
    const ExprProgram* program = ArgRecordProgram(record, code);
    return program ? EvalProgramInt(eval, *program, code, record.exprLength) : eval(code, record.exprLength);
}

double EvalArgFloat(FloatExprEval eval, const ScriptArgument& record, const uint8_t* code)
{
    const ExprProgram* program = ArgRecordProgram(record, code);
    return program ? EvalProgramFloat(eval, *program, code, record.exprLength) : eval(code, record.exprLength);
}

int32_t EvalArgString(StringExprEval eval, char* buffer, const ScriptArgument& record, const uint8_t* code)
{
    const ExprProgram* program = ArgRecordProgram(record, code);
    if (!program) return eval(buffer, code, record.exprLength);
    return EvalProgramString(eval, buffer, *program, code, record.exprLength);
}
