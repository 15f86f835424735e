// The evaluation of an argument record of the current instruction through its decoded program, made the
// first time the record is evaluated and kept with the script file. A record that is not one of the
// thread's file (a copy, or a thread without a linked file) and every evaluation in the constant-only
// mode run the bytecode itself; the result is the same either way.
#pragma once
#include <cstdint>

#include "script/args.h"

struct ExprProgram;

// The record's decoded program, made now when it has none; NULL when the bytecode is to be run.
const ExprProgram* ArgRecordProgram(const ScriptArgument& record, const uint8_t* code);

// The evaluator on the record's expression bytes `code` (from ArgExprBytes).
int64_t EvalArgInt(IntExprEval eval, const ScriptArgument& record, const uint8_t* code);
double EvalArgFloat(FloatExprEval eval, const ScriptArgument& record, const uint8_t* code);
int32_t EvalArgString(StringExprEval eval, char* buffer, const ScriptArgument& record, const uint8_t* code);
