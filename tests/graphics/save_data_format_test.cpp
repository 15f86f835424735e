// The save file's bytes: every write case (a new file, records appended, the file rewritten in record
// order) against the test writer's file, byte for byte; pending slots and their rules; the file-name
// rule.
#include "tests/graphics/save_data_test_support.h"

namespace {

// One text record, used both as a slot to build and as a record expected in the file, so a case's
// input and output read alike.
struct Text {
    uint32_t slot;
    std::string text;
};

// Kind 0 marks a variable record (1 is a layer) and payload type 3 a text; the empty dimension
// list makes it a single element.
SaveRecordSpec TextRecord(const Text& t) { return {t.slot, 0, 1, VariablePayload(3, {}, TextData({t.text}))}; }

// Records go into the file in the order of the list, not by slot number, so each expected list
// also states the order on disk.
SaveFileSpec FileOf(const std::vector<Text>& records, uint32_t tableSize = 1024)
{
    SaveFileSpec spec;
    spec.tableSize = tableSize;
    for (const Text& t : records) spec.records.push_back(TextRecord(t));
    return spec;
}

// An empty `before` means that no file exists yet; `pending` is built slot by slot before the one
// write that must produce `after`.
struct WriteCase {
    const char* name;
    std::optional<SaveFileSpec> before;
    std::vector<Text> pending;
    SaveFileSpec after;
};

TEST_F(SaveDataTest, WriteCasesGiveTheFormatsBytes)
{
    // A write appends when none of the pending slots is in the file, and rewrites when one is. The
    // two differ in the table-size field: starting from 7, an append leaves 1024 while a rewrite
    // leaves 7. A rewrite keeps the old record order, so 9, 5 with 5 and 3 pending becomes 9, 5,
    // 3.
    const WriteCase cases[] = {
        {"5 and 9 into a new file", std::nullopt, {{5, "five"}, {9, "nine"}}, FileOf({{5, "five"}, {9, "nine"}})},
        {"7 appended", FileOf({{5, "five"}, {9, "nine"}}), {{7, "seven"}},
         FileOf({{5, "five"}, {9, "nine"}, {7, "seven"}})},
        {"a longer 5 rewritten in place, 9 moved behind it", FileOf({{5, "five"}, {9, "nine"}}),
         {{5, "five, now a good deal longer"}}, FileOf({{5, "five, now a good deal longer"}, {9, "nine"}})},
        {"rewritten, and a new slot after the old records", FileOf({{9, "nine"}, {5, "five"}}),
         {{5, "5"}, {3, "three"}}, FileOf({{9, "nine"}, {5, "5"}, {3, "three"}})},
        {"nothing pending into a new file", std::nullopt, {}, FileOf({})},
        {"nothing pending appended: the table size becomes 1024", FileOf({{5, "five"}}, 7), {},
         FileOf({{5, "five"}})},
        {"a rewrite keeps the table-size field", FileOf({{5, "five"}}, 7), {{5, "V"}}, FileOf({{5, "V"}}, 7)},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the file of the case before would turn a "new file" case into an append.
        std::filesystem::remove_all(folder.native + "save");
        if (c.before) PutSaveFile(BuildSaveFile(*c.before));
        for (const Text& t : c.pending) {
            // The same variable is declared anew for each slot, so a slot must hold its own copy
            // of the value: by the time the file is written, TEXTS holds only the last text.
            world.DeclareText(TEXTS, {}, t.text);
            ASSERT_EQ(SaveWrite({Slot(t.slot), Element(TEXTS)}), 0) << ErrorArgs();
        }
        EXPECT_EQ(PendingCount(), int(c.pending.size()));
        // A file name alone writes what is pending. With nothing pending it still succeeds and
        // gives a file without records.
        ASSERT_EQ(SaveWrite({File("save01")}), 0) << ErrorArgs();
        EXPECT_EQ(SaveFile(), BuildSaveFile(c.after));
        EXPECT_EQ(PendingCount(), 0) << "a written slot is no longer pending";
        // Exactly one name in the folder also shows that no temporary file stays behind.
        EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{"save01.sd"});
    }
}

TEST_F(SaveDataTest, SlotAndFileInOneCallAndAPendingSlotBuiltTwice)
{
    world.DeclareInt(INTS, {}, 41);
    ASSERT_EQ(SaveWrite({Slot(3), Element(INTS)}), 0);
    // A pending slot is not overwritten: the second build is refused with 102170, and the first
    // value is still the one written below.
    EXPECT_EQ(SaveWrite({Slot(3), Element(INTS)}), -1);
    EXPECT_EQ(Error(), 102170);
    EXPECT_EQ(ErrorArgs(), "savewrite|slot|3");
    // With file and slot in one call, the slot is built first and then written with everything
    // pending, so 3 lands before 4.
    ASSERT_EQ(SaveWrite({File("s"), Slot(4), Element(INTS)}), 0);
    SaveFileSpec expected;
    expected.records = {{3, 0, 1, VariablePayload(1, {}, IntData({41}))}, {4, 0, 1, VariablePayload(1, {}, IntData({41}))}};
    EXPECT_EQ(SaveFile("s.sd"), BuildSaveFile(expected));
    // Written, the slot may be built again.
    EXPECT_EQ(SaveWrite({Slot(3), Element(INTS)}), 0);
}

TEST_F(SaveDataTest, DiscardFreesEveryPendingSlotAndSlot71OnlyEvaluates)
{
    world.DeclareInt(INTS, {}, 5);
    // Both ends of the slot range and one in the middle.
    for (int slot : {1, 512, 1024}) ASSERT_EQ(SaveWrite({Slot(slot), Element(INTS)}), 0);
    EXPECT_EQ(PendingCount(), 3);
    world.SetInstruction({});
    EXPECT_EQ(CmdSaveDataDiscard(), 0);
    EXPECT_EQ(PendingCount(), 0);
    // Slot 71 evaluates its arguments: the file name, a slot and a variable, and writes nothing.
    world.SetInstruction({File("save01"), Slot(2), Element(INTS)});
    EXPECT_EQ(CmdArgsOnly71(), 0);
    EXPECT_EQ(PendingCount(), 0);
    EXPECT_FALSE(folder.Exists("save"));
    // Shutdown's call frees them too.
    ASSERT_EQ(SaveWrite({Slot(8), Element(INTS)}), 0);
    FreeSaveSlotBuffers(-1);
    EXPECT_EQ(PendingCount(), 0);
    ASSERT_EQ(SaveWrite({Slot(8), Element(INTS)}), 0);
    // The pending slot is 8 but the argument is 7, and it is freed all the same: the argument does
    // not pick out a slot.
    FreeSaveSlotBuffers(7);
    EXPECT_EQ(PendingCount(), 0);
}

struct NameCase {
    const char* name;
    std::string given;
    int32_t error;
    std::string file;  // on disk, UTF-8
};

TEST_F(SaveDataTest, FileNames)
{
    const std::string b32(32, 'b');
    // The length limit counts the name without its ending: 32 bytes pass and become 35 with ".sd",
    // 33 are refused. In Shift-JIS the second byte of 0x83 0x5C equals a backslash, so a check
    // that went byte by byte would take this one character for a path separator.
    const NameCase cases[] = {
        {"lower-cased, .sd appended", "Save01", 0, "save01.sd"},
        {"a slash", "a/b", 102150, ""},
        {"33 bytes", std::string(33, 'a'), 102160, ""},
        {"32 bytes", b32, 0, b32 + ".sd"},
        {"a double-byte character with a trail byte 0x5C", "\x83\x5c", 0, "\xe3\x82\xbd.sd"},
        {"an .SD ending is not doubled", "x.SD", 0, "x.sd"},
    };
    world.DeclareInt(INTS, {}, 1);
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptWorld::ClearErrors();
        std::filesystem::remove_all(folder.native + "save");
        ASSERT_EQ(SaveWrite({Slot(1), Element(INTS)}), 0);
        EXPECT_EQ(SaveWrite({File(c.given)}), c.error ? -1 : 0);
        EXPECT_EQ(Error(), c.error);
        if (c.error) {
            EXPECT_EQ(PendingCount(), 1) << "a refused name keeps the pending slots";
            EXPECT_FALSE(folder.Exists("save"));
            // The refused slot is still pending and has to go, or the next turn's build of slot 1
            // would fail with 102170.
            FreeSaveSlotBuffers(-1);
        } else {
            EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{c.file});
        }
    }
    EXPECT_EQ(SaveWrite({File("A/B")}), -1);
    // The reported name is already lower-cased and its slash turned into a backslash, so both
    // happen before the refusal.
    EXPECT_EQ(ErrorArgs(), "savewrite|a\\b");
}

TEST_F(SaveDataTest, AnExistingFileIsReplacedUnderItsOwnName)
{
    PutSaveFile(BuildSaveFile(FileOf({{5, "five"}})), "Save01.SD");
    world.DeclareText(TEXTS, {}, "seven");
    // The name matches the file on disk without regard to case, and slot 7 is appended to it
    // rather than starting a second file.
    ASSERT_EQ(SaveWrite({File("save01"), Slot(7), Element(TEXTS)}), 0);
    EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{"Save01.SD"});
    EXPECT_EQ(SaveFile("Save01.SD"), BuildSaveFile(FileOf({{5, "five"}, {7, "seven"}})));
}

TEST_F(SaveDataTest, TheReplacementKeepsTheOldFilesModeAndANewFileFollowsTheUmask)
{
    PutSaveFile(BuildSaveFile(FileOf({})));
    // 0640 differs from the 0644 that a umask of 022 gives a new file, so a replacement that did
    // not take over the old mode would show.
    std::filesystem::permissions(folder.native + "save/save01.sd", std::filesystem::perms(0640));
    world.DeclareInt(INTS, {}, 1);
    ASSERT_EQ(SaveWrite({File("save01"), Slot(1), Element(INTS)}), 0);
    EXPECT_EQ(std::filesystem::status(folder.native + "save/save01.sd").permissions(), std::filesystem::perms(0640));
    // The umask belongs to the whole process, so it is put back straight after the write. 0666
    // without 022 leaves 0644.
    const mode_t old = umask(022);
    ASSERT_EQ(SaveWrite({File("fresh"), Slot(1), Element(INTS)}), 0);
    umask(old);
    EXPECT_EQ(std::filesystem::status(folder.native + "save/fresh.sd").permissions(), std::filesystem::perms(0644));
}

TEST_F(SaveDataTest, DeflateInPiecesGivesCompress2sBytes)
{
    ASSERT_EQ(MakePicture("pic", 37, 23, 1), 0) << ErrorArgs();
    LayerRecord* layer = Rec("W0/pic");
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->pixels);
    SaveBytes pixels(size_t(37 * 23 * 4));
    // A row is 37 * 4 = 148 bytes and the pattern repeats after 251, so neighbouring rows differ
    // and a swapped or shifted row changes the result.
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = uint8_t(i * 7 % 251);
    std::memcpy(layer->pixels.get(), pixels.data(), pixels.size());
    ASSERT_EQ(SaveWrite({File("pic"), Slot(2), Layer("pic")}), 0) << ErrorArgs();
    SaveFileSpec expected;
    // The whole file is compared, so the deflate stream itself must match, not just the pixels it
    // inflates to.
    expected.records = {{2, 1, 1, LayerPayload(37, 23, pixels)}};
    EXPECT_EQ(SaveFile("pic.sd"), BuildSaveFile(expected));
}

}  // namespace

namespace {

TEST(SaveFolderText, ScriptsSeeTheSaveFolderAsSystemText73)
{
    char text[WORK_TEXT_BYTES];
    ASSERT_EQ(GetSystemString(73, 0, text, sizeof text), 0);
    // Scripts get a backslash at the end, while the tests reach the same folder on disk as
    // "save/".
    EXPECT_STREQ(text, "save\\");
}

}  // namespace

// A layer with more pixels than an image of 8192 x 8192 builds no slot (a read would refuse it).
TEST_F(SaveDataTest, ALayerLargerThanAnyImageBuildsNoSlot)
{
    ASSERT_EQ(MakePicture("pic", 2, 2, 1), 0);
    LayerRecord* r = Rec("W0/pic");
    // 8193 x 8192 is 67,117,056 pixels, 8192 above the limit of 67,108,864. The buffer is dropped
    // first, so the refusal has to come before any pixel is read.
    r->pixels.reset();
    r->width = 8193;
    r->height = 8192;
    ScriptWorld::ClearErrors();
    EXPECT_EQ(SaveWrite({Slot(1), Layer("pic")}), -1);
    EXPECT_STREQ(g_errorMessageText, "メモリ不足です。") << "100010, the system's own text";
    EXPECT_EQ(PendingCount(), 0);
}
