// Loading save slots: round trips of every value type, element and whole variable; the refusals of the
// format's checks; layers recreated from a slot; and the slot number's and the variable's checks.
#include "tests/graphics/save_data_test_support.h"

namespace {

TEST_F(SaveDataTest, ValuesRoundTrip)
{
    // Needs more than 32 bits and is negative, so a value cut to 32 bits or stripped of its sign
    // would show.
    world.DeclareInt(INTS, {}, -1234567890123);
    // Exactly representable in binary, which allows the plain equality check below.
    world.DeclareFloat(REALS, {}, 2.75);
    world.DeclareText(TEXTS, {6}, "");
    ASSERT_EQ(SetVarElementString(TEXTS, 4, "four \x83\x5c"), 0);
    world.DeclareInt(INT2X3, {2, 3});
    // Gives -20, -9, 2, 13, 24 and 35: all different and of both signs, so misplaced elements are
    // noticed.
    for (int e = 0; e < 6; e++) SetVarElementInt(INT2X3, e, e * 11 - 20);
    const std::string big(5000, 'x');
    world.DeclareText(1020, {2}, "");
    SetVarElementString(1020, 0, big.c_str());
    SetVarElementString(1020, 1, "b");
    ASSERT_EQ(SaveWrite({Slot(1), Element(INTS)}), 0);
    ASSERT_EQ(SaveWrite({Slot(2), Element(REALS)}), 0);
    // Saves one element of the array as a single value, without the array's dimensions.
    ASSERT_EQ(SaveWrite({Slot(3), Element(TEXTS, {4})}), 0);
    ASSERT_EQ(SaveWrite({Slot(4), Whole(INT2X3)}), 0);
    ASSERT_EQ(SaveWrite({Slot(5), Whole(1020)}), 0);
    ASSERT_EQ(SaveWrite({Slot(6), Element(1020, {0})}), 0);
    ASSERT_EQ(SaveWrite({File("save01")}), 0) << ErrorArgs();

    // Every variable gets other contents before loading, so the values checked below can only come
    // from the file.
    world.DeclareInt(INTS);
    world.DeclareFloat(REALS);
    world.DeclareText(TEXTS, {6}, "z");
    world.DeclareInt(INT2X3, {2, 3}, 9);
    world.DeclareText(1020, {2}, "");
    world.DeclareText(1021, {});
    EXPECT_EQ(SaveLoad({File("save01"), Slot(1), Element(INTS)}), 0) << ErrorArgs();
    EXPECT_EQ(GetVarElementInt(INTS, 0), -1234567890123);
    EXPECT_EQ(SaveLoad({File("save01"), Slot(2), Element(REALS)}), 0);
    EXPECT_EQ(GetVarElementFloat(REALS, 0), 2.75);
    EXPECT_EQ(SaveLoad({File("save01"), Slot(3), Element(TEXTS, {4})}), 0);
    EXPECT_STREQ(GetVarElementString(TEXTS, 4), "four \x83\x5c");
    EXPECT_STREQ(GetVarElementString(TEXTS, 3), "z") << "only the element is loaded";
    EXPECT_EQ(SaveLoad({File("save01"), Slot(4), Whole(INT2X3)}), 0);
    for (int e = 0; e < 6; e++) EXPECT_EQ(GetVarElementInt(INT2X3, e), e * 11 - 20);
    EXPECT_EQ(SaveLoad({File("save01"), Slot(5), Whole(1020)}), 0);
    EXPECT_EQ(std::string(GetVarElementString(1020, 0)), big);
    EXPECT_STREQ(GetVarElementString(1020, 1), "b");
    // Saved from element 0 of 1020 and loaded into 1021: a slot is not tied to the variable it
    // came from, only to a matching type and shape.
    EXPECT_EQ(SaveLoad({File("save01"), Slot(6), Element(1021)}), 0);
    EXPECT_EQ(std::string(GetVarElementString(1021, 0)), big);
    EXPECT_EQ(Error(), 0);
}

TEST_F(SaveDataTest, TextsKeepTheirBytesWhole)
{
    // The length is given because a plain literal would end at the zero byte. The last byte, 0x83,
    // is the first half of a double-byte character with nothing after it.
    const std::string bytes("a\0b\xff\x83", 5);
    world.DeclareText(TEXTS);
    ASSERT_EQ(SetVarElementStringN(TEXTS, 0, bytes.data(), bytes.size()), 0);
    ASSERT_EQ(SaveWrite({File("t"), Slot(1), Element(TEXTS)}), 0);
    world.DeclareText(TEXTS);
    ASSERT_EQ(SaveLoad({File("t"), Slot(1), Element(TEXTS)}), 0);
    // Compared as a std::string, because a comparison of C strings would stop after the "a".
    EXPECT_EQ(FindVariable(TEXTS)->texts[0], bytes);
}

// `target` is added after the file and slot arguments. Empty `args` means that the error's
// arguments are not checked.
struct LoadCase {
    const char* name;
    SaveRecordSpec record;
    std::vector<ArgDef> target;  // variable or layer arguments
    int32_t error;
    std::string args = "";
};

TEST_F(SaveDataTest, LoadRefusals)
{
    ASSERT_EQ(MakePicture("pic", 2, 2, 1), 0);
    const SaveBytes ints6 = VariablePayload(1, {2, 3}, IntData({1, 2, 3, 4, 5, 6}));
    const SaveBytes pixels(16, 0x40);
    // The shapes must be equal, not just the sizes: 2 x 3 and 3 x 2 both hold six integers, 48
    // bytes, and are still refused. Numbers are not converted between types, and the arguments of
    // 102120 name the target's type, not the saved one. In the last row 16 bytes meet a variable
    // with room for 8.
    const LoadCase cases[] = {
        {"2 x 3 into 3 x 2", {1, 0, 1, ints6}, {Whole(INT3X2)}, 108090},
        {"whole into an element", {1, 0, 1, ints6}, {Element(INT2X3, {0, 0})}, 108080},
        {"an element into a whole array", {1, 0, 1, VariablePayload(1, {}, IntData({7}))}, {Whole(INT2X3)}, 108080},
        {"integer into floating", {1, 0, 1, VariablePayload(1, {}, IntData({7}))}, {Element(REALS)}, 102120,
         "saveload|real"},
        {"floating into text", {1, 0, 1, VariablePayload(2, {}, RealData({7}))}, {Element(TEXTS)}, 102120,
         "saveload|str"},
        {"text into integer", {1, 0, 1, VariablePayload(3, {}, TextData({"7"}))}, {Element(INTS)}, 102120,
         "saveload|int"},
        {"a layer into a variable", {1, 1, 1, LayerPayload(2, 2, pixels)}, {Element(INTS)}, 108050},
        {"a variable into a layer", {1, 0, 1, VariablePayload(1, {}, IntData({7}))}, {Layer("pic")}, 108100},
        {"a layer block of 1500", {1, 1, 1, LayerPayload(2, 2, pixels, 1500)}, {Layer("pic")}, 108110},
        {"data above 40,000,000 bytes", {1, 0, 1, VariablePayload(1, {}, {}, 40000001)}, {Element(INTS)}, 108070},
        {"numbers longer than the variable from the element on", {1, 0, 1, VariablePayload(1, {}, IntData({1, 2}))},
         {Element(INTS)}, 108070},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptWorld::ClearErrors();
        // Declared anew in each turn, so the checks for 5 at the end speak for this case alone.
        world.DeclareInt(INTS, {}, 5);
        world.DeclareFloat(REALS, {}, 5.0);
        world.DeclareText(TEXTS, {}, "5");
        world.DeclareInt(INT2X3, {2, 3}, 5);
        world.DeclareInt(INT3X2, {3, 2}, 5);
        SaveFileSpec file;
        file.records = {c.record};
        PutSaveFile(BuildSaveFile(file));
        std::vector<ArgDef> args = {File("save01"), Slot(1)};
        args.insert(args.end(), c.target.begin(), c.target.end());
        EXPECT_EQ(SaveLoad(args), -1);
        EXPECT_EQ(Error(), c.error);
        if (!c.args.empty()) {
            EXPECT_EQ(ErrorArgs(), c.args);
        }
        EXPECT_EQ(GetVarElementInt(INTS, 0), 5);
        EXPECT_EQ(GetVarElementInt(INT2X3, 0), 5);
        EXPECT_STREQ(GetVarElementString(TEXTS, 0), "5");
        // The saved image is also 2 wide, so this shows that the layer is still there rather than
        // that its pixels are the old ones.
        EXPECT_EQ(Rec("W0/pic")->width, 2) << "a refused load leaves the layer as it was";
    }
}

TEST_F(SaveDataTest, EmptySlotMissingFileLayerAndFolder)
{
    world.DeclareInt(INTS, {}, 5);
    // A valid file without records, so every slot in it is empty.
    PutSaveFile(BuildSaveFile(SaveFileSpec{}));
    EXPECT_EQ(SaveLoad({File("save01"), Slot(3), Element(INTS)}), 0) << "an empty slot lets the thread go on";
    // The error is set although the call returned 0; a missing file below returns -1 instead.
    EXPECT_EQ(Error(), 102110);
    EXPECT_EQ(ErrorArgs(), "saveload|slot");
    EXPECT_EQ(SaveLoad({File("nofile"), Slot(3), Element(INTS)}), -1);
    EXPECT_EQ(Error(), 102100);
    EXPECT_EQ(ErrorArgs(), "saveload|file|save\\nofile.sd");
    // Slot 3 of this file is empty too, yet the missing layer is what gets reported: the layer is
    // looked up before the slot's contents matter.
    EXPECT_EQ(SaveLoad({File("save01"), Slot(3), Layer("none")}), -1);
    EXPECT_EQ(Error(), 101250);
    EXPECT_EQ(ErrorArgs(), "saveload|W0/none");
    HeadlessClearDialogs();
    // Cleared together with the dialog list, so that the one dialog counted below belongs to this
    // write.
    g_errorShown = 0;
    EXPECT_EQ(SaveWrite({Slot(3), Layer("nofolder/x")}), -1);
    EXPECT_EQ(Error(), 101250);
    const std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    // Two errors arise but one box appears. It holds the first, 100230, while Error() returns the
    // later 101250.
    EXPECT_NE(dialogs[0].text.find("#100230"), std::string::npos) << "the missing folder is reported first";
    EXPECT_EQ(PendingCount(), 0);
}

TEST_F(SaveDataTest, SlotNumbersOutsideTheTableAndBadReferences)
{
    world.DeclareInt(INTS, {}, 5);
    // Cut to 32 bits, 2^32 + 5 would be the valid slot 5, so the range check has to work on the
    // full 64-bit number. 0 and 1025 lie just outside the range.
    for (int64_t slot : {int64_t(0), int64_t(1025), (int64_t(1) << 32) + 5, int64_t(-1)}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(SaveWrite({Slot(slot), Element(INTS)}), -1);
        EXPECT_EQ(Error(), 101000);
        EXPECT_EQ(ErrorArgs(), "savewrite|slot|" + std::to_string(slot) + "|1|1024");
        // No file exists at this point, so getting 101000 and not the missing-file error 102100
        // shows that the slot number is checked first.
        EXPECT_EQ(SaveLoad({File("save01"), Slot(slot), Element(INTS)}), -1);
        EXPECT_EQ(Error(), 101000);
    }
    EXPECT_EQ(PendingCount(), 0);
    // An undeclared variable, read or referenced: refused by both commands, after the evaluator's report.
    EXPECT_EQ(SaveWrite({Slot(1), Element(1050)}), -1);
    EXPECT_EQ(Error(), 107010);
    // A whole variable gets a different error from an element: 108010 here, 107010 above.
    EXPECT_EQ(SaveWrite({Slot(1), Whole(1050)}), -1);
    EXPECT_EQ(Error(), 108010);
    // Slot 1 is empty in this file, which alone would return 0 with 102110. The undeclared
    // variable must be refused before that.
    PutSaveFile(BuildSaveFile(SaveFileSpec{}));
    EXPECT_EQ(SaveLoad({File("save01"), Slot(1), Whole(1050)}), -1);
    EXPECT_EQ(Error(), 108010);
    EXPECT_EQ(PendingCount(), 0);
}

TEST_F(SaveDataTest, ALayerSlotRecreatesTheLayer)
{
    // The colour depends on both x and y, so all 15 pixels differ and a flipped or shifted image
    // would not match.
    WriteBmp("p.bmp", 5, 3, [](int32_t x, int32_t y) { return uint32_t(0x102030 + x * 0x10 + y * 0x1000); });
    ASSERT_EQ(Set({Str(0, "g/"), Int(5, 32), Int(6, 32), Int(7, 3)}), 0);
    ASSERT_EQ(Set({Str(0, "g/pic"), Str(29, "p.bmp"), Int(7, 4), Int(3, 6), Int(2, 100)}), 0);
    const LayerRecord* saved = Rec("W0/g/pic");
    ASSERT_NE(saved, nullptr);
    // Copied out now, because the layer is deleted before the comparison and `saved` must not be
    // used after that.
    const SaveBytes pixels(saved->pixels.get(), saved->pixels.get() + 5 * 3 * 4);
    ASSERT_EQ(SaveWrite({File("save01"), Slot(9), Layer("g/pic")}), 0) << ErrorArgs();
    // A smaller layer of that name, moved and faded, gets the saved image back with default properties.
    ASSERT_EQ(Delete("g/pic"), 0);
    ASSERT_EQ(MakePicture("g/pic", 1, 1, 8, {Int(3, 2), Int(2, 30)}), 0) << ErrorArgs();
    ASSERT_EQ(SaveLoad({File("save01"), Slot(9), Layer("g/pic")}), 0) << ErrorArgs();
    // Looked up again after the load, since the layer is recreated and earlier pointers to it no
    // longer count.
    ObjectNode* node = Find("W0/g/pic", 0);
    ASSERT_NE(node, nullptr);
    const LayerRecord* loaded = static_cast<const LayerRecord*>(node->payload);
    EXPECT_EQ(node->sortKey, 1);
    EXPECT_STREQ(node->name, "pic");
    EXPECT_EQ(loaded->width, 5);
    EXPECT_EQ(loaded->height, 3);
    EXPECT_EQ(SaveBytes(loaded->pixels.get(), loaded->pixels.get() + pixels.size()), pixels);
    // The defaults apply: neither the settings the layer had when saved nor those of the 1 x 1
    // layer come back.
    EXPECT_EQ(loaded->x, 0);
    EXPECT_EQ(loaded->opacity, 256);
    EXPECT_EQ(loaded->visible, 1);
    // One child means that the loaded layer took the old one's place and was not added beside it.
    EXPECT_EQ(Find("W0/g", 1)->childCount, 1);
}

TEST_F(SaveDataTest, OtherBytesInTheLayerBlockAreNotRead)
{
    ASSERT_EQ(MakePicture("pic", 1, 1, 1), 0);
    SaveBytes pixels(2 * 2 * 4);
    // The values 1 to 16 are all different and none is zero, so missing or reordered pixels are
    // noticed.
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = uint8_t(i + 1);
    SaveFileSpec file;
    // 0xAB fills the block's other bytes, so a load that used them would work with garbage. The
    // record's third field is 7 here instead of the usual 1, and that must not matter either.
    file.records = {{1, 1, 7, LayerPayload(2, 2, pixels, 1520, std::nullopt, 0xAB)}};
    PutSaveFile(BuildSaveFile(file));
    ASSERT_EQ(SaveLoad({File("save01"), Slot(1), Layer("pic")}), 0) << ErrorArgs();
    const LayerRecord* loaded = Rec("W0/pic");
    // The layer was 1 x 1 before, so a width of 2 can only come from the slot.
    EXPECT_EQ(loaded->width, 2);
    EXPECT_EQ(SaveBytes(loaded->pixels.get(), loaded->pixels.get() + 16), pixels);
}

}  // namespace
