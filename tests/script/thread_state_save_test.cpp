// Thread-state strings through save data: a string written into a save file, loaded back into a
// variable and handed to a new thread makes that thread go on at the same instruction with the same
// stacks; a save file holding a damaged string ends in the state load's report, with the thread as the
// start label left it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/object_tree.h"
#include "core/startup.h"
#include "script/command_slots.h"
#include "script/project.h"
#include "script/thread_commands.h"
#include "script/types.h"
#include "script/variables.h"
#include "tests/support/project_world.h"
#include "tests/support/save_writer.h"

namespace {

using C = ExprCode;
constexpr uint16_t STATE = 1000, TURNS = 1001;
constexpr uint8_t SLOT_SAVE_WRITE = 69, SLOT_SAVE_LOAD = 40;

ScriptThread* ThreadOf(const char* name)
{
    ObjectNode* node = FindNodeByPath(g_treeRoots[TREE_THREADS], name, 0);
    return node ? static_cast<ScriptThread*>(node->payload) : nullptr;
}

std::string StateOf(const ScriptThread& t)
{
    std::vector<char> buffer(ThreadStateLength(t));
    return std::string(buffer.data(), size_t(MakeThreadState(buffer.data(), &t)));
}

// A booted project whose main thread runs `body` and then waits; "LC" is a loop inside a call, "LD" a
// thread that waits.
struct SaveStateWorld {
    ProjectWorld w;
    template <typename Body>
    explicit SaveStateWorld(Body body)
    {
        ScriptAssembler s;
        s.Label("SYSTEM_START");
        body(s);
        s.Label("IDLE").Wait(1).Goto("IDLE");
        s.Label("LC").Gosub("SUBC");
        s.Label("SUBC").If(C().Num(1)).Loop(-1).Add(TURNS, 1).Wait(1).EndLoop().EndIf();
        s.Label("LD").Wait(1).Goto("LD");
        w.AddScript(s, "Main.ovs");
        w.DeclareText(STATE);
        w.DeclareInt(TURNS);
        EXPECT_EQ(w.Boot(), 0);
        std::snprintf(g_projectFolder, sizeof g_projectFolder, "%s", w.folder.logical.c_str());
    }
};

TEST(ThreadStateSaveData, AStringSavedAndLoadedBackGoesOnAtTheSameInstruction)
{
    SaveStateWorld sw([](ScriptAssembler& s) {
        // C runs before the main thread in every pass (priority 200 against 100).
        s.Emit(SLOT_THREAD_SET, {TextArg(0, "C"), TextArg(34, "LC"), IntArg(3, 200)});
        s.Wait(3);
        s.Emit(SLOT_THREAD_QUERY, {TextArg(0, "C"), ExprArg(1, C().Out(STATE)), IntArg(19, 1)});
        s.Emit(SLOT_SAVE_WRITE, {IntArg(1, 1), ExprArg(2, C().Var(STATE)), TextArg(0, "state")});
        s.Set(C().Var(STATE), C().Text(""));
        s.Emit(SLOT_SAVE_LOAD, {TextArg(0, "state"), IntArg(1, 1), ExprArg(2, C().Var(STATE))});
        s.Emit(SLOT_THREAD_SET, {TextArg(0, "D"), TextArg(34, "LD"), ExprArg(35, C().Var(STATE)), IntArg(3, 200)});
    });
    for (int n = 0; n < 4; n++) sw.w.Pass();
    ASSERT_EQ(ProjectWorld::LastError(), 0) << ProjectWorld::LastMessage();
    ASSERT_TRUE(sw.w.folder.Exists("save\\state.sd"));
    const ScriptThread* c = ThreadOf("C");
    const ScriptThread* d = ThreadOf("D");
    ASSERT_TRUE(c && d);
    EXPECT_EQ(c->ifDepth, 1);
    EXPECT_EQ(c->callDepth, 1);
    EXPECT_EQ(c->loopDepth, 1);
    EXPECT_EQ(c->loopCounter[1], 3);
    // D made in this pass has not run yet: it holds what C held when the string was made.
    EXPECT_EQ(StateOf(*d), StateOf(*c));
    EXPECT_EQ(d->ip, c->ip);
    EXPECT_EQ(d->fileNumber, c->fileNumber);
    // Both go on with the next turn of the same loop.
    const int64_t turns = GetVarElementInt(TURNS, 0);
    sw.w.Pass();
    EXPECT_EQ(GetVarElementInt(TURNS, 0), turns + 2);
    EXPECT_EQ(d->loopCounter[1], 4);
    EXPECT_EQ(d->ip, c->ip);
    EXPECT_EQ(StateOf(*d), StateOf(*c));
    EXPECT_FALSE(g_quitRequested);
}

TEST(ThreadStateSaveData, ADamagedStringInASaveFileEndsInTheLoadReport)
{
    // No block, call or loop; ip 1 in "Main.ovs".
    const std::string magic("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    const std::string good =
        magic + "aa" + "aa" + "aa" + "aa" + "aa" + "aaaaaaaa" + "aaaaaaab" + "aaaaaaai" + "Main.ovs";
    struct Case {
        const char* what;
        std::string text;
        int32_t error;
    };
    const Case cases[] = {
        {"first byte 02", "\x02" + good.substr(1), 900000},
        {"cut inside the ip", good.substr(0, good.size() - 20), 900000},
        {"a depth of 255", good.substr(0, 8) + "pp" + good.substr(10), 900000},
        {"an unknown file", good.substr(0, good.size() - 8) + "Lost.ovs", 102130},
    };
    for (const Case& c : cases) {
        SaveStateWorld sw([](ScriptAssembler& s) {
            s.Emit(SLOT_SAVE_LOAD, {TextArg(0, "bad"), IntArg(1, 1), ExprArg(2, C().Var(STATE))});
            s.Emit(SLOT_THREAD_SET, {TextArg(0, "D"), TextArg(34, "LD"), ExprArg(35, C().Var(STATE))});
        });
        SaveFileSpec file;
        file.records.push_back({1, 0, 1, VariablePayload(3, {}, TextData({c.text}))});
        sw.w.folder.Write("save\\bad.sd", BuildSaveFile(file));
        sw.w.Pass();
        EXPECT_EQ(ProjectWorld::LastError(), c.error) << c.what;
        EXPECT_TRUE(g_quitRequested) << c.what;
        const ScriptThread* d = ThreadOf("D");
        ASSERT_TRUE(d) << c.what;
        EXPECT_EQ(d->ifDepth, 0) << c.what;
        EXPECT_EQ(d->callDepth, 0) << c.what;
        EXPECT_EQ(d->loopDepth, 0) << c.what;
        EXPECT_EQ(d->fileNumber, 0) << c.what;
        EXPECT_EQ(d->ip, int32_t(sw.w.project.labels.labels.back().ip)) << c.what << ": the label's place";
    }
}

}  // namespace
