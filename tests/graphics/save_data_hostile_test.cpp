// Damaged save files, written by the test writer: every count and offset the loader and the rewrite walk
// read is checked before anything is allocated or changed, under AddressSanitizer and
// UndefinedBehaviorSanitizer.
#include <zlib.h>

#include "tests/graphics/save_data_test_support.h"

namespace {

// Takes its bytes by value, so one well-formed file can be cut to several lengths.
SaveBytes Truncated(SaveBytes bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

SaveFileSpec OneRecord(SaveRecordSpec record)
{
    SaveFileSpec spec;
    spec.records = {std::move(record)};
    return spec;
}

SaveBytes FileBytes(SaveFileSpec spec) { return BuildSaveFile(spec); }

// Always slot 1 and kind 0, the slot the load test asks for. The payload is passed on unchecked,
// which lets saved types 0 and 4 through.
SaveRecordSpec IntRecord(SaveBytes payload) { return {1, 0, 1, std::move(payload)}; }

// A record of the kind whose raw size is `raw`: a variable's element 9 followed by zeros, deflated as
// tightly as zlib can, or for a layer bytes that are no deflate stream, as many as that raw size needs.
SaveRecordSpec OversizedRecord(uint8_t kind, uint64_t raw)
{
    SaveRecordSpec record(1, kind, 1);
    // The claimed size is set by hand, so the record can state a size of its own beside its
    // compressed bytes.
    record.rawSize = uint32_t(raw);
    if (kind == 1) {
        // Deflate gives at most 1032 bytes for each byte read. Rounding up keeps the claim within
        // that: for a raw size of 2064 this makes 3 bytes, which could give 3096. The refusal then
        // has to come from the payload limit and not from the ratio.
        record.compressed = SaveBytes(size_t(raw / 1032 + 1), 0x5A);
        return record;
    }
    SaveBytes payload = VariablePayload(1, {}, IntData({9}));
    payload.resize(size_t(raw), 0);
    SaveBytes packed(compressBound(uLong(payload.size())));
    // `length` goes in as the capacity and comes back as the bytes used, so the buffer is cut to
    // it afterwards.
    uLongf length = uLongf(packed.size());
    EXPECT_EQ(compress2(packed.data(), &length, payload.data(), uLong(payload.size()), 9), Z_OK);
    packed.resize(length);
    // If this failed, the ratio check could refuse the record first and the case would no longer
    // test the size limit. 41,000,000 bytes need at least 39,729 compressed ones.
    EXPECT_LE(raw, 1032 * uint64_t(length)) << "within what deflate can give";
    record.compressed = packed;
    return record;
}

// The two flags choose the load target: the layer "pic", the whole text array, or by default one
// integer element.
struct HostileCase {
    const char* name;
    SaveBytes file;
    int32_t error;         // 0: the box "Load Error." instead
    bool intoLayer = false;
    bool whole = false;    // into the text array of 3
};

std::vector<HostileCase> LoadCases()
{
    const SaveBytes good = FileBytes(OneRecord(IntRecord(VariablePayload(1, {}, IntData({9})))));
    SaveFileSpec wrongMagic = OneRecord(IntRecord(VariablePayload(1, {}, IntData({9}))));
    wrongMagic.magic = 0x4453564Eu;
    SaveFileSpec wrongVersion = wrongMagic;
    // This is a copy of the spec with the wrong magic, so the right one goes back in first;
    // otherwise the file would fail with 108030 before its version was looked at.
    wrongVersion.magic = 0x4453564Fu;
    wrongVersion.version = 191;
    // Points slot 1's table entry at an offset of the caller's choice and leaves the record where
    // it is.
    auto entry = [&](uint32_t at) {
        SaveFileSpec s = OneRecord(IntRecord(VariablePayload(1, {}, IntData({9}))));
        s.tableEntries[1] = at;
        return FileBytes(s);
    };
    SaveRecordSpec longC = IntRecord(VariablePayload(1, {}, IntData({9})));
    // Far more than the few bytes that follow the record header, so the data would run past the
    // end of the file.
    longC.compressedSize = 1000;
    SaveRecordSpec hugeR = IntRecord(VariablePayload(1, {}, IntData({9})));
    // One byte more than the stream could ever give: for 20 compressed bytes the most is 20,640
    // and the claim would be 20,641.
    hugeR.rawSize = 1032 * uint32_t(CompressLevel1(hugeR.payload).size()) + 1;
    SaveRecordSpec shortInflate = IntRecord(VariablePayload(1, {}, IntData({9})));
    // One byte too many is well within the ratio, so only inflating shows the mismatch. That is
    // why this case ends in the box and not in an error number.
    shortInflate.rawSize = uint32_t(shortInflate.payload.size()) + 1;
    SaveRecordSpec noise = IntRecord(VariablePayload(1, {}, IntData({9})));
    // Not a zlib stream from its first byte: the low four bits must be 8 for deflate, and here
    // they are 10.
    noise.compressed = SaveBytes(12, 0x5A);
    const SaveBytes pixels(16, 1);
    // Several rows pass every check but one. Nine dimensions of 1 still make one element, so only
    // their count is wrong. -2 x 4 x -2 is 16, the true pixel size, so only the sign gives it
    // away. 65536 x 4 x 16384 is 2^32, which wraps to the stated 0 in 32 bits. A file cut inside
    // the magic or the version gets that field's error, 108030 or 108040.
    return {
        {"3 bytes", Truncated(good, 3), 108030},
        {"6 bytes", Truncated(good, 6), 108040},
        {"shorter than the table", Truncated(good, 4111), 900000},
        {"wrong magic", FileBytes(wrongMagic), 108030},
        {"wrong version", FileBytes(wrongVersion), 108040},
        {"a table entry inside the table", entry(4000), 900000},
        {"a record header past the end", entry(uint32_t(good.size()) - 8), 900000},
        {"a compressed size past the end", FileBytes(OneRecord(longC)), 900000},
        {"a raw size above what deflate gives", FileBytes(OneRecord(hugeR)), 900000},
        {"inflating gives less than the raw size", FileBytes(OneRecord(shortInflate)), 0},
        {"no deflate stream", FileBytes(OneRecord(noise)), 0},
        {"a saved type of 0", FileBytes(OneRecord(IntRecord(VariablePayload(0, {}, IntData({9}))))), 900000},
        {"a saved type of 4", FileBytes(OneRecord(IntRecord(VariablePayload(4, {}, IntData({9}))))), 900000},
        {"9 dimensions", FileBytes(OneRecord(IntRecord(VariablePayload(1, {1, 1, 1, 1, 1, 1, 1, 1, 1}, IntData({9}))))), 900000},
        {"a raw size below the header", FileBytes(OneRecord(IntRecord({1, 0, 0, 0}))), 900000},
        {"dimensions past the payload", FileBytes(OneRecord(IntRecord(Truncated(VariablePayload(1, {2, 3}, {}), 14)))), 900000},
        {"a data length past the payload", FileBytes(OneRecord(IntRecord(VariablePayload(1, {}, IntData({9}), 16)))), 900000},
        {"a negative data length", FileBytes(OneRecord(IntRecord(VariablePayload(1, {}, IntData({9}), -8)))), 900000},
        {"numbers not 8 bytes each", FileBytes(OneRecord(IntRecord(VariablePayload(1, {}, SaveBytes(7, 1))))), 900000},
        {"a negative text length", FileBytes(OneRecord({1, 0, 1, VariablePayload(3, {3}, {0xFF, 0xFF, 0xFF, 0xFF})})),
         900000, false, true},
        {"a text past the data", FileBytes(OneRecord({1, 0, 1, VariablePayload(3, {3}, {9, 0, 0, 0, 'a'})})), 900000,
         false, true},
        {"fewer texts than elements", FileBytes(OneRecord({1, 0, 1, VariablePayload(3, {3}, TextData({"a", "b"}))})),
         900000, false, true},
        {"a negative width", FileBytes(OneRecord({1, 1, 1, LayerPayload(-2, -2, pixels)})), 108110, true},
        {"pixel bytes not width x 4 x height", FileBytes(OneRecord({1, 1, 1, LayerPayload(2, 2, pixels, 1520, 12)})),
         108110, true},
        {"pixels past the payload", FileBytes(OneRecord({1, 1, 1, LayerPayload(3, 2, pixels)})), 108110, true},
        {"a layer payload shorter than its block", FileBytes(OneRecord({1, 1, 1, Truncated(LayerPayload(2, 2, pixels), 900)})),
         108110, true},
        {"a variable slot of about 40 KB claiming 41,000,000 bytes",
         FileBytes(OneRecord(OversizedRecord(0, 41000000))), 900000},
        {"a variable slot one byte above the largest variable payload",
         FileBytes(OneRecord(OversizedRecord(0, SAVE_MAX_VARIABLE_PAYLOAD + 1))), 900000},
        {"a layer slot one byte above the largest layer payload",
         FileBytes(OneRecord(OversizedRecord(1, SAVE_MAX_LAYER_PAYLOAD + 1))), 900000, true},
        {"width x 4 x height past 32 bits", FileBytes(OneRecord({1, 1, 1, LayerPayload(65536, 16384, {}, 1520, 0)})),
         108110, true},
    };
}

TEST_F(SaveDataTest, DamagedFilesAreRefusedOnLoad)
{
    ASSERT_EQ(MakePicture("pic", 2, 1, 1), 0);
    for (const HostileCase& c : LoadCases()) {
        SCOPED_TRACE(c.name);
        ScriptWorld::ClearErrors();
        HeadlessClearDialogs();
        // The targets are set afresh for each case, so a value changed by one case cannot hide or
        // cause a failure in the next.
        world.DeclareInt(INTS, {}, 5);
        world.DeclareText(TEXTS, {3}, "t");
        PutSaveFile(c.file);
        // The rows with damaged text lists need the whole array as target, because their payload
        // says 3 elements.
        const ArgDef target = c.intoLayer ? Layer("pic") : c.whole ? Whole(TEXTS) : Element(INTS);
        EXPECT_EQ(SaveLoad({File("save01"), Slot(1), target}), -1);
        EXPECT_EQ(Error(), c.error);
        // A failed inflate sets no error number and is seen only as one dialog without a caption.
        if (c.error == 0) {
            const std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
            ASSERT_EQ(dialogs.size(), 1u);
            EXPECT_EQ(dialogs[0].text, "Load Error.");
            EXPECT_FALSE(dialogs[0].hasCaption);
        }
        EXPECT_EQ(GetVarElementInt(INTS, 0), 5);
        // None of the three may change. For the row with only "a" and "b", this means the list is
        // checked to its end before the first text is stored.
        for (int e = 0; e < 3; e++) EXPECT_STREQ(GetVarElementString(TEXTS, e), "t");
        EXPECT_EQ(Rec("W0/pic")->width, 2);
    }
}

TEST_F(SaveDataTest, DamagedFilesAreRefusedByTheRewriteWalk)
{
    SaveFileSpec base = OneRecord(IntRecord(VariablePayload(1, {}, IntData({9}))));
    SaveFileSpec pastEnd = base;
    // Five bytes are too few for another record header, so the walk cannot end exactly at the end
    // of the file.
    pastEnd.trailer = {1, 0, 0, 0, 0};
    SaveFileSpec longC = base;
    longC.records.push_back(IntRecord(VariablePayload(1, {}, IntData({8}))));
    // Slot 2 is not the one being replaced: the walk has to check the records it merely carries
    // over as well.
    longC.records.back().slot = 2;
    longC.records.back().compressedSize = 5000;
    // The nearest values on either side of the valid slots 1 to 1024.
    SaveFileSpec slot0 = base, slot1025 = base;
    slot0.records.push_back({0, 0, 1, VariablePayload(1, {}, IntData({8}))});
    slot1025.records.push_back({1025, 0, 1, VariablePayload(1, {}, IntData({8}))});
    SaveFileSpec badMagic = base;
    badMagic.magic = 1;
    SaveFileSpec badVersion = base;
    badVersion.version = 1;
    const struct {
        const char* name;
        SaveBytes file;
        int32_t error;
    } cases[] = {
        {"bytes after the last record", FileBytes(pastEnd), 900000},
        {"a record past the end", FileBytes(longC), 900000},
        {"a slot field of 0", FileBytes(slot0), 900000},
        {"a slot field of 1025", FileBytes(slot1025), 900000},
        {"wrong magic", FileBytes(badMagic), 108030},
        {"wrong version", FileBytes(badVersion), 108040},
        {"shorter than the table", Truncated(FileBytes(base), 4000), 900000},
        {"2 bytes", Truncated(FileBytes(base), 2), 108030},
    };
    world.DeclareInt(INTS, {}, 3);
    // Slot 1 is also in the files below, so the write takes the rewrite path and walks the old
    // records. It is built only once: each refusal must leave it pending for the next case.
    ASSERT_EQ(SaveWrite({Slot(1), Element(INTS)}), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptWorld::ClearErrors();
        PutSaveFile(c.file);
        EXPECT_EQ(SaveWrite({File("save01")}), -1);
        EXPECT_EQ(Error(), c.error);
        EXPECT_EQ(SaveFile(), c.file) << "the old file is byte-identical";
        EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{"save01.sd"}) << "no temporary is left";
        EXPECT_EQ(PendingCount(), 1) << "the pending slot stays";
    }
}

}  // namespace
