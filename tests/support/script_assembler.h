// A small assembler of compiled script files: straight commands, conditional blocks, loops, labels,
// goto, gosub and return, with the jump records patched as a compiler patches them, so that a test
// writes a script in a few readable lines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/project_writer.h"

// Argument records of the common kinds (evaluator kind 1).
AsmArg IntArg(uint8_t param, int64_t value);
AsmArg ExprArg(uint8_t param, const ExprCode& code);
AsmArg TextArg(uint8_t param, const std::string& text);
AsmArg RealArg(uint8_t param, double value);

struct ScriptAssembler {
    uint16_t fileNumber = 0;
    std::vector<AsmInstruction> code;
    std::vector<LabelDef> labels;

    explicit ScriptAssembler(uint16_t file = 0) : fileNumber(file) {}

    uint32_t Here() const { return uint32_t(code.size()); }
    ScriptAssembler& Emit(uint8_t command, std::vector<AsmArg> args = {});

    // A label at the next instruction, with the block and loop depths open there.
    ScriptAssembler& Label(const std::string& name);

    // The condition is evaluated by the evaluator of `kind` (1: integer arithmetic, 2: floating).
    ScriptAssembler& If(const ExprCode& condition, uint8_t kind = 1);
    ScriptAssembler& ElseIf(const ExprCode& condition);
    ScriptAssembler& Else();
    ScriptAssembler& EndIf();
    ScriptAssembler& IfBreak(int64_t n = 1);
    ScriptAssembler& IfRepeat(int64_t n = 1);

    ScriptAssembler& Loop(const ExprCode& count);
    ScriptAssembler& Loop(int64_t count) { return Loop(ExprCode().Num(count)); }
    ScriptAssembler& EndLoop();
    ScriptAssembler& LoopBreak(int64_t n = 1);
    ScriptAssembler& LoopContinue(int64_t n = 1);

    ScriptAssembler& Goto(const std::string& label);
    ScriptAssembler& GotoExpr(const ExprCode& label);
    // Parameters by the gosub's own indexes (1..10 integers, 11..20 raw, 21..30 texts).
    ScriptAssembler& Gosub(const std::string& label, std::vector<AsmArg> params = {});
    // Return values by the return's indexes (0..9 integers, 10..19 raw, 20..29 texts).
    ScriptAssembler& Return(std::vector<AsmArg> values = {});

    // Assignment to a variable element: `target` is an output reference (Out or ArrayElement).
    ScriptAssembler& Set(const ExprCode& target, const ExprCode& value, uint8_t op = 0);
    ScriptAssembler& Set(uint16_t id, int64_t value) { return Set(ExprCode().Var(id), ExprCode().Num(value)); }
    ScriptAssembler& Add(uint16_t id, int64_t value) { return Set(ExprCode().Var(id), ExprCode().Num(value), 1); }
    ScriptAssembler& Wait(int64_t frames);
    ScriptAssembler& WaitMs(int64_t ms);
    ScriptAssembler& Exit();
    ScriptAssembler& Exit(int64_t restart);

    // The compiled file, and the labels with this file's number.
    std::vector<uint8_t> Build() const { return BuildScriptFile(code); }

private:
    struct OpenBlock {
        size_t ifIndex = 0;      // the if instruction
        size_t lastBranch = 0;   // the if or else instruction whose next-branch record is still 0
        bool lastHasNext = true; // a plain else has no next-branch record
    };
    std::vector<OpenBlock> blocks_;
    std::vector<size_t> loops_;
    int32_t line_ = 1;
};

// A project of the one script as file 0 ("start.txt"), with its labels; every other file as
// CompiledProject has it.
CompiledProject OneScriptProject(const ScriptAssembler& script);
