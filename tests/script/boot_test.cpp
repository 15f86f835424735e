// Booting a compiled project: the files in their order, the initial values, the labels and the main
// thread's start; damaged projects fail with their report; the label buckets.
#include <gtest/gtest.h>

#include <cstring>

#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "resource/checksum.h"
#include "script/project.h"
#include "script/variables.h"
#include "tests/support/byte_writer.h"
#include "tests/support/project_world.h"

namespace {

// A project of two files: file 1 holds SYSTEM_START and jumps into file 0.
void MakeTwoFileProject(ProjectWorld& w)
{
    // The number given to the assembler is the file's number and must match the order of the
    // AddScript calls below.
    ScriptAssembler other(0);
    other.Emit(9).Label("OTHER").Set(1005, 5).Exit();
    ScriptAssembler start(1);
    // Two instructions come before the label, so the main thread has to start at instruction 2. A
    // start at 0 by default would be noticed.
    start.Emit(9).Emit(9).Label("SYSTEM_START").Goto("OTHER");
    w.AddScript(other, "other.txt");
    w.AddScript(start, "start.txt");
    // List records in descending order fill the same slots.
    std::swap(w.project.list.entries[0], w.project.list.entries[1]);
}

TEST(BootTest, HappyBootLoadsEveryTableAndStartsTheMainThread)
{
    ProjectWorld w;
    MakeTwoFileProject(w);
    w.project.variables.totalsWord = 0xABCD1234;
    w.DeclareInt(1000, 7, {2, 3});
    w.DeclareReal(1001, 2.5);
    w.DeclareText(1002, "hi");
    // A value of file 0 only: applied when file 0 is first linked, not at boot.
    InitialValue perFile;
    // Scope 2 ties the value to the file named in the record, in contrast to scope 1, which the
    // later tests use for values applied at boot.
    perFile.scope = 2;
    perFile.file = 0;
    perFile.id = 1003;
    perFile.type = VAR_INT;
    perFile.intValue = 42;
    w.project.initialValues.push_back(perFile);
    w.project.commands.errnoTexts = {"zero", "one"};

    ASSERT_EQ(w.Boot(), 0) << w.LastMessage();
    EXPECT_EQ(g_scriptTotalsWord, 0xABCD1234u);
    EXPECT_EQ(g_variableTableSize, 1100);
    EXPECT_STREQ(g_errnoTexts[1], "one");
    // The project brings texts for 0 and 1 only; numbers without one get a text made from the
    // number.
    EXPECT_STREQ(g_errnoTexts[36], "errno 36");
    EXPECT_EQ(g_keySlotMap[200], 200);
    ASSERT_EQ(g_scriptFileCount, 2);
    EXPECT_STREQ(g_scriptFileNames[0], "other.txt");
    EXPECT_STREQ(g_scriptFileNames[1], "start.txt");
    EXPECT_STREQ(g_commandNames[28], "goto");
    EXPECT_EQ(g_commandParamCounts[29], 31);

    const ScriptVariable* grid = FindVariable(1000);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->type, VAR_INT);
    EXPECT_EQ(grid->elementCount, 6);
    // Element 5 is the last of 2 x 3, so the initial value reached the end of the array and not
    // just its first element.
    EXPECT_EQ(GetVarElementInt(1000, 5), 7);
    EXPECT_DOUBLE_EQ(GetVarElementFloat(1001, 0), 2.5);
    EXPECT_STREQ(GetVarElementString(1002, 0), "hi");
    // The id lies inside the table, so an entry is found, but it has no type until file 0 is
    // linked.
    EXPECT_EQ(FindVariable(1003)->type, VAR_NONE) << "a file's value waits for its file";

    ScriptThread* main = w.Main();
    EXPECT_EQ(main->fileNumber, 1);
    EXPECT_EQ(main->ip, 2);
    EXPECT_EQ(g_scriptFiles[0], nullptr) << "only the start file is linked at boot";

    // The goto enters file 0: linked now, its value applied once.
    w.RunUntilQuit();
    EXPECT_EQ(main->fileNumber, 0);
    EXPECT_EQ(GetVarElementInt(1005, 0), 0) << "1005 is not declared";
    EXPECT_EQ(GetVarElementInt(1003, 0), 42);
    // Replaces the 42 by 1 as a marker. If linking ran a second time, the file's initial value
    // would be applied again and 42 would return.
    AllocIntArrayVar(1003, 1);
    // The result 1 stands for a file that is already linked.
    EXPECT_EQ(LinkScriptFile(0), 1);
    EXPECT_EQ(GetVarElementInt(1003, 0), 1) << "a linked file is not linked again";
}

TEST(BootTest, TextInitialValueIsBytecodeEvaluatedWhenApplied)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").Exit();
    w.AddScript(s);
    w.DeclareText(1000, "ab");
    // The expression reads variable 1000, which is declared before it, so the values have to be
    // applied in their order: "ab" must be stored before it can be joined with "c".
    InitialValue joined;
    joined.id = 1001;
    joined.type = VAR_TEXT;
    joined.dims = {3};
    joined.text.Var(1000).Text("c").Op('+');
    w.project.initialValues.push_back(joined);
    ASSERT_EQ(w.Boot(), 0) << w.LastMessage();
    // The last of three elements is read, since the one evaluated text has to fill the whole
    // array.
    EXPECT_STREQ(GetVarElementString(1001, 2), "abc");
}

// One way to spoil a project that would otherwise boot. The damage is a plain function pointer, so
// the table's lambdas cannot capture anything and work on the world they are given.
struct DamageCase {
    const char* name;
    void (*damage)(ProjectWorld&);
    int result;
    int32_t code;          // from the test texts, or 0 when `message` is checked
    const char* message;   // a part of the built-in text's arguments
};

// The tests here have a single script, so file 5 does not exist. A record of scope 2 is therefore
// never applied, while one of scope 1 is applied whatever file it names.
InitialValue RecordFor(uint16_t id, uint8_t scope)
{
    InitialValue v;
    v.id = id;
    v.scope = scope;
    v.file = 5;
    return v;
}

// Works on a copy. The size kept must not exceed the length, because resize would then add zero
// bytes instead of cutting.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

// Both neighbours of the accepted version fail, so it must match exactly and is not a minimum.
// 65536 is the first id that needs more than 16 bits. An id out of range is refused even when its
// scope would keep it from being applied, so the check comes with reading the record and not with
// storing the value.
const DamageCase DAMAGE_CASES[] = {
    {"version 454", [](ProjectWorld& w) { w.project.variables.version = 454; }, 1, 105000, nullptr},
    {"version 456", [](ProjectWorld& w) { w.project.variables.version = 456; }, 1, 105000, nullptr},
    {"highest id past 16 bits", [](ProjectWorld& w) { w.project.variables.highestId = 65536; }, 1, 0, "ovt.obn"},
    {"list number out of range",
     [](ProjectWorld& w) {
         // The list has one record, so 0 is the one number that fits; a number must be below the
         // count of records.
         w.project.list.entries[0].number = 1;
     },
     1, 901030, nullptr},
    {"id out of range, not applied", [](ProjectWorld& w) { w.project.initialValues.push_back(RecordFor(1100, 2)); },
     1, 900070, nullptr},
    {"id out of range, applied", [](ProjectWorld& w) { w.project.initialValues.push_back(RecordFor(60000, 1)); },
     1, 900070, nullptr},
    {"nine dimensions",
     [](ProjectWorld& w) {
         InitialValue v = RecordFor(1000, 1);
         // Nine sizes of 1 still make a single element, so it is the number of dimensions that is
         // refused and not the size of the array.
         v.dims.assign(9, 1);
         w.project.initialValues.push_back(v);
     },
     1, 900330, nullptr},
    {"no start label", [](ProjectWorld& w) { w.project.labels.labels[0].name = "ELSEWHERE"; }, 1, 108180, nullptr},
    {"label in a file past the count", [](ProjectWorld& w) { w.project.labels.labels[0].file = 1; }, 1, 0, "ovl.obn"},
    {"label depth 64", [](ProjectWorld& w) { w.project.labels.labels[0].ifDepth = 64; }, 1, 101600, nullptr},
    {"start file damaged", [](ProjectWorld& w) { w.project.scripts[0].resize(39); }, 1, 0, "script0.txt"},
};

TEST(BootTest, DamagedProjectsFailWithTheirReport)
{
    for (const DamageCase& c : DAMAGE_CASES) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps the damage of one from reaching the next. The script is
        // the least that boots: a start label and an exit.
        ProjectWorld w;
        ScriptAssembler s;
        s.Label("SYSTEM_START").Exit();
        w.AddScript(s);
        c.damage(w);
        EXPECT_EQ(w.Boot(), c.result);
        EXPECT_EQ(g_quitRequested, 1) << "every failure is fatal";
        // Cases that check the message carry the code 0, which means not compared here, not that
        // no error is expected.
        if (c.code) { EXPECT_EQ(w.LastError(), c.code) << w.LastMessage(); }
        if (c.message) { EXPECT_NE(w.LastMessage().find(c.message), std::string::npos) << w.LastMessage(); }
    }
}

TEST(BootTest, InitialValueOfAnotherTypeChangesNothing)
{
    // None of these types stores a value. The boot must pass over such records without failing and
    // without touching the variables they name.
    for (uint8_t type : {uint8_t(0), uint8_t(4), uint8_t(255)}) {
        SCOPED_TRACE(int(type));
        ProjectWorld w;
        ScriptAssembler s;
        s.Label("SYSTEM_START").Exit();
        w.AddScript(s);
        w.DeclareInt(1000, 7, {2});
        // Records of the type for the declared variable and for one never declared, each with a shape.
        for (uint16_t id : {uint16_t(1000), uint16_t(1001)}) {
            InitialValue v = RecordFor(id, 1);
            v.type = type;
            // A shape unlike the declared one: applying it would turn two elements into five, and
            // would give the undeclared variable five.
            v.dims = {5};
            w.project.initialValues.push_back(v);
        }
        // Its value comes out right only if the reader consumed the skipped records in full, shape
        // included. One byte too many or too few would shift this record.
        w.DeclareReal(1002, 1.5);  // read behind them
        ASSERT_EQ(w.Boot(), 0) << w.LastMessage();

        const ScriptVariable* declared = FindVariable(1000);
        ASSERT_NE(declared, nullptr);
        EXPECT_EQ(declared->type, VAR_INT);
        EXPECT_EQ(declared->elementCount, 2);
        EXPECT_EQ(GetVarElementInt(1000, 0), 7);
        EXPECT_EQ(GetVarElementInt(1000, 1), 7);
        const ScriptVariable* undeclared = FindVariable(1001);
        ASSERT_NE(undeclared, nullptr);
        EXPECT_EQ(undeclared->type, VAR_NONE);
        EXPECT_EQ(undeclared->elementCount, 0);
        EXPECT_DOUBLE_EQ(GetVarElementFloat(1002, 0), 1.5);
    }
}

TEST(BootTest, MissingFilesAreReportedByName)
{
    for (const char* file : {"ovc.obn", "ovt.obn", "ovt_list.obn", "ovv.obn", "ovl.obn", "ovt00000.obn"}) {
        SCOPED_TRACE(file);
        ProjectWorld w;
        ScriptAssembler s;
        s.Label("SYSTEM_START").Exit();
        w.AddScript(s);
        // Writing and booting are separate steps here, so that a file can be removed in between.
        w.Write();
        std::remove(w.folder.NativePath(std::string("ovbin\\") + file).c_str());
        EXPECT_EQ(w.BootWritten(), 1);
        // A script is reported under the source name from the list; the other files under their
        // own.
        EXPECT_NE(w.LastMessage().find(std::string(file) == "ovt00000.obn" ? "script0.txt" : file), std::string::npos)
            << w.LastMessage();
    }
}

TEST(BootTest, TruncatedFilesFailWithoutReadingPastThem)
{
    const char* files[] = {"ovc.obn", "ovt.obn", "ovt_list.obn", "ovv.obn", "ovl.obn"};
    for (const char* file : files) {
        // Written only to learn how long the undamaged file is.
        ProjectWorld probe;
        ScriptAssembler s;
        s.Label("SYSTEM_START").Exit();
        probe.AddScript(s);
        probe.Write();
        const size_t full = probe.folder.Read(std::string("ovbin\\") + file).size();
        // An empty file, one cut near its beginning, one cut in the middle, and one lacking just
        // its last byte, which shows that the end of each file is read and needed.
        for (size_t keep : {size_t(0), size_t(9), full / 2, full - 1}) {
            SCOPED_TRACE(std::string(file) + " cut to " + std::to_string(keep));
            ProjectWorld w;
            w.AddScript(s);
            w.Write();
            const std::string path = std::string("ovbin\\") + file;
            w.folder.Write(path, Cut(w.folder.Read(path), keep));
            // Which error comes depends on where the cut falls, so the test asks only for a
            // failure and the quit request.
            EXPECT_NE(w.BootWritten(), 0);
            EXPECT_EQ(g_quitRequested, 1);
        }
    }
}

TEST(BootTest, NoMainThreadGivesMinusOneAfterLoading)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").Exit();
    w.AddScript(s);
    ObjectNode* main = FindNodeByPath(w.ThreadRoot(), "SYSTEM", 0);
    // Taken out before the boot, so there is no thread to put at the start label. The result is
    // -1, while damaged files give 1.
    UnlinkTreeNode(main);
    EXPECT_EQ(w.Boot(), -1);
    EXPECT_EQ(g_labelCount, 1) << "every file was loaded first";
}

TEST(BootTest, ListGapsReadAsEmptyNames)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").Exit();
    w.AddScript(s);
    // Two records name file 2: nothing names file 1.
    w.project.list.entries.push_back({2, "c.txt"});
    w.project.list.entries.push_back({2, "d.txt"});
    ASSERT_EQ(w.Boot(), 0) << w.LastMessage();
    // The count is the number of list records, three, though they name just two different files.
    // Of two records for one number the later one stays.
    ASSERT_EQ(g_scriptFileCount, 3);
    ASSERT_NE(g_scriptFileNames[1], nullptr);
    EXPECT_STREQ(g_scriptFileNames[1], "");
    EXPECT_STREQ(g_scriptFileNames[2], "d.txt");
}

// FindLabel over a table written by hand: buckets, collisions and starts out of range.
struct LabelWorld {
    ProjectWorld w;
    explicit LabelWorld(const std::vector<LabelDef>& labels, std::vector<int32_t> buckets)
    {
        ScriptAssembler s;
        s.Label("SYSTEM_START").Exit();
        w.AddScript(s);
        // SYSTEM_START is already label 0, so the labels given here get the indexes from 1 on.
        for (const LabelDef& l : labels) w.project.labels.labels.push_back(l);
        // Buckets not given start at the number of labels, one past the last index, which makes
        // them empty.
        buckets.resize(256, int32_t(w.project.labels.labels.size()));
        w.project.labels.buckets = buckets;
    }
};

uint32_t Crc(const std::string& s) { return ComputeCrc32(s.data(), s.size()); }

// A name whose CRC-32 has the top byte wanted, found by counting.
std::string NameWithTopByte(uint8_t top)
{
    // The loop has no limit of its own. About one name in 256 has the wanted top byte, so it ends
    // after a few hundred tries as a rule.
    for (int i = 0;; i++) {
        std::string name = "L" + std::to_string(i);
        if ((Crc(name) >> 24) == top) return name;
    }
}

TEST(BootTest, FindLabelBuckets)
{
    const std::string zero = NameWithTopByte(0);
    const std::string start = "SYSTEM_START";
    {
        // The file's bucket 0 is wrong; it is forced to 0 and the label is found by the scan.
        std::vector<LabelDef> labels = {{zero, 0, 0, 0, 0, {}}};
        // The buckets are worked out from the labels in table order, so SYSTEM_START has to be
        // listed first, as LabelWorld places it.
        std::vector<int32_t> buckets = DefaultLabelBuckets({{start}, {zero}});
        buckets[0] = 77;
        LabelWorld lw(labels, buckets);
        ASSERT_EQ(lw.w.Boot(), 0) << lw.w.LastMessage();
        EXPECT_EQ(FindLabel(zero.data(), zero.size()), 1);
    }
    {
        // Two labels share a CRC (written so): the one whose name matches is found.
        std::vector<LabelDef> labels = {{"twin-a", 0, 0, 0, 0, 0x12345678u}, {"twin-b", 0, 0, 0, 0, Crc("twin-b")}};
        std::vector<LabelDef> all = {{start}, labels[0], labels[1]};
        LabelWorld lw(labels, DefaultLabelBuckets(all));
        ASSERT_EQ(lw.w.Boot(), 0);
        EXPECT_EQ(FindLabel("twin-b", 6), 2);
        EXPECT_EQ(FindLabel("twin-a", 6), -1) << "its stored CRC is not the name's";
        // Edits the loaded table in place: labels 1 and 2 now have the same CRC, and the bucket
        // starts at 0, so the scan meets label 1 first and must pass it because its name differs.
        g_labelTable[1].nameCrc = Crc("twin-b");
        g_labelBuckets[Crc("twin-b") >> 24] = 0;
        EXPECT_EQ(FindLabel("twin-b", 6), 2) << "equal CRCs: the name decides";
        g_labelTable[1].name = "twin-b";
        EXPECT_EQ(FindLabel("twin-b", 6), 1) << "the first match wins";
    }
    {
        const std::string other = NameWithTopByte(0x42);
        std::vector<LabelDef> labels = {{other}};
        // The table has two labels, so 2 is the first index past it. A bad start does not fail the
        // boot; it makes the bucket's labels impossible to find, and the lookup must not read
        // outside the table.
        for (int32_t bad : {2, 1000, -1, INT32_MIN}) {
            SCOPED_TRACE(bad);
            std::vector<int32_t> buckets = DefaultLabelBuckets({{start}, {other}});
            buckets[0x42] = bad;
            LabelWorld lw(labels, buckets);
            ASSERT_EQ(lw.w.Boot(), 0);
            EXPECT_EQ(FindLabel(other.data(), other.size()), -1);
        }
    }
}

}  // namespace
