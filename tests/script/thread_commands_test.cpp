// The thread commands as scheduled instructions of booted projects: thread set (creation at a label,
// priorities with their operators, start parameters, enable flags, the re-run), thread end and thread
// query, and a restarted thread that the scheduler's guard stops at the end of a smaller file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/object_tree.h"
#include "script/command_slots.h"
#include "script/project.h"
#include "script/scheduler.h"
#include "script/thread_commands.h"
#include "script/variables.h"
#include "tests/support/project_world.h"

namespace {

using C = ExprCode;
// Ids of the integer, text and real variables that ThreadWorld declares. Scripts store their
// results in them and the test reads them back once the passes have run.
constexpr uint16_t OUT_INT = 1000, OUT_TEXT = 1001, OUT_REAL = 1002;

// Walks only the direct children of the thread root and skips folders, so a thread inside a folder
// is not found. An ended thread leaves this list, so null also means ended.
ObjectNode* Child(const char* name)
{
    for (ObjectNode* n = g_treeRoots[TREE_THREADS]->firstChild; n; n = n->nextSibling)
        if (!n->isFolder && std::string(n->name) == name) return n;
    return nullptr;
}

// The payload is cast unchecked, which holds because Child returns no folder nodes. Null when no
// thread of that name is listed.
ScriptThread* ThreadOf(const char* name)
{
    ObjectNode* node = Child(name);
    return node ? static_cast<ScriptThread*>(node->payload) : nullptr;
}

// Boots a project whose SYSTEM_START runs `body` and waits; "L1" and "L2" are labels of threads that wait.
struct ThreadWorld {
    ProjectWorld w;
    explicit ThreadWorld(const std::function<void(ScriptAssembler&)>& body)
    {
            ScriptAssembler s;
            s.Label("SYSTEM_START");
            // The body's instructions come straight after SYSTEM_START, so the main thread falls
            // out of them into whatever label follows, normally IDLE, and stays alive there.
            body(s);
            s.Label("IDLE").Wait(1).Goto("IDLE");
            s.Label("L1").Wait(1).Goto("L1");
            // L2 writes 7 on every turn, which leaves a trace whenever a thread at this label is
            // still being run.
            s.Label("L2").Set(OUT_INT, 7).Wait(1).Goto("L2");
            w.AddScript(s, "main.ovs");
            w.DeclareInt(OUT_INT);
            w.DeclareText(OUT_TEXT);
            w.DeclareReal(OUT_REAL);
            EXPECT_EQ(w.Boot(), 0);
            // This pass carries the main thread through the body up to its first wait. Tests whose
            // body has no wait therefore check right after construction.
            w.Pass();
    }
};

// An integer argument with an operator, as the priority cases use it: 0 assigns, 1 adds, 2
// subtracts, 3 multiplies, 4 divides.
AsmArg OpArg(uint8_t param, int64_t value, uint8_t op)
{
    AsmArg a = IntArg(param, value);
    a.op = op;
    return a;
}

TEST(ThreadSet, AMissingThreadWithoutALabelReports101400)
{
    // Without parameter 34 there is no label to start at, so the command can only change an
    // existing thread and must leave no node behind.
    ThreadWorld t([](ScriptAssembler& s) { s.Emit(SLOT_THREAD_SET, {TextArg(0, "T1"), IntArg(3, 5)}); });
    EXPECT_EQ(t.w.LastError(), 101400);
    EXPECT_EQ(Child("T1"), nullptr);
}

struct PriorityCase {
    const char* what;
    std::vector<AsmArg> first;   // creates T1 at L1
    std::vector<AsmArg> second;  // then applies to T1
    int64_t want;
};

TEST(ThreadSet, PrioritiesAndTheirOperators)
{
    // The lower limit of 1 applies to computed results, not to assignment: 40 - 50 = -10 and 40 *
    // 0 = 0 both become 1, while an assigned 0 stays 0. With the re-run parameter 37 the addition
    // is applied twice: 40 + 3 + 3 = 46. A key of 2^32 + 5 is cut to 5.
    const std::vector<PriorityCase> cases = {
        {"created without a key", {}, {}, 1},
        {"created with the key", {IntArg(3, 40)}, {}, 40},
        {"assigned 0 gives 0", {IntArg(3, 40)}, {OpArg(3, 0, 0)}, 0},
        {"added", {IntArg(3, 40)}, {OpArg(3, 2, 1)}, 42},
        {"decreased below 1 gives 1", {IntArg(3, 40)}, {OpArg(3, 50, 2)}, 1},
        {"multiplied by 0 gives 1", {IntArg(3, 40)}, {OpArg(3, 0, 3)}, 1},
        {"divided", {IntArg(3, 40)}, {OpArg(3, 8, 4)}, 5},
        {"divided by 0 keeps the base", {IntArg(3, 40)}, {OpArg(3, 0, 4)}, 40},
        {"op 1 with the re-run adds twice", {IntArg(3, 40)}, {OpArg(3, 3, 1), IntArg(37, 1)}, 46},
        {"the low 32 bits", {IntArg(3, (int64_t(1) << 32) + 5)}, {}, 5},
    };
    for (const PriorityCase& c : cases) {
        ThreadWorld t([&](ScriptAssembler& s) {
            std::vector<AsmArg> create = {TextArg(0, "T1"), TextArg(34, "L1")};
            create.insert(create.end(), c.first.begin(), c.first.end());
            s.Emit(SLOT_THREAD_SET, create);
            std::vector<AsmArg> again = {TextArg(0, "T1")};
            again.insert(again.end(), c.second.begin(), c.second.end());
            // An empty second list emits no second command, so those cases check the priority that
            // creation alone gives.
            if (!c.second.empty()) s.Emit(SLOT_THREAD_SET, again);
        });
        ASSERT_NE(Child("T1"), nullptr) << c.what;
        EXPECT_EQ(Child("T1")->sortKey, c.want) << c.what;
        EXPECT_EQ(t.w.LastError(), 0) << c.what;
    }
}

TEST(ThreadSet, StartParametersFlagsAndTheRerun)
{
    // The flag is global and may be left set by an earlier test. It is cleared so that the 0 and
    // the later 1 both come from the commands here.
    g_rerunScheduler = 0;
    {
        ThreadWorld t([](ScriptAssembler& s) {
            // Integer start parameters are stored at their number less 4: 4 goes to index 0 and 13
            // to index 9, while 14 is the first real one. The enable flags keep one byte, so 0x100
            // becomes 0 and 0x1FF becomes 0xFF.
            s.Emit(SLOT_THREAD_SET, {TextArg(0, "T1"), TextArg(34, "L1"), IntArg(4, 11), IntArg(13, 20), IntArg(14, 3),
                                     IntArg(1, 0x100), IntArg(2, 0x1FF)});
        });
        ScriptThread* th = ThreadOf("T1");
        ASSERT_NE(th, nullptr);
        EXPECT_EQ(th->threadIntParam[0], 11);
        EXPECT_EQ(th->threadIntParam[9], 20);
        EXPECT_DOUBLE_EQ(th->threadRealParam[0], 3.0);
        EXPECT_EQ(th->enabled, 0) << "the low byte";
        EXPECT_EQ(th->enabled2, 0xFF);
        EXPECT_EQ(g_rerunScheduler, 0);
    }

    // A restart at a label clears the parameters not given; the re-run parameter asks for another pass.
    ThreadWorld u([](ScriptAssembler& s) {
        s.Emit(SLOT_THREAD_SET, {TextArg(0, "T1"), TextArg(34, "L1"), IntArg(4, 11), IntArg(5, 12)});
        // The label makes this a restart: parameter 4 is not given, so the earlier 11 becomes 0,
        // and parameter 5 replaces 12 by 13.
        s.Emit(SLOT_THREAD_SET, {TextArg(0, "T1"), TextArg(34, "L2"), IntArg(5, 13), IntArg(1, 0), IntArg(37, 1)});
    });
    ScriptThread* th = ThreadOf("T1");
    ASSERT_NE(th, nullptr);
    EXPECT_EQ(th->threadIntParam[0], 0);
    EXPECT_EQ(th->threadIntParam[1], 13);
    EXPECT_EQ(th->enabled, 0);
    EXPECT_EQ(g_rerunScheduler, 1);
}

struct SetErrorCase {
    const char* what;
    std::vector<AsmArg> args;
    int32_t error;
};

TEST(ThreadSet, Refusals)
{
    // Each script holds a single command, so the last error is that command's own. The trailing
    // slash alone makes the first path a folder path; the script creates no folder F.
    const std::vector<SetErrorCase> cases = {
        {"a folder path", {TextArg(0, "F/"), TextArg(34, "L1")}, 101293},
        {"a missing folder", {TextArg(0, "nofolder/T"), TextArg(34, "L1")}, 100230},
        {"a missing label", {TextArg(0, "T1"), TextArg(34, "NOLABEL")}, 108180},
    };
    for (const SetErrorCase& c : cases) {
        ThreadWorld t([&](ScriptAssembler& s) { s.Emit(SLOT_THREAD_SET, c.args); });
        EXPECT_EQ(t.w.LastError(), c.error) << c.what;
    }
}

TEST(ThreadEnd, TheMainThreadCannotBeEnded)
{
    // The thread is named once by its path and once left out, which means the running thread; both
    // are the main thread here.
    for (const std::vector<AsmArg>& args : {std::vector<AsmArg>{TextArg(0, "SYSTEM")}, std::vector<AsmArg>{}}) {
        ThreadWorld t([&](ScriptAssembler& s) { s.Emit(SLOT_THREAD_END, args); });
        EXPECT_EQ(t.w.LastError(), 101420);
        EXPECT_NE(Child("SYSTEM"), nullptr);
    }
    ThreadWorld t([](ScriptAssembler& s) { s.Emit(SLOT_THREAD_END, {TextArg(0, "T9")}); });
    EXPECT_EQ(t.w.LastError(), 101400);
}

// An ended thread is no longer scheduled and keeps its record; one ending itself by path runs to its
// slice end.
TEST(ThreadEnd, EndedThreadsStopAndKeepTheirRecords)
{
    {
        ThreadWorld t([](ScriptAssembler& s) {
            s.Emit(SLOT_THREAD_SET, {TextArg(0, "T1"), TextArg(34, "L2")});
            s.Wait(1);
            // Clearing and ending happen in the same slice, after T1 had its turn to write 7. T1
            // cannot run between them, so a later 7 would mean it was still scheduled.
            s.Set(OUT_INT, 0);
            s.Emit(SLOT_THREAD_END, {TextArg(0, "T1")});
        });
        // Fetched while the main thread still stands at its wait and T1 is listed. After the end
        // command Child can no longer find the node, so the test needs this pointer to reach the
        // record.
        ObjectNode* node = Child("T1");
        ASSERT_NE(node, nullptr);
        const ScriptThread* record = static_cast<ScriptThread*>(node->payload);
        t.w.Pass();
        t.w.Pass();
        EXPECT_EQ(Child("T1"), nullptr);
        EXPECT_EQ(node->payload, record) << "the record stays with the node";
        EXPECT_EQ(GetVarElementInt(OUT_INT, 0), 0) << "L2 sets 7 whenever it runs";
        EXPECT_EQ(t.w.LastError(), 0);
    }

    ThreadWorld self([](ScriptAssembler& s) {
        s.Emit(SLOT_THREAD_SET, {TextArg(0, "T1"), TextArg(34, "SELF")});
        // Keeps the main thread from falling into SELF, where it would end T1 and write the values
        // itself.
        s.Label("SPIN").Wait(1).Goto("SPIN");
        // The 5 is stored after the end command but before the wait, so it still belongs to the
        // running slice. The 6 would need another turn, which an ended thread does not get.
        s.Label("SELF").Emit(SLOT_THREAD_END, {TextArg(0, "T1")}).Set(OUT_INT, 5).Wait(1).Set(OUT_INT, 6);
    });
    self.w.Pass();
    self.w.Pass();
    EXPECT_EQ(GetVarElementInt(OUT_INT, 0), 5) << "on to the slice end, then no more";
}

// The query of a thread inside two blocks, a loop and a call: every selector, and a missing thread.
TEST(ThreadQuery, EverySelector)
{
    struct Q {
        int selector;
        uint16_t out;
        int64_t want;
        const char* text;
    };
    // The wanted values follow from the script below: 9 is the priority given, 16 counts the two
    // If blocks, and 17 and 18 give 1 each for the one call and the one loop. A text answer asked
    // into an integer variable leaves the preset -1, and a number asked into the real variable is
    // converted.
    const std::vector<Q> queries = {
        {2, OUT_INT, 1, nullptr},  {3, OUT_INT, 1, nullptr},  {4, OUT_INT, 1, nullptr},   {5, OUT_INT, 9, nullptr},
        {6, OUT_TEXT, 0, "main.ovs"}, {9, OUT_TEXT, 0, "main.ovs"}, {6, OUT_INT, -1, nullptr},
        {16, OUT_INT, 2, nullptr}, {17, OUT_INT, 1, nullptr}, {18, OUT_INT, 1, nullptr}, {7, OUT_INT, 0, nullptr},
        {10, OUT_INT, 0, nullptr}, {2, OUT_REAL, 1, nullptr}, {12, OUT_INT, 0, nullptr}, {13, OUT_INT, 0, nullptr},
    };
    for (const Q& q : queries) {
        ThreadWorld t([&](ScriptAssembler& s) {
            // The preset tells a stored 0 from a query that stored nothing.
            s.Set(OUT_INT, -1);
            s.Emit(SLOT_THREAD_SET, {TextArg(0, "T1"), TextArg(34, "DEEP"), IntArg(3, 9)});
            // Gives T1 time to pass the call and both blocks and come to rest inside the loop
            // before it is queried.
            s.Wait(2);
            s.Emit(SLOT_THREAD_QUERY, {TextArg(0, "T1"), ExprArg(1, C().Out(q.out)), IntArg(uint8_t(q.selector), 1)});
            s.Label("DEEP").Gosub("SUB");
            // The endless loop keeps T1 at this depth, since neither block is left and the call
            // never returns. The main thread also falls into this code after its query, but
            // nothing here writes the result variables.
            s.Label("SUB").If(C().Num(1)).If(C().Num(1)).Loop(-1).Wait(1).EndLoop().EndIf().EndIf();
        });
        t.w.Pass();
        t.w.Pass();
        if (q.text) EXPECT_STREQ(GetVarElementString(q.out, 0), q.text) << q.selector;
        else if (q.out == OUT_REAL) EXPECT_DOUBLE_EQ(GetVarElementFloat(q.out, 0), double(q.want)) << q.selector;
        else EXPECT_EQ(GetVarElementInt(q.out, 0), q.want) << q.selector;
        EXPECT_EQ(t.w.LastError(), 0) << q.selector;
    }
    // Lines: the thread's last executed instruction, the outer line the gosub's.
    {
        ThreadWorld t([](ScriptAssembler& s) {
            s.Emit(SLOT_THREAD_SET, {TextArg(0, "T1"), TextArg(34, "DEEP")});
            s.Wait(2);
            s.Emit(SLOT_THREAD_QUERY, {TextArg(0, "T1"), ExprArg(1, C().Out(OUT_INT)), IntArg(8, 1)});
            s.Emit(SLOT_THREAD_QUERY, {TextArg(0, "T1"), ExprArg(1, C().Out(OUT_REAL)), IntArg(11, 1)});
            // Both selectors share one command and one text variable. The number fails first, and
            // the state string is still stored after it, so a failed selector does not stop the
            // next.
            s.Emit(SLOT_THREAD_QUERY, {TextArg(0, "T1"), ExprArg(1, C().Out(OUT_TEXT)), IntArg(10, 1), IntArg(19, 1)});
            s.Label("DEEP").Gosub("SUB");
            s.Label("SUB").Loop(-1).Wait(1).EndLoop();
        });
        t.w.Pass();
        t.w.Pass();
        const ScriptThread* th = ThreadOf("T1");
        ASSERT_NE(th, nullptr);
        // The instruction pointer stands behind the last executed instruction, hence the - 1. T1
        // rests at the same wait after every pass, so the line read now equals the one at query
        // time.
        EXPECT_EQ(GetVarElementInt(OUT_INT, 0), th->lineTable[th->ip - 1]);
        EXPECT_DOUBLE_EQ(GetVarElementFloat(OUT_REAL, 0), double(th->returnLine[0]));
        EXPECT_EQ(t.w.LastError(), 101140) << "10 stores a number into the text, then 19 the state";
        const char* state = GetVarElementString(OUT_TEXT, 0);
        ASSERT_NE(state, nullptr);
        // Compares only the first eight bytes, the fixed start of the state string; the rest
        // depends on the thread.
        EXPECT_EQ(std::string(state, 8), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    }

    ThreadWorld missing([](ScriptAssembler& s) {
        // The preset 5 shows that the query of a missing thread really stores 0, and it does so
        // without an error.
        s.Set(OUT_INT, 5);
        s.Emit(SLOT_THREAD_QUERY, {TextArg(0, "NONE"), ExprArg(1, C().Out(OUT_INT)), IntArg(2, 1)});
    });
    EXPECT_EQ(GetVarElementInt(OUT_INT, 0), 0);
    EXPECT_EQ(missing.w.LastError(), 0);
}

// A thread inside a loop restarted at a label of a smaller file keeps its loop; the loop end's jump lies
// past the new file and the scheduler stops it with 900050, nothing dispatched past the file.
TEST(ThreadSet, TheSchedulerGuardStopsAJumpPastASmallerFile)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Emit(SLOT_THREAD_SET, {TextArg(0, "T1"), TextArg(34, "BIG")});
    // T1 must have entered its loop before the restart, otherwise there is no loop to keep.
    s.Wait(2);
    s.Emit(SLOT_THREAD_SET, {TextArg(0, "T1"), TextArg(34, "SMALL")});
    s.Label("IDLE").Wait(1).Goto("IDLE");
    // Never executed, because IDLE loops in front of them. They push BIG more than twenty
    // instructions into the file, so the loop's position lies beyond the end of the small file.
    for (int k = 0; k < 20; k++) s.Set(OUT_INT, 1);
    s.Label("BIG").Loop(-1).Wait(1).EndLoop();
    ScriptAssembler small(1);
    // SMALL opens no loop of its own, so the continue acts on the loop kept from BIG and jumps to
    // a position that is only valid in main.ovs.
    small.Label("SMALL").Wait(1).LoopContinue(1);
    w.AddScript(s, "main.ovs");
    w.AddScript(small, "small.ovs");
    w.DeclareInt(OUT_INT);
    ASSERT_EQ(w.Boot(), 0);
    w.RunUntilQuit(10);
    EXPECT_EQ(w.LastError(), 900050);
}

}  // namespace
