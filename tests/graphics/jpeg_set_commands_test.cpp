// The JPEG-set commands on their arguments: the layer path's reports before anything loads, the file
// name made a logical path, load and show in one instruction, release, and the query's answers.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "jpeg_set_test_support.h"

namespace {

// Drives the show, release and query commands the way a script does: arguments go into the world's
// current instruction, then the command function is called directly. The fixture writes one
// container, set.dat, with two parts, of which only the first has an alpha stream. Expected pixels
// are decoded from the same members held in spec, so changing a part there changes the expectation
// with it. The loaded container is global state that outlives an instruction, which the tests use
// to load in one call and show or query in the next.
struct JpegSetCommandTest : JpegSetTest {
    JpegSetSpec spec;
    void SetUp() override
    {
        JpegSetTest::SetUp();
        spec.alphaFlag = 1;
        spec.values[0] = 5;
        spec.values[1] = -1;
        spec.values[2] = 9;
        // The parts differ in size (64 and 72 pixels), so a show of the wrong part already fails
        // on the number of pixels.
        spec.parts = {{TestJpeg(8, 8, 3, 1), TestJpeg(8, 8, 1, 2), 0, {}, {}, {}},
                      {TestJpeg(12, 6, 3, 3), {}, 0, {}, {}, {}}};
        folder.Write("set.dat", BuildJpegSet(spec).bytes);
    }
    int Show(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return CmdJpegContainerShow();
    }
    void ExpectPart(ObjectNode* node, size_t part) const
    {
        const JpegReference ref = DecodeJpegReference(spec.parts[part].colour);
        std::vector<uint32_t> expected = ExpectedColourPixels(ref);
        // Part 1 has no alpha stream and stays opaque. For part 0 both pictures are 8 x 8, so one
        // index serves both; a sample of 0x40 turns 0xFF102030 into 0x40102030.
        if (part == 0) {
            const JpegReference a = DecodeJpegReference(spec.parts[0].alpha);
            for (size_t i = 0; i < expected.size(); i++) expected[i] = (expected[i] & 0xFFFFFFu) | uint32_t(a.samples[i]) << 24;
        }
        EXPECT_EQ(LayerPixels(RecordOfNode(node)), expected);
    }
};

}  // namespace

TEST_F(JpegSetCommandTest, LoadAndShowInOneInstruction)
{
    ObjectNode* node = MakeLayer("pic");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Show({Str(0, "pic"), Str(1, "set.dat"), Int(2, 0)}), 0);
    ExpectPart(node, 0);
    EXPECT_EQ(RecordOfNode(node)->hasAlpha, 1);
    // The index is the low 32 bits of the value.
    EXPECT_EQ(Show({Str(0, "pic"), Int(2, (int64_t(1) << 32) + 1)}), 0);
    // This instruction named no file, so the part comes from the container the first one left
    // loaded; 4294967297 keeps only its low 1 as the index.
    ExpectPart(node, 1);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
}

TEST_F(JpegSetCommandTest, AMissingFolderReportsTwiceAndNothingLoads)
{
    EXPECT_EQ(Show({Str(0, "nofolder/pic"), Str(1, "set.dat"), Int(2, 0)}), -1);
    const std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
    // Two reports open a single dialog, which holds the first one; the second is found only in the
    // last message text.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].text.find("#100230 [nofolder]"), std::string::npos) << dialogs[0].text;
    EXPECT_EQ(LastMessage(), "#101250 jpegset [W0/nofolder/pic]");
    EXPECT_EQ(g_jpegSetData, nullptr);
}

TEST_F(JpegSetCommandTest, NoImageLayerAtThePath)
{
    ASSERT_NE(CreateGroupLayer("W0/grp", 8, 8, 0), nullptr);
    // In turn: a group instead of an image layer, the same path with a trailing slash, and a name
    // that no node has.
    for (const char* path : {"grp", "grp/", "none"}) {
        SCOPED_TRACE(path);
        // Without this, the code left by the previous path would satisfy the check for the next
        // one.
        ScriptWorld::ClearErrors();
        EXPECT_EQ(Show({Str(0, path), Str(1, "set.dat")}), -1);
        EXPECT_EQ(ScriptWorld::LastError(), 101250);
        EXPECT_EQ(g_jpegSetData, nullptr);
    }
}

TEST_F(JpegSetCommandTest, TheFileNameBecomesALogicalPath)
{
    // Stored in lower case with a backslash, while the script writes capitals and a slash, so the
    // load succeeds only if both are converted.
    folder.Write("set\\a.dat", BuildJpegSet(spec).bytes);
    EXPECT_EQ(Show({Str(1, "Set/A.DAT")}), 0) << "without a layer it only loads";
    EXPECT_NE(g_jpegSetData, nullptr);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
    // The trail byte 0x41 of "ア" is no letter to lower-case.
    folder.Write("ア.dat", BuildJpegSet(spec).bytes);
    // Lower-casing byte by byte would turn 83 41 into 83 61, another character, and the file would
    // not be found.
    EXPECT_EQ(Show({Str(1, "ア.DAT")}), 0);
    EXPECT_NE(g_jpegSetData, nullptr);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
}

TEST_F(JpegSetCommandTest, AFailedLoadShowsNothingInTheSameInstruction)
{
    ObjectNode* node = MakeLayer("sized", 2, 2, 0x0A0B0C0Du);
    // A good container has to be loaded first, or its removal by the failing load could not be
    // seen.
    ASSERT_EQ(Show({Str(1, "set.dat")}), 0);
    // Cleared after the set-up, so a mark found at the end can only come from the failing
    // instruction.
    Rec("W0", 1)->changed = 0;
    EXPECT_EQ(Show({Str(0, "sized"), Str(1, "missing.dat"), Int(2, 0)}), 0) << "the load's result is not the answer";
    EXPECT_TRUE(LastReportedUnreadable("missing.dat"));
    EXPECT_EQ(g_jpegSetData, nullptr) << "the old container went first";
    EXPECT_EQ(LayerPixels(RecordOfNode(node)), std::vector<uint32_t>(4, 0x0A0B0C0Du));
    EXPECT_EQ(Rec("W0", 1)->changed, 0);
}

TEST_F(JpegSetCommandTest, TheQueryAnswersByPrecedence)
{
    ASSERT_EQ(Show({Str(1, "set.dat")}), 0);
    // Puts 777 into the variable before each query, so an answer that was never stored can be told
    // from a stored 0 or -1. The output argument is added as id 0 in front of the ids that choose
    // the question.
    auto query = [&](std::vector<ArgDef> args) {
        world.SetInstruction({});
        SetVarElementInt(INT_VAR, 0, 777);
        args.insert(args.begin(), {0, 1, 0, ExprCode().Out(uint16_t(INT_VAR))});
        world.SetInstruction(args);
        EXPECT_EQ(CmdJpegContainerQuery(), 0);
        return GetVarElementInt(INT_VAR, 0);
    };
    struct Case {
        const char* name;
        std::vector<ArgDef> args;
        int64_t answer;
    };
    // Id 1 asks for the count and ids 2 to 4 for the three header values. In both mixed cases the
    // lower id wins although it is written second, so the order of the arguments does not decide.
    const std::vector<Case> cases = {
        {"count", {Int(1, 0)}, 2},
        {"value 1", {Int(2, 0)}, 5},
        {"value 2, sign-extended", {Int(3, 0)}, -1},
        {"value 3", {Int(4, 0)}, 9},
        {"ids 2 and 1: the count", {Int(2, 0), Int(1, 0)}, 2},
        {"ids 4 and 3: value 2", {Int(4, 0), Int(3, 0)}, -1},
        {"none: nothing stored", {}, 777},
    };
    for (const Case& c : cases) EXPECT_EQ(query(c.args), c.answer) << c.name;
    world.SetInstruction({});
    EXPECT_EQ(CmdJpegContainerRelease(), 0);
    EXPECT_EQ(query({Int(1, 0)}), 0) << "no parts after a release";
    EXPECT_EQ(query({Int(2, 0)}), 5) << "the header values stay";
    JpegSetSpec none = spec;
    none.count = -3;
    folder.Write("none.dat", BuildJpegSet(none).bytes);
    ASSERT_EQ(Show({Str(1, "none.dat")}), 0);
    EXPECT_NE(g_jpegSetData, nullptr);
    EXPECT_EQ(query({Int(1, 0)}), -3) << "a container of n <= 0 loads with no part and answers n";
    ScriptWorld::ClearErrors();
    // The output is a text variable here, which cannot take the number: the command still returns
    // 0 and the failure shows only as error 101140.
    world.SetInstruction({{0, 1, 0, ExprCode().Out(uint16_t(TEXT_VAR))}, Int(1, 0)});
    EXPECT_EQ(CmdJpegContainerQuery(), 0);
    EXPECT_EQ(ScriptWorld::LastError(), 101140);
}
