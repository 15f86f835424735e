// Thread-state strings: the layout byte for byte, the round trip, deep stacks, and damaged strings that
// are refused with the thread unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "script/project.h"
#include "script/thread_commands.h"
#include "script/types.h"
#include "tests/support/project_world.h"
#include "tests/support/state_letters.h"

namespace {

// The layout's letters of a number.
std::string Letters(uint64_t value, int bytes) { return StateLetters(value, bytes); }

// The eight fixed bytes every well-formed string here begins with. The length is passed
// explicitly, and the numbers after these bytes are written as letters, two to a byte, so an
// offset in the damaged strings is 8 plus twice the bytes before it.
const std::string MAGIC("\x01\x02\x03\x04\x05\x06\x07\x08", 8);

// Boots a two-file project, because a state string names its file and loading one has to look that
// name up. File 0 takes the name given by the test and file 1 is the double-byte one, so
// fileNumber 0 and 1 both have something to refer to.
struct StateWorld {
    ProjectWorld w;
    explicit StateWorld(const std::string& name = "Main.ovs")
    {
        ScriptAssembler s;
        s.Label("SYSTEM_START");
        // Forty instructions give the ip of 17 from Fill a real place in file 0; file 1 has only
        // two waits.
        for (int k = 0; k < 40; k++) s.Wait(1);
        w.AddScript(s, name);
        ScriptAssembler other(1);
        other.Label("OTHER").Wait(1).Wait(1);
        // In Shift-JIS ヂ is 0x83 0x61 and ア is 0x83 0x41, so the two differ only by the ASCII case
        // of the second byte. A lookup that folded case byte by byte would take one for the other.
        w.AddScript(other, "ヂ.ovs");
        EXPECT_EQ(w.Boot(), 0);
    }
};

// Allocates exactly what ThreadStateLength announces and expects MakeThreadState to write that
// many bytes, so the two are checked against each other on each call. The string is built from the
// returned length, not from a terminator.
std::string Make(const ScriptThread& t)
{
    std::vector<char> buffer(ThreadStateLength(t));
    const int64_t length = MakeThreadState(buffer.data(), &t);
    EXPECT_EQ(size_t(length), buffer.size());
    return std::string(buffer.data(), size_t(length));
}

// A thread in two nested blocks and one call, inside a loop.
void Fill(ScriptThread& t)
{
    t.ifDepth = 2;
    // The ranges nest: block 0 spans 3 to 30, the loop 4 to 25 and block 1 5 to 20, with ip 17
    // inside all three. The kept loop depth is therefore 0 for the outer block and 1 for the inner
    // one.
    t.loopDepthAtIf[0] = 0, t.ifStart[0] = 3, t.ifEnd[0] = 30;
    t.loopDepthAtIf[1] = 1, t.ifStart[1] = 5, t.ifEnd[1] = 20;
    // 0xA5 here and 0x5A in savedByteB are each other with the digits exchanged, so swapped fields
    // or swapped letters both show up in the golden string.
    t.savedByteA = 0xA5;
    t.callDepth = 1;
    t.ifDepthAtCall[0] = 1, t.loopDepthAtCall[0] = 1, t.returnIp[0] = 12, t.returnFile[0] = 1;
    t.loopDepth = 1;
    // loopStart and loopEnd of the first loop sit at index 0, but its loopCounter and loopCount
    // sit at index 1. The string stores all of them together in one loop record.
    t.ifDepthAtLoop[0] = 1, t.loopStart[0] = 4, t.loopEnd[0] = 25, t.loopCounter[1] = 3, t.loopCount[1] = -1;
    t.savedByteB = 0x5A;
    // Four different bytes make a wrong byte order visible.
    t.textBlockRef[0] = 0x01020304;
    t.ip = 17;
    t.fileNumber = 0;
}

TEST(ThreadState, GoldenBytes)
{
    StateWorld sw;
    auto t = std::make_unique<ScriptThread>();
    Fill(*t);
    // The layout in order: the fixed bytes, then each depth directly followed by that many
    // records, with savedByteA after the blocks and savedByteB after the loops, then textBlockRef,
    // ip, name length and the name. A block record takes 18 letters, a call 20 and a loop 34,
    // which makes 140 bytes here.
    const std::string want = MAGIC + Letters(2, 1) + Letters(0, 1) + Letters(3, 4) + Letters(30, 4) + Letters(1, 1) +
                             Letters(5, 4) + Letters(20, 4) + Letters(0xA5, 1) + Letters(1, 1) + Letters(1, 1) +
                             Letters(1, 1) + Letters(12, 4) + Letters(1, 4) + Letters(1, 1) + Letters(1, 1) +
                             Letters(4, 4) + Letters(25, 4) + Letters(3, 4) + Letters(0xFFFFFFFF, 4) +
                             Letters(0x5A, 1) + Letters(0x01020304, 4) + Letters(17, 4) + Letters(8, 4) + "Main.ovs";
    EXPECT_EQ(Make(*t), want);
    // A null argument gives -1, which keeps it apart from the 0 that a refused string gives.
    EXPECT_EQ(MakeThreadState(nullptr, t.get()), -1);
    EXPECT_EQ(LoadThreadState(want.data(), want.size(), nullptr), -1);
}

// Loaded into another thread (the file named in other case), it continues at the same place.
TEST(ThreadState, RoundTrip)
{
    StateWorld sw;
    auto from = std::make_unique<ScriptThread>();
    Fill(*from);
    std::string state = Make(*from);
    // The replacement has the same eight bytes, so the stored name length still fits.
    state.replace(state.size() - 8, 8, "MAIN.OVS");
    auto to = std::make_unique<ScriptThread>();
    // Starting in file 1 makes the 0 expected below proof that the load wrote the field.
    to->fileNumber = 1;
    ASSERT_EQ(LoadThreadState(state.data(), state.size(), to.get()), int64_t(state.size()));
    EXPECT_EQ(to->fileNumber, 0);
    // The new string spells the name "Main.ovs" again, since it is taken from the project's file
    // and not from the text that was loaded.
    EXPECT_EQ(Make(*to), Make(*from).substr(0, state.size()));
    EXPECT_EQ(to->loopCount[1], -1) << "sign-extended";
    EXPECT_EQ(to->ifEnd[1], 20u);
    EXPECT_EQ(to->savedByteA, 0xA5);
    EXPECT_EQ(sw.w.LastError(), 0);
}

TEST(ThreadState, DeepStacksAndALongNameAreStoredWhole)
{
    const std::string name(300, 'n');
    StateWorld sw(name);
    auto t = std::make_unique<ScriptThread>();
    // 63 is the deepest stack a string may hold; the damage table has 64 refused. With all three
    // stacks this deep, everything except the name takes THREAD_STATE_MAX_FIXED bytes.
    t->ifDepth = t->callDepth = t->loopDepth = 63;
    for (int k = 0; k < 63; k++) t->ifEnd[size_t(k)] = uint32_t(k);
    t->ip = 3;
    const std::string state = Make(*t);
    EXPECT_EQ(state.size(), THREAD_STATE_MAX_FIXED + name.size());
    EXPECT_EQ(state.substr(state.size() - 300), name);
    // The load keeps 262 bytes of the name: no file has that name.
    auto to = std::make_unique<ScriptThread>();
    EXPECT_EQ(LoadThreadState(state.data(), state.size(), to.get()), 0);
    // The code is the one for an unknown file, not 900000, so the 63-deep stacks themselves were
    // accepted.
    EXPECT_EQ(sw.w.LastError(), 102130);
}

// Letter pairs outside a to p decode mod 256.
TEST(ThreadState, LettersOutsideAToPDecodeModulo256)
{
    StateWorld sw;
    // ifDepth 'a''q' = 16 x 0 + 16 = 16 would be a depth; use it in savedByteA: 'z','z' = 25 x 16 + 25.
    const std::string state = MAGIC + Letters(0, 1) + "zz" + Letters(0, 1) + Letters(0, 1) + Letters(0, 1) +
                              Letters(0, 4) + Letters(2, 4) + Letters(8, 4) + "main.ovs";
    auto t = std::make_unique<ScriptThread>();
    ASSERT_GT(LoadThreadState(state.data(), state.size(), t.get()), 0);
    // 425 does not fit a byte: 425 - 256 = 169 is what the field holds.
    EXPECT_EQ(t->savedByteA, uint8_t(25 * 16 + 25));
    EXPECT_EQ(t->ip, 2);
}

// Every damaged string is refused with the thread as it was.
TEST(ThreadState, DamagedStringsLeaveTheThreadUnchanged)
{
    StateWorld sw;
    auto source = std::make_unique<ScriptThread>();
    Fill(*source);
    const std::string good = Make(*source);
    // error tells the two kinds of refusal apart: 900000 for a string whose layout or numbers do
    // not hold, 102130 for a sound one whose file name is not in the project.
    struct Damage {
        const char* what;
        std::string text;
        int32_t error;
    };
    // The cuts follow the layout of Fill's string. The return file starts at 62: 8 fixed bytes, 2
    // for the block depth, 36 for two block records, 2 for savedByteA, 2 for the call depth, 4 for
    // the two kept depths and 8 for the return ip. Counted from the end, the name takes 8 bytes,
    // its length 8 and the ip 8. A change to Fill's depths moves these offsets.
    std::vector<Damage> cases = {
        {"first byte 02", "\x02" + good.substr(1), 900000},
        {"7 bytes", good.substr(0, 7), 900000},
        {"depth 64", MAGIC + Letters(64, 1) + good.substr(10), 900000},
        {"depth 255", MAGIC + Letters(255, 1) + good.substr(10), 900000},
        {"a kept depth of 64", MAGIC + Letters(2, 1) + Letters(64, 1) + good.substr(12), 900000},
        {"return file 2 of 2 files", good.substr(0, 8 + 2 + 36 + 2 + 2 + 4 + 8) + Letters(2, 4) +
                                         good.substr(8 + 2 + 36 + 2 + 2 + 4 + 8 + 8), 900000},
        {"ip 40 of 40 instructions", good.substr(0, good.size() - 8 - 8 - 8) + Letters(41, 4) +
                                         good.substr(good.size() - 16), 900000},
        {"L past the end", good.substr(0, good.size() - 16) + Letters(9, 4) + "Main.ovs", 900000},
        {"an unknown name", good.substr(0, good.size() - 8) + "Mainxovs", 102130},
        {"ア for ヂ", good.substr(0, good.size() - 16) + Letters(std::strlen("ア.ovs"), 4) + "ア.ovs", 102130},
    };
    // Cut inside every field: every length short of the whole.
    for (size_t cut = 8; cut < good.size(); cut++) cases.push_back({"cut", good.substr(0, cut), 900000});
    for (const Damage& c : cases) {
        auto t = std::make_unique<ScriptThread>();
        // These values differ from those in the damaged strings (ip 17, two blocks, file 0), so a
        // load that wrote some fields before refusing would be noticed.
        t->ip = 9;
        t->ifDepth = 1;
        t->fileNumber = 1;
        const std::string before = Make(*t);
        ProjectWorld::LastError();
        EXPECT_EQ(LoadThreadState(c.text.data(), c.text.size(), t.get()), 0) << c.what << " " << c.text.size();
        EXPECT_EQ(sw.w.LastError(), c.error) << c.what;
        // Comparing whole strings covers all stored fields at once; stack entries above the
        // current depths are not part of the string and so are not compared.
        EXPECT_EQ(Make(*t), before) << c.what;
    }
    // The double-byte name itself is found, exactly.
    const std::string other = good.substr(0, good.size() - 16) + Letters(0, 4).substr(0, 0) +
                              Letters(std::strlen("ヂ.OVS"), 4) + "ヂ.OVS";
    auto t = std::make_unique<ScriptThread>();
    std::string atZero = other;
    // Counted back from the end: the name, 8 letters of its length, 8 letters of the ip. The ip
    // has to become 1 because the 17 from Fill lies beyond the two waits of file 1.
    const size_t ipAt = atZero.size() - 8 - std::strlen("ヂ.OVS") - 8;
    atZero.replace(ipAt, 8, Letters(1, 4));
    atZero.replace(8 + 2 + 36 + 2 + 2 + 4 + 8, 8, Letters(0, 4));
    EXPECT_GT(LoadThreadState(atZero.data(), atZero.size(), t.get()), 0);
    EXPECT_EQ(t->fileNumber, 1);
}

}  // namespace
