/*
 * Turns chained calls into a list of instructions and the labels that point into it. Branches and
 * loops are emitted before their ends are known, so their jump arguments start at 0; blocks_ and
 * loops_ remember which instruction to fill in, and a later ElseIf, Else, EndIf or EndLoop writes
 * the target. Those calls therefore need a matching If or Loop that is still open.
 * OneScriptProject wraps one script and its labels as a project.
 */
#include "tests/support/script_assembler.h"

#include "script/command_slots.h"
#include "script/variables.h"

namespace {

AsmArg JumpArg(uint8_t param, uint32_t target)
{
    AsmArg a;
    a.param = param;
    a.jump = true;
    a.target = target;
    return a;
}

}  // namespace

AsmArg IntArg(uint8_t param, int64_t value) { return ExprArg(param, ExprCode().Num(value)); }

AsmArg ExprArg(uint8_t param, const ExprCode& code)
{
    AsmArg a;
    a.param = param;
    a.code = code;
    return a;
}

AsmArg TextArg(uint8_t param, const std::string& text) { return ExprArg(param, ExprCode().Text(text)); }

AsmArg RealArg(uint8_t param, double value)
{
    AsmArg a = ExprArg(param, ExprCode().Real(value));
    a.kind = 7;  // a floating evaluation
    return a;
}

ScriptAssembler& ScriptAssembler::Emit(uint8_t command, std::vector<AsmArg> args)
{
    code.push_back(AsmInstruction{command, std::move(args), line_++});
    return *this;
}

ScriptAssembler& ScriptAssembler::Label(const std::string& name)
{
    LabelDef l;
    l.name = name;
    // A label adds no instruction: it names the index of the next one emitted, with the nesting
    // open at this point.
    l.ip = Here();
    l.file = fileNumber;
    l.ifDepth = uint8_t(blocks_.size());
    l.loopDepth = uint8_t(loops_.size());
    labels.push_back(l);
    return *this;
}

ScriptAssembler& ScriptAssembler::If(const ExprCode& condition, uint8_t kind)
{
    // Pushed before Emit, so Here() is the index SLOT_IF is about to get. Its argument 1 leads to
    // the next branch and its argument 2 to the end.
    blocks_.push_back({Here(), Here(), true});
    AsmArg test = ExprArg(0, condition);
    test.kind = kind;
    return Emit(SLOT_IF, {test, JumpArg(1, 0), JumpArg(2, 0)});
}

ScriptAssembler& ScriptAssembler::ElseIf(const ExprCode& condition)
{
    Emit(SLOT_IF_JUMP_END);
    OpenBlock& b = blocks_.back();
    // The jump is emitted first so that the earlier branch's target lies behind it, on this
    // SLOT_ELSE. An If at 0, one body instruction at 1 and the jump at 2 give instruction 0 the
    // target 3.
    if (b.lastHasNext) code[b.lastBranch].args[1].target = Here();
    b.lastBranch = Here();
    b.lastHasNext = true;
    return Emit(SLOT_ELSE, {ExprArg(0, condition), JumpArg(1, 0)});
}

ScriptAssembler& ScriptAssembler::Else()
{
    Emit(SLOT_IF_JUMP_END);
    OpenBlock& b = blocks_.back();
    if (b.lastHasNext) code[b.lastBranch].args[1].target = Here();
    b.lastBranch = Here();
    b.lastHasNext = false;
    return Emit(SLOT_ELSE);
}

ScriptAssembler& ScriptAssembler::EndIf()
{
    // SLOT_IF_JUMP_END carries no target of its own; the end index is stored only in the opening
    // SLOT_IF. If no other branch followed, the last argument 1 keeps its 0.
    code[blocks_.back().ifIndex].args[2].target = Here();
    blocks_.pop_back();
    return Emit(SLOT_IF_END);
}

ScriptAssembler& ScriptAssembler::IfBreak(int64_t n) { return Emit(SLOT_IF_BREAK, {IntArg(0, n)}); }
ScriptAssembler& ScriptAssembler::IfRepeat(int64_t n) { return Emit(SLOT_IF_REPEAT, {IntArg(0, n)}); }

ScriptAssembler& ScriptAssembler::Loop(const ExprCode& count)
{
    loops_.push_back(Here());
    return Emit(SLOT_LOOP, {ExprArg(0, count), JumpArg(1, 0)});
}

ScriptAssembler& ScriptAssembler::EndLoop()
{
    // The target is the SLOT_LOOP_END instruction itself, not the one after it.
    code[loops_.back()].args[1].target = Here();
    loops_.pop_back();
    return Emit(SLOT_LOOP_END);
}

ScriptAssembler& ScriptAssembler::LoopBreak(int64_t n) { return Emit(SLOT_LOOP_BREAK, {IntArg(0, n)}); }
ScriptAssembler& ScriptAssembler::LoopContinue(int64_t n) { return Emit(SLOT_LOOP_CONTINUE, {IntArg(0, n)}); }

ScriptAssembler& ScriptAssembler::Goto(const std::string& label) { return GotoExpr(ExprCode().Text(label)); }
ScriptAssembler& ScriptAssembler::GotoExpr(const ExprCode& label) { return Emit(SLOT_GOTO, {ExprArg(0, label)}); }

ScriptAssembler& ScriptAssembler::Gosub(const std::string& label, std::vector<AsmArg> params)
{
    params.insert(params.begin(), TextArg(0, label));
    return Emit(SLOT_GOSUB, std::move(params));
}

ScriptAssembler& ScriptAssembler::Return(std::vector<AsmArg> values) { return Emit(SLOT_RETURN, std::move(values)); }

ScriptAssembler& ScriptAssembler::Set(const ExprCode& target, const ExprCode& value, uint8_t op)
{
    AsmArg t = ExprArg(0, target);
    // The operator travels on the target argument, not on the value.
    t.op = op;
    return Emit(SLOT_ASSIGN, {t, ExprArg(1, value)});
}

ScriptAssembler& ScriptAssembler::Wait(int64_t frames) { return Emit(SLOT_WAIT, {IntArg(0, frames)}); }
ScriptAssembler& ScriptAssembler::WaitMs(int64_t ms) { return Emit(SLOT_WAIT, {IntArg(1, ms)}); }
ScriptAssembler& ScriptAssembler::Exit() { return Emit(SLOT_EXIT); }
ScriptAssembler& ScriptAssembler::Exit(int64_t restart) { return Emit(SLOT_EXIT, {IntArg(0, restart)}); }

CompiledProject OneScriptProject(const ScriptAssembler& script)
{
    CompiledProject project;
    project.scripts.push_back(script.Build());
    for (const LabelDef& l : script.labels) project.labels.labels.push_back(l);
    // Number 0 matches the script's place as the first element of scripts.
    project.list.entries.push_back({0, "start.txt"});
    return project;
}
