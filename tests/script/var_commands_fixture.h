// The world of the variable edit and information tests: both commands defined as the canonical table
// defines them, error texts that name their code, and a few declared variables.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/control.h"
#include "script/var_commands.h"
#include "script/variables.h"
#include "tests/support/command_table.h"
#include "tests/support/error_checks.h"
#include "tests/support/script_world.h"

// Runs the two variable commands without a script: SetUp defines them in a ScriptWorld and
// declares variables of each type, a test builds arguments with the small ArgDef makers, and Edit
// or Query places them in the current instruction and calls the command directly. Results are then
// read back from the global variables, the error state and the recorded dialogs. Those last two
// outlive a single call, so a test that runs several commands clears or collects them in between.
struct VarCommandsTest : ::testing::Test {
    ScriptWorld world;
    // UNDECLARED is left out of SetUp on purpose of the tests that need a number with no variable
    // behind it; declaring it would change what they check.
    static constexpr int32_t TEXT = 1000, DEST = 1001, INT = 1002, REAL = 1003, INTS = 1004, TEXTS = 1005,
                             REALS = 1006, GRID = 1007, UNDECLARED = 1008, OTHER = 1009;

    void SetUp() override
    {
        for (uint8_t slot : {SLOT_VAR_EDIT, SLOT_VAR_QUERY}) {
            const CommandDef& def = CanonicalCommandTable()[slot];
            world.DefineCommand(slot, def.name, def.params);
        }
        // The placeholders let a test see the values filled in, as with "#101100 4000000" for the
        // array limit.
        UseErrorTexts({{108200, "#108200"}, {108210, "#108210"}, {108220, "#108220"}, {120010, "#120010"},
                       {120020, "#120020"}, {120110, "#120110"}, {120120, "#120120"},
                       {101100, "#101100 %d"}, {101140, "#101140"}, {101450, "#101450 %s %s"},
                       {900030, "#900030"}, {900340, "#900340"}, {107010, "#107010"}, {108010, "#108010"}});
        world.DeclareText(TEXT);
        world.DeclareText(DEST);
        world.DeclareText(OTHER);
        world.DeclareInt(INT);
        world.DeclareFloat(REAL);
        world.DeclareInt(INTS, {3});
        world.DeclareText(TEXTS, {3});
        world.DeclareFloat(REALS, {3});
        world.DeclareInt(GRID, {2, 3});
        // Cleared after the declarations, so a test starts with no error and no dialog from the
        // setup.
        ScriptWorld::ClearErrors();
        HeadlessClearDialogs();
    }

    // op says how the value combines with the current one: 0 sets it and 1 adds to it. Int(13, 3)
    // makes an array three long, while Int(13, 3, 1) takes one of three elements to six.
    static ArgDef Int(uint8_t id, int64_t v, uint8_t op = 0) { return {id, 1, op, ExprCode().Num(v)}; }
    // A variable element: an output reference of a declared variable; an undeclared one (which an output
    // reference refuses) is named by a plain read.
    static ArgDef Var(uint8_t id, int32_t var)
    {
        const ScriptVariable* v = FindVariable(var);
        if (v && v->type != VAR_NONE) return {id, 1, 0, ExprCode().Out(uint16_t(var))};
        return {id, 1, 0, ExprCode().Var(uint16_t(var))};
    }
    static ArgDef Elem(uint8_t id, int32_t var, int64_t element)
    {
        return {id, 1, 0, ArrayElement(uint16_t(var), {element})};
    }
    static ArgDef Str(uint8_t id, const std::string& text) { return {id, 1, 0, ExprCode().Text(text)}; }
    // The arguments must be in the current instruction before the command runs, as it takes no
    // parameters of its own. The tests expect 0 for success and -1 for a refusal, which may come
    // with or without an error code.
    int Edit(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return CmdVarEdit();
    }
    int Query(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return CmdVarQuery();
    }
    static std::string Text(int32_t var, int32_t element = 0)
    {
        // A missing string becomes "(none)", so it cannot pass for an empty text.
        const char* t = GetVarElementString(var, element);
        return t ? t : "(none)";
    }
    static void SetInts(int32_t var, const std::vector<int64_t>& values)
    {
        // Writes only the elements given and does not resize; the array has to be long enough
        // already.
        for (size_t k = 0; k < values.size(); k++) SetVarElementInt(var, int32_t(k), values[k]);
    }
    static std::vector<int64_t> Ints(int32_t var)
    {
        std::vector<int64_t> out;
        // The count is read at the time of the call, so a resized array comes back at its new
        // length and GRID comes back flat, as six values.
        for (int32_t k = 0; k < int32_t(g_variables[size_t(var)].elementCount); k++) out.push_back(GetVarElementInt(var, k));
        return out;
    }
    // The texts of the message boxes shown since the last look, as Shift-JIS bytes.
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const HeadlessDialogRecord& d : HeadlessDialogs())
            if (d.kind == HEADLESS_MESSAGE_BOX) {
                texts.push_back(d.rawText);
                EXPECT_FALSE(d.hasCaption);
            }
        // Emptying the record here is what limits the next call to newer boxes.
        HeadlessClearDialogs();
        return texts;
    }
};
