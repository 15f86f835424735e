// The save-data commands' own arguments: text parameters that a game's definitions declare as integers,
// an element reference outside its array (107010), and an argument record given to the discard command.
#include "tests/graphics/save_data_test_support.h"

namespace {

// Slot 40 with its file name or its layer path declared integer, run after an instruction that left a
// text at the same position: the name or path reads as the empty text, never as that earlier text.
TEST_F(SaveDataTest, LoadTextsDeclaredAsIntegers)
{
    ASSERT_EQ(MakePicture("pic", 2, 2, 1), 0);
    world.DeclareInt(INTS, {}, 9);
    ASSERT_EQ(SaveWrite({File("save01"), Slot(1), Element(INTS)}), 0);
    ASSERT_EQ(SaveWrite({File("save01"), Slot(2), Layer("pic")}), 0);
    const struct {
        const char* name;
        uint8_t param;
        std::vector<ArgDef> before, load;
        int32_t error;
        std::string args;
    } cases[] = {
        {"file name", 0, {File("save01")}, {Int(0, 5), Slot(1), Element(INTS)}, 102100, "saveload|file|save\\.sd"},
        {"layer path", 3, {Slot(2), Element(INTS), Layer("pic")}, {File("save01"), Slot(2), Int(3, 5)}, 101250,
         "saveload|W0/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandDef& def = CanonicalCommandTable()[SLOT_SAVE_DATA_LOAD];
        std::vector<ParamDef> params = def.params;
        params[c.param].type = PARAM_INT;
        world.DeclareInt(INTS, {}, 5);
        world.SetInstruction(c.before);
        ASSERT_EQ(CmdArgsOnly71(), 0);
        world.DefineCommand(SLOT_SAVE_DATA_LOAD, def.name, params);
        ScriptWorld::ClearErrors();
        EXPECT_EQ(SaveLoad(c.load), -1);
        EXPECT_EQ(Error(), c.error);
        EXPECT_EQ(ErrorArgs(), c.args);
        EXPECT_EQ(GetVarElementInt(INTS, 0), 5);
        EXPECT_EQ(Rec("W0/pic")->width, 2);
        world.DefineCommand(SLOT_SAVE_DATA_LOAD, def.name, def.params);
    }
}

// An element outside its array is refused with 107010 while the arguments are evaluated; the command
// then builds no slot and writes or reads nothing, though the evaluator leaves element 0 in its place.
TEST_F(SaveDataTest, AnElementOutsideItsArrayIsNeitherSavedNorLoaded)
{
    world.DeclareInt(INTS, {3}, 0);
    SetVarElementInt(INTS, 0, 5);
    SetVarElementInt(INTS, 1, 6);
    ASSERT_EQ(SaveWrite({Slot(2), Element(INTS, {1})}), 0);
    ScriptWorld::ClearErrors();
    EXPECT_EQ(SaveWrite({File("save01"), Slot(1), Element(INTS, {9})}), -1);
    EXPECT_EQ(Error(), 107010);
    EXPECT_FALSE(SavedExists()) << "not even the slot pending from before is written";
    EXPECT_EQ(PendingCount(), 1);
    EXPECT_EQ(g_pendingSaveSlots[0].size, 0);

    ASSERT_EQ(SaveWrite({File("save01")}), 0);
    SetVarElementInt(INTS, 0, 0);
    ScriptWorld::ClearErrors();
    EXPECT_EQ(SaveLoad({File("save01"), Slot(2), Element(INTS, {9})}), -1);
    EXPECT_EQ(Error(), 107010);
    EXPECT_EQ(GetVarElementInt(INTS, 0), 0) << "element 0 is not loaded into";
    EXPECT_EQ(SaveLoad({File("save01"), Slot(2), Element(INTS, {2})}), 0);
    EXPECT_EQ(GetVarElementInt(INTS, 2), 6);
}

// Slot 70 takes no argument values: an instruction that carries a record anyway is refused by its fetch
// and frees nothing.
TEST_F(SaveDataTest, DiscardRefusesAnArgumentRecord)
{
    world.DeclareInt(INTS, {}, 5);
    ASSERT_EQ(SaveWrite({Slot(4), Element(INTS)}), 0);
    world.SetInstruction({Int(0, 1)});
    ScriptWorld::ClearErrors();
    EXPECT_EQ(CmdSaveDataDiscard(), -1);
    EXPECT_EQ(Error(), 900340);
    EXPECT_EQ(PendingCount(), 1);
}

}  // namespace
