// The linker: sections unscrambled each from its own start, records decoded, handler arrays built,
// constant labels resolved once; damaged files refused with their slot left empty.
#include <gtest/gtest.h>

#include <cstring>

#include "core/errors.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "script/command_slots.h"
#include "script/dispatch.h"
#include "script/pause_gate.h"
#include "script/project.h"
#include "script/variables.h"
#include "tests/support/project_world.h"

namespace {

using C = ExprCode;

// A project whose file 0 starts the main thread and whose file 1 is the one under test.
struct LinkWorld {
    ProjectWorld w;
    explicit LinkWorld(const std::vector<uint8_t>& file1)
    {
        ScriptAssembler start(0);
        start.Label("SYSTEM_START").Exit();
        w.AddScript(start);
        ScriptAssembler placeholder(1);
        placeholder.Label("ONE").Exit();
        w.AddScript(placeholder);
        w.project.scripts[1] = file1;
    }
};

TEST(LinkTest, SectionsOfOddLengthsUnscrambleEachFromItsStart)
{
    std::vector<AsmInstruction> code = {
        {SLOT_ASSIGN, {ExprArg(0, C().Var(1000)), ExprArg(1, C().Text("abcd"))}, 17},
        {9, {}, 18},
        {SLOT_EXIT, {IntArg(0, 1)}, 99},
    };
    ScriptSections sections = EncodeScript(code);
    ASSERT_NE(sections.data.size() % 4, 0u);
    LinkWorld lw(BuildScriptFileFromSections(sections, 3));
    ASSERT_EQ(lw.w.Boot(), 0) << lw.w.LastMessage();
    ASSERT_EQ(LinkScriptFile(1), 1);
    const ScriptFile* f = g_scriptFiles[1].get();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->instructionCount, 3);
    EXPECT_EQ(f->argData, sections.data);
    EXPECT_EQ(f->lineTable, (std::vector<int32_t>{17, 18, 99}));
    EXPECT_EQ(f->argCounts, (std::vector<uint8_t>{2, 0, 1}));
    EXPECT_EQ(f->handlerTables[1][0], g_commandHandlers[SLOT_ASSIGN]);
    EXPECT_EQ(f->handlerTables[1][1], CmdNoOp);
    EXPECT_EQ(f->handlerTables[0][2], RunInstructionPauseGate);
    const ScriptArgument* text = f->argRecords[0] + 1;
    EXPECT_EQ(text->paramIndex, 1);
    EXPECT_EQ(text->exprLength, code[0].args[1].code.size());
    EXPECT_EQ(std::memcmp(f->argData.data() + text->exprOffset, code[0].args[1].code.data(), text->exprLength), 0);
    EXPECT_EQ(f->argRecords[2]->paramIndex, 0);
    EXPECT_EQ(f->argRecords[2]->exprOffset, sections.data.size() - code[2].args[0].code.size());
}

struct DamagedFile {
    const char* name;
    void (*damage)(ScriptSections&, uint32_t& count);
};

void Plain(ScriptSections&, uint32_t&) {}

std::vector<AsmInstruction> ValidCode()
{
    AsmArg jump;
    jump.param = 1;
    jump.jump = true;
    jump.target = 2;
    AsmArg end = jump;
    end.param = 2;
    return {
        {SLOT_IF, {IntArg(0, 1), jump, end}, 1},
        {SLOT_GOTO, {TextArg(0, "ONE")}, 2},
        {SLOT_EXIT, {}, 3},
    };
}

TEST(LinkTest, DamagedFilesAreRefused)
{
    const DamagedFile cases[] = {
        {"valid", Plain},
        {"no instructions", [](ScriptSections& s, uint32_t& count) {
             count = 0;
             s.instructions.clear();
             s.lines.clear();
         }},
        {"instruction section too short", [](ScriptSections& s, uint32_t&) { s.instructions.pop_back(); }},
        {"line section too long", [](ScriptSections& s, uint32_t&) { s.lines.push_back(0); }},
        {"argument records do not match", [](ScriptSections& s, uint32_t&) { s.arguments.resize(s.arguments.size() - 12); }},
        {"command byte 100", [](ScriptSections& s, uint32_t&) { s.instructions[8] = 100; }},
        {"argument count 100", [](ScriptSections& s, uint32_t&) { s.instructions[9] = 100; }},
        {"if with two records", [](ScriptSections& s, uint32_t&) {
             s.instructions[1] = 2;
             s.instructions[4 + 1] = 2;  // the goto takes the third record in its place
         }},
        {"jump past the instructions", [](ScriptSections& s, uint32_t&) { s.arguments[12 + 4] = 3; }},
        {"expression past the data", [](ScriptSections& s, uint32_t&) { s.arguments[36 + 8] = uint8_t(s.data.size()); }},
        {"expression length wraps", [](ScriptSections& s, uint32_t&) {
             for (int k = 4; k < 8; k++) s.arguments[36 + k] = 0xFF;
         }},
    };
    for (const DamagedFile& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptSections sections = EncodeScript(ValidCode());
        uint32_t count = 3;
        c.damage(sections, count);
        LinkWorld lw(BuildScriptFileFromSections(sections, count));
        ASSERT_EQ(lw.w.Boot(), 0) << lw.w.LastMessage();
        const bool valid = c.damage == Plain;
        EXPECT_EQ(LinkScriptFile(1), valid ? 1 : 0);
        EXPECT_EQ(g_scriptFiles[1] != nullptr, valid) << "a refused file leaves its slot empty";
        ScriptThread* t = lw.w.Main();
        EXPECT_EQ(EnterScriptFile(t, 1), valid ? 0 : -1);
        if (!valid) {
            EXPECT_EQ(g_quitRequested, 1);
            EXPECT_NE(lw.w.LastMessage().find("script1.txt"), std::string::npos) << lw.w.LastMessage();
            EXPECT_EQ(t->fileNumber, 0) << "the thread stays bound to its file";
        }
    }
}

TEST(LinkTest, TruncatedFilesAreRefused)
{
    const std::vector<uint8_t> full = BuildScriptFile(ValidCode());
    for (size_t keep : {size_t(0), size_t(12), size_t(31), size_t(32), full.size() - 1}) {
        SCOPED_TRACE(keep);
        LinkWorld lw(std::vector<uint8_t>(full.begin(), full.begin() + ptrdiff_t(keep)));
        ASSERT_EQ(lw.w.Boot(), 0);
        EXPECT_EQ(LinkScriptFile(1), 0);
        EXPECT_EQ(g_scriptFiles[1], nullptr);
    }
}

// A goto whose label is a constant text is resolved at link time and never searched when it runs; one
// computed from a variable is searched every time.
TEST(LinkTest, ConstantGotoIsResolvedOnce)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").Goto("B").Exit();
    s.Label("B").Set(1001, 1).GotoExpr(C().Var(1000)).Exit();
    s.Label("C").Set(1002, 1).Exit();
    w.AddScript(s);
    w.DeclareText(1000, "C");
    w.DeclareInt(1001);
    w.DeclareInt(1002);
    ASSERT_EQ(w.Boot(), 0) << w.LastMessage();
    const ScriptFile* f = g_scriptFiles[0].get();
    EXPECT_EQ(f->argRecords[0]->exprLength, GOTO_RESOLVED_BIT + 1u);
    EXPECT_EQ(f->argRecords[3]->exprLength & GOTO_RESOLVED_MASK, 0u) << "a variable label stays a name";
    // From here on no label can be found by name.
    for (int32_t& start : g_labelBuckets) start = -1;
    w.RunUntilQuit();
    EXPECT_EQ(GetVarElementInt(1001, 0), 1) << "the constant goto ran without a search";
    EXPECT_EQ(GetVarElementInt(1002, 0), 0);
    EXPECT_EQ(w.LastError(), 108180) << "the computed goto searched and failed";
}

TEST(LinkTest, GosubLabelIsResolvedIntoItsRecord)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").Gosub("SUB").Gosub("SYSTEM_START").Exit();
    s.Label("SUB").Return();
    w.AddScript(s);
    ASSERT_EQ(w.Boot(), 0);
    const ScriptFile* f = g_scriptFiles[0].get();
    const ScriptArgument& sub = f->argRecords[0][0];
    EXPECT_EQ(uint32_t(sub.exprKind) | uint32_t(sub.assignOp) << 8, 1u);
    const ScriptArgument& first = f->argRecords[1][0];
    EXPECT_EQ(first.exprKind, 0) << "label index 0 is looked up when it runs";
    EXPECT_EQ(first.assignOp, 0);
}

}  // namespace
