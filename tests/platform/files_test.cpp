/*
 * Exercises path resolution, whole-file reads and writes, exclusive creation and file handles
 * against real files. Apart from two pure path checks, a test sets up a GameFolder, plants files
 * under its native path by their exact on-disk names, then calls the module with logical names
 * that may differ in case, separators or encoding. Relative logical names land in that folder. The
 * failure hook stays installed between calls, so a test that sets it clears it again before
 * relying on normal file access.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/support/game_folder.h"

namespace fs = std::filesystem;

namespace {
// Writes with the standard library rather than the module under test, so the spelling and bytes on
// disk are exactly those given. The unnamed stream closes at the end of its statement, so the file
// is complete when this returns.
void Touch(const std::string& path, const std::string& bytes = "x")
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}
}  // namespace

TEST(FilesResolve, MatchesExactlyThenWithoutCase)
{
    GameFolder game;
    Touch(game.native + "OvBin/Data.OBN");
    Touch(game.native + "ovbin2/a.txt");
    // Needs a case-sensitive file system, where this file and the one above are two. For "A.TXT"
    // neither matches exactly and both match folded; 'A' (0x41) sorts before 'a' (0x61), so A.txt
    // wins.
    Touch(game.native + "ovbin2/A.txt");
    struct Case {
        std::string logical, native;
    } cases[] = {
        {"ovbin\\data.obn", "OvBin/Data.OBN"},
        {"OVBIN/DATA.obn", "OvBin/Data.OBN"},
        {".\\ovbin\\\\.\\data.obn", "OvBin/Data.OBN"},
        {"ovbin2\\a.txt", "ovbin2/a.txt"},  // exact beats folded
        {"ovbin2\\A.TXT", "ovbin2/A.txt"},  // of two folded matches the first in sorted order
        {"ovbin\\new.dat", "OvBin/new.dat"},  // a missing file keeps the name it was given
    };
    for (const Case& c : cases) EXPECT_EQ(FilesResolvePath(c.logical), c.native) << c.logical;
}

TEST(FilesResolve, JapaneseNamesAndTrailBytesThatLookLikeSeparators)
{
    GameFolder game;
    Touch(game.native + "\xe3\x82\xbd/\xe8\x83\xbd.txt");  // UTF-8 names on disk
    // "ソ\能.txt": both names end in the byte 0x5C, which is no separator inside a double-byte character.
    EXPECT_EQ(FilesResolvePath("\x83\x5c\\\x94\x5c.txt"), "\xe3\x82\xbd/\xe8\x83\xbd.txt");
    EXPECT_TRUE(FilesExists("\x83\x5c\\\x94\x5c.TXT"));
}

TEST(FilesResolve, RawCp932NamesOnDiskAreFoundToo)
{
    GameFolder game;
    // These two bytes are one CP932 character but not valid UTF-8. The result must be the raw
    // bytes, since a name converted to UTF-8 would not open this file.
    Touch(game.native + "\x83\x41.dat");  // a name written by a program that kept the CP932 bytes
    EXPECT_EQ(FilesResolvePath("\x83\x41.dat"), "\x83\x41.dat");
}

TEST(FilesResolve, TheBaseFolderMapsOntoTheNativeFolderUnchanged)
{
    GameFolder game;
    Touch(game.native + "Save/x.sd");
    FilesSetBaseFolder("\\game\\\x83\x5c\\", game.native);
    EXPECT_EQ(FilesResolvePath("\\game\\\x83\x5c\\save\\x.sd"), game.native + "Save/x.sd");
    // The base folder itself is compared without case too, and the part below it is still matched
    // against the disk: "save" becomes "Save".
    EXPECT_EQ(FilesResolvePath("\\GAME\\\x83\x5c\\save\\x.sd"), game.native + "Save/x.sd");
}

TEST(FilesResolve, AbsolutePathsStartAtTheRoot)
{
    EXPECT_EQ(FilesResolvePath("\\"), "/");
    EXPECT_EQ(FilesResolvePath("/proc/self"), "/proc/self");
}

TEST(FilesLogical, NativeBecomesCp932WithBackslashes)
{
    // The result holds two 0x5C bytes in a row: the first is the trail byte of the double-byte
    // character, the second the separator.
    EXPECT_EQ(FilesLogicalFromNative("/home/Ann/\xe3\x82\xbd/x"), "\\home\\Ann\\\x83\x5c\\x");
}

TEST(FilesWrite, AtomicWriteReplacesTheFileAndLeavesNoTemporary)
{
    GameFolder game;
    Touch(game.native + "save.dat", "old");
    ASSERT_EQ(FilesWriteAtomic("save.dat", "new bytes", 9), 0);
    EXPECT_EQ(game.Read("save.dat"), std::vector<uint8_t>({'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's'}));
    int entries = 0;
    for (auto& e : fs::directory_iterator(game.native)) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);
}

// A file handed to another program: whoever finds it while it is being written finds all of it, and
// no temporary is left beside it.
TEST(FilesWrite, AWholeNativeWriteIsFoundWholeOrNotAtAll)
{
    GameFolder game;
    const std::string path = game.native + "capture.ppm";
    const std::vector<uint8_t> bytes(size_t(16) << 20, 0x5A);
    std::atomic<bool> written{false};
    std::atomic<size_t> partial{0};
    std::thread reader([&] {
        while (!written)
            if (std::error_code e; fs::exists(path, e)) {
                // The error_code overloads matter here: an exception leaving the thread function
                // would end the whole test program.
                const uintmax_t size = fs::file_size(path, e);
                // Stored as size plus one so that a file seen empty (1) differs from nothing seen
                // (0); 4096 bytes seen would be kept as 4097.
                if (!e && size != bytes.size()) partial = size_t(size) + 1;
            }
    });
    // The result is only checked after the join. An ASSERT that returned earlier would destroy a
    // joinable thread, which terminates the program, and the reader loops until the flag is set.
    const int result = FilesWriteWholeNative(path, bytes.data(), bytes.size());
    written = true;
    reader.join();
    ASSERT_EQ(result, 0);
    EXPECT_EQ(partial, 0u) << "a reader found " << partial - 1 << " of " << bytes.size() << " bytes";
    EXPECT_EQ(fs::file_size(path), bytes.size());
    int entries = 0;
    for (auto& e : fs::directory_iterator(game.native)) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(FilesWriteWholeNative(game.native + "nofolder/capture.ppm", "x", 1), -1);
}

TEST(FilesWrite, AFailedWriteKeepsTheOldFile)
{
    GameFolder game;
    Touch(game.native + "save.dat", "old");
    // Fails whatever operation asks, so the write cannot get as far as replacing the target.
    FilesSetFailureHook([](FileOperation, const std::string&) { return 1; });
    EXPECT_EQ(FilesWriteAtomic("save.dat", "new", 3), -1);
    FilesSetFailureHook(nullptr);
    EXPECT_EQ(game.Read("save.dat"), std::vector<uint8_t>({'o', 'l', 'd'}));
    // A folder that does not exist cannot take the file either.
    EXPECT_EQ(FilesWriteAtomic("nofolder\\save.dat", "new", 3), -1);
}

TEST(FilesCreate, ExclusiveCreateTellsAnExistingFileApart)
{
    GameFolder game;
    // Three answers: 0 for created, 1 for already there, -1 for a failure, as the hook forces
    // below.
    EXPECT_EQ(FilesCreateExclusive("probe.ini"), 0);
    EXPECT_EQ(FilesCreateExclusive("probe.ini"), 1);
    EXPECT_EQ(FilesDelete("probe.ini"), 0);
    EXPECT_EQ(FilesDelete("probe.ini"), -1);
    FilesSetFailureHook([](FileOperation op, const std::string&) { return op == FILE_OP_CREATE ? 1 : 0; });
    EXPECT_EQ(FilesCreateExclusive("probe.ini"), -1);
    FilesSetFailureHook(nullptr);
    EXPECT_FALSE(game.Exists("probe.ini"));
}

TEST(FilesRead, WholeFileAndMissingFile)
{
    GameFolder game;
    // The explicit length is needed because the text starts with a zero byte and would otherwise
    // be taken as empty.
    Touch(game.native + "a.bin", std::string("\0\1\2", 3));
    std::vector<uint8_t> data;
    ASSERT_EQ(FilesReadWhole("A.BIN", data), 0);
    EXPECT_EQ(data, std::vector<uint8_t>({0, 1, 2}));
    // The vector still holds three bytes from the read above; a failed read must empty it.
    EXPECT_EQ(FilesReadWhole("missing.bin", data), -1);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(FilesReadWhole(".", data), -1) << "a folder is not a file";
}

TEST(FilesOpen, DescriptorsAreCloseOnExec)
{
    GameFolder game;
    Touch(game.native + "a.bin");
    FileHandle f = FilesOpenRead("a.bin");
    ASSERT_TRUE(f);
    EXPECT_TRUE(fcntl(f.descriptor, F_GETFD) & FD_CLOEXEC);
}

TEST(FilesHandle, ReadsSeeksAndTellsLikeAStream)
{
    GameFolder game;
    Touch(game.native + "Data.bin", "0123456789");
    FileHandle f = FilesOpenRead("data.BIN");
    ASSERT_TRUE(f);
    EXPECT_EQ(FilesSize(f), 10);
    uint8_t bytes[16] = {};
    ASSERT_EQ(FilesReadExact(f, bytes, 4), 0);
    EXPECT_EQ(std::string(bytes, bytes + 4), "0123");
    EXPECT_EQ(FilesTell(f), 4);
    EXPECT_EQ(FilesReadByte(f), '4');
    ASSERT_EQ(FilesSeek(f, 8), 0);
    // Starts at a value the read cannot give, so a count left unset would show.
    size_t got = 99;
    EXPECT_EQ(FilesRead(f, bytes, sizeof bytes, &got), 0) << "the end of the file is no error";
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(FilesReadByte(f), -1);
    ASSERT_EQ(FilesSeek(f, 2), 0);
    // From position 2 only 8 of the 10 bytes remain, one fewer than asked for.
    EXPECT_EQ(FilesReadExact(f, bytes, 9), -1) << "a short read";
    // One more than a signed 64-bit offset can hold, so it has to be refused rather than wrap to a
    // negative position.
    EXPECT_EQ(FilesSeek(f, uint64_t(INT64_MAX) + 1), -1);
    ASSERT_EQ(FilesSeek(f, 20), 0) << "past the end, as a stream may";
    EXPECT_EQ(FilesRead(f, bytes, 1, &got), 0);
    EXPECT_EQ(got, 0u);
}

TEST(FilesHandle, AFolderOpensButDoesNotRead)
{
    GameFolder game;
    FileHandle f = FilesOpenReadNative(game.native);
    ASSERT_TRUE(f);
    uint8_t byte = 0;
    size_t got = 0;
    // A read error is -1 here, while the end of a file is 0 with a count of 0. FilesReadByte gives
    // -1 for both, so it cannot tell them apart.
    EXPECT_EQ(FilesRead(f, &byte, 1, &got), -1);
    EXPECT_EQ(FilesReadByte(f), -1);
    EXPECT_FALSE(FilesOpenRead("missing.bin"));
}

TEST(FilesHandle, TheOwnerClosesOnce)
{
    GameFolder game;
    Touch(game.native + "a.bin");
    FileHandle first = FilesOpenRead("a.bin");
    ASSERT_TRUE(first);
    // The bare number is kept so that fcntl can ask the system whether it is still open. A closed
    // number may be reused by the next open, so nothing is opened between the close and the check.
    int descriptor = first.descriptor;
    FileHandle second = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(second.descriptor, descriptor);
    EXPECT_NE(fcntl(descriptor, F_GETFD), -1) << "a move keeps the file open";
    second = FileHandle();
    EXPECT_EQ(fcntl(descriptor, F_GETFD), -1) << "replacing the handle closed it";
    FilesClose(second);  // closing a closed handle does nothing
    EXPECT_FALSE(second);
}
