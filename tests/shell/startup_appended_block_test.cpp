// The data block a packing step appends to the executable: patched copies of the built program, one per
// row of the table, with the offset B both patched into the copy's word and standing in the word of this
// process (the running program reads its own word).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/startup.h"
#include "shell/process_shell.h"
#include "tests/support/appended_block_writer.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"

namespace {

// The stream opens at its end, so the first tellg already gives the length that sizes the buffer.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(size_t(in.tellg()));
    // Without the step back to the start, the read would begin at the end of the file and deliver
    // nothing.
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

// The tag of the program's word, as this process holds it.
std::string ResourceTag()
{
    // The tag is taken by count, 16 characters, so it needs no terminating null. FindAll searches
    // the built program for exactly these characters.
    std::string tag;
    for (int i = 0; i < 16; i++) tag += g_exeResourceWord.tag[i];
    return tag;
}

std::vector<size_t> FindAll(const std::vector<uint8_t>& bytes, const std::string& text)
{
    // Collects the start offset of each match, overlapping ones included. An empty result means
    // the text does not occur.
    std::vector<size_t> found;
    auto at = bytes.begin();
    while ((at = std::search(at, bytes.end(), text.begin(), text.end())) != bytes.end()) {
        found.push_back(size_t(at - bytes.begin()));
        // Moves one byte past the match; searching again from the same place would find it
        // forever.
        ++at;
    }
    return found;
}

// Overwrites four bytes in place, lowest byte first, so 0x01020304 is stored as 04 03 02 01. The
// vector must already reach at + 4, since nothing is inserted.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// The rows name their offset by kind because the program's size is known only once SetUp has read
// it. OFFSET_OWN_SIZE, OFFSET_AT_BLOCK and OFFSET_NEAR_END all resolve to that size; what differs
// is the bytes appended there.
enum OffsetKind { OFFSET_ZERO, OFFSET_NONE, OFFSET_OWN_SIZE, OFFSET_PAST_END, OFFSET_AT_BLOCK, OFFSET_NEAR_END };

struct BlockCase {
    const char* name;
    OffsetKind offset;
    std::vector<uint8_t> appended;  // written after the program's own bytes
    bool fsBox;
    uint8_t releaseData;            // also the packs-in-executable flag
    uint8_t screenSaver;
    // In the rows with a valid head this is the second argument given to AppendedBlockBytes; in
    // the others it stays 0.
    uint32_t dataOffset;
    uint32_t pictureBytes;          // what ReadEmbeddedBitmap gives
};

class StartupAppendedBlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_ = ReadFile(ORVANE_BINARY);
        ASSERT_FALSE(program_.empty());
    }
    HeadlessPlatform platform_;
    GameFolder folder_{false};
    std::vector<uint8_t> program_;
};

TEST_F(StartupAppendedBlockTest, TheWordIsFoundOnceInTheProgramWithNoBlock)
{
    // BlockTable patches the first match it finds, so a second one would leave it unclear which
    // word is the real one.
    std::vector<size_t> tags = FindAll(program_, ResourceTag());
    ASSERT_EQ(tags.size(), 1u);
    uint32_t word = 0;
    // The word follows the 16 tag bytes directly and is put together lowest byte first, the
    // reverse of PutU32.
    for (int i = 0; i < 4; i++) word |= uint32_t(program_[tags[0] + 16 + size_t(i)]) << (8 * i);
    EXPECT_EQ(word, APPENDED_BLOCK_NONE);
    EXPECT_EQ(ReadAppendedBlockOffset(), APPENDED_BLOCK_NONE);
}

TEST_F(StartupAppendedBlockTest, BlockTable)
{
    std::vector<uint8_t> bmp = Bmp24File(3, 2);
    uint32_t s = uint32_t(bmp.size());
    // Four bytes short of the s that its row states, so the picture would run past the end of the
    // file. That row still expects both mode flags set, but no picture bytes.
    std::vector<uint8_t> cutBmp(bmp.begin(), bmp.end() - 4);
    std::vector<uint8_t> packs(32, 0xAB);
    std::vector<BlockCase> cases = {
        {"B = 0", OFFSET_ZERO, {}, true, 0, 0, 0, 0},
        {"B = 4", OFFSET_NONE, {}, false, 0, 0, 0, 0},
        {"B = the program's own size", OFFSET_OWN_SIZE, {}, false, 0, 0, 0, 0},
        {"B past the end", OFFSET_PAST_END, {}, false, 0, 0, 0, 0},
        {"wrong magic", OFFSET_AT_BLOCK, AppendedBlockBytes("OVEX", 16, 0, packs), false, 0, 0, 0, 0},
        {"S = 0", OFFSET_AT_BLOCK, AppendedBlockBytes("OVER", 16, 0, packs), false, 1, 0, 16, 0},
        {"S > 0", OFFSET_AT_BLOCK, AppendedBlockBytes("OVER", 16 + s, s, bmp), false, 1, 1, 16 + s, s},
        {"S past the end", OFFSET_AT_BLOCK, AppendedBlockBytes("OVER", 16, s, cutBmp), false, 1, 1, 16, 0},
        {"head cut by the end", OFFSET_NEAR_END, {'O', 'V', 'E', 'R', 16, 0, 0, 0}, false, 0, 0, 0, 0},
    };
    // at(0) throws when the tag is missing, which ends the test before any copy is patched at a
    // wrong place.
    size_t tag = FindAll(program_, ResourceTag()).at(0);
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = program_;
        file.insert(file.end(), c.appended.begin(), c.appended.end());
        uint32_t own = uint32_t(program_.size());
        // With OFFSET_OWN_SIZE nothing is appended, so b equals the file's length and no byte
        // stands there to be read as a head.
        uint32_t b = c.offset == OFFSET_ZERO       ? 0
                     : c.offset == OFFSET_NONE     ? APPENDED_BLOCK_NONE
                     : c.offset == OFFSET_OWN_SIZE ? own
                     : c.offset == OFFSET_PAST_END ? own + 1000
                                                   : own;
        PutU32(file, tag + 16, b);
        std::string path = folder_.Write("orvane-copy", file);

        // The copy is never run: ApplyAppendedBlock takes the offset from this process's word and
        // the file from the path, so both must describe the same copy.
        g_exeResourceWord.value = b;
        g_exeNativePath = path;
        // Cleared for each row, because the flags are global and a row that sets them would
        // otherwise satisfy or spoil the next one.
        g_releaseDataMode = g_packsInExecutable = g_screenSaverMode = 0;
        g_exeDataOffset = 0;
        HeadlessClearDialogs();
        ApplyAppendedBlock();

        // The offset and the file size are recorded even for rows whose block is rejected.
        EXPECT_EQ(g_exeDataBase, b);
        EXPECT_EQ(g_exeFileSize, uint32_t(file.size()));
        EXPECT_EQ(g_releaseDataMode, c.releaseData);
        EXPECT_EQ(g_packsInExecutable, c.releaseData);
        EXPECT_EQ(g_screenSaverMode, c.screenSaver);
        EXPECT_EQ(g_exeDataOffset, c.dataOffset);
        std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
        ASSERT_EQ(boxes.size(), c.fsBox ? 1u : 0u);
        if (c.fsBox) {
            EXPECT_FALSE(boxes[0].hasCaption);
            EXPECT_EQ(boxes[0].text, "FS");
        }
        // A start value that no row expects, so a 0 afterwards proves that the call wrote it.
        uint32_t size = 12345;
        std::vector<uint8_t> picture = ReadEmbeddedBitmap(&size);
        EXPECT_EQ(size, c.pictureBytes);
        EXPECT_EQ(picture.size(), size_t(c.pictureBytes));
        if (c.pictureBytes) { EXPECT_EQ(picture, bmp); }
    }
}

TEST_F(StartupAppendedBlockTest, MissingExecutableHasNoSizeAndNoBlock)
{
    // 100 is neither 0 nor APPENDED_BLOCK_NONE, so it is the missing file that leads to no block
    // here, not the offset.
    g_exeResourceWord.value = 100;
    g_exeNativePath = folder_.native + "no-such-program";
    ApplyAppendedBlock();
    EXPECT_EQ(g_exeFileSize, 0u);
    EXPECT_EQ(g_releaseDataMode, 0);
    EXPECT_EQ(HasAppendedBlock(), 0);
    uint32_t size = 1;
    EXPECT_TRUE(ReadEmbeddedBitmap(&size).empty());
    EXPECT_EQ(size, 0u);
    // The word belongs to the whole process, so the value that means no block is put back for
    // whatever runs next.
    g_exeResourceWord.value = APPENDED_BLOCK_NONE;
}

}  // namespace
