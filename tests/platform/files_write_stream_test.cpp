// The files module's write stream, folders, positioned reads and errors: the temporary and what a
// commit or an abort leaves, the modes, the target's own name, a target that cannot be written, stale
// temporaries, the fault hook's byte, flush and rename failures, and the errno numbering.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "tests/support/game_folder.h"

namespace fs = std::filesystem;

namespace {

// Bypasses the module, so the starting state does not depend on the code being tested. Missing
// parent folders are made and an existing file is replaced.
void Touch(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Directory iteration has no defined order, so the names are sorted to compare with fixed lists.
// Folders are listed as well as files, and a leftover temporary would show up here.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs begin, the writes and the commit in the order a caller must. On an early return the stream
// goes out of scope uncommitted, and its destruction removes the temporary. The error may be null.
int WriteStream(std::string_view logical, const std::vector<std::string>& pieces, FileError* error)
{
    AtomicWriteStream stream;
    if (FilesAtomicBegin(logical, stream, error) != 0) return -1;
    for (const std::string& p : pieces)
        if (FilesAtomicWrite(stream, p.data(), p.size(), error) != 0) return -1;
    return FilesAtomicCommit(stream, error);
}

TEST(FilesWriteStream, CommitReplacesUnderTheNameOnDiskAndAbortLeavesNothing)
{
    GameFolder game;
    Touch(game.native + "Save/Old.SD", "old");
    FileError error;
    ASSERT_EQ(WriteStream("save\\old.sd", {"new ", "bytes"}, &error), 0) << error.text;
    EXPECT_EQ(Names(game.native + "Save"), std::vector<std::string>{"Old.SD"});
    EXPECT_EQ(Contents(game.native + "Save/Old.SD"), "new bytes");
    {
        // The inner scope ends the stream without a commit, which is the abort being tested.
        AtomicWriteStream stream;
        ASSERT_EQ(FilesAtomicBegin("save\\old.sd", stream), 0);
        ASSERT_EQ(FilesAtomicWrite(stream, "xyz", 3), 0);
        EXPECT_EQ(Names(game.native + "Save").size(), 2u) << "the temporary lies beside the target";
        // The temporary is named after the target as spelled on disk, not as asked for
        // ("save\\old.sd"). Lying in the same folder keeps it on the same file system, which
        // rename needs.
        EXPECT_NE(stream.temporary.find("Save/Old.SD.tmp"), std::string::npos);
        // The temporary does not end in the target's extension, so a search for .SD files passes
        // over it.
        EXPECT_NE(stream.temporary.substr(stream.temporary.size() - 3), ".SD");
    }
    EXPECT_EQ(Names(game.native + "Save"), std::vector<std::string>{"Old.SD"}) << "an uncommitted stream is removed";
    EXPECT_EQ(Contents(game.native + "Save/Old.SD"), "new bytes");
}

TEST(FilesWriteStream, ModesOfReplacedAndNewFiles)
{
    GameFolder game;
    Touch(game.native + "kept.sd", "old");
    // An unusual mode, which a new file would hardly get by default, so finding it again shows
    // that it was carried over from the replaced file.
    fs::permissions(game.native + "kept.sd", fs::perms(0604));
    ASSERT_EQ(WriteStream("kept.sd", {"new"}, nullptr), 0);
    EXPECT_EQ(fs::status(game.native + "kept.sd").permissions(), fs::perms(0604));
    // A new file follows the umask: 0666 without the bits of 027 gives 0640. The umask belongs to
    // the whole process, so it is put back right after the write.
    const mode_t old = umask(027);
    ASSERT_EQ(WriteStream("new.sd", {"new"}, nullptr), 0);
    umask(old);
    EXPECT_EQ(fs::status(game.native + "new.sd").permissions(), fs::perms(0640));
}

TEST(FilesWriteStream, ATargetThatCannotBeWrittenIsRefused)
{
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
    GameFolder game;
    Touch(game.native + "ro.sd", "old");
    fs::permissions(game.native + "ro.sd", fs::perms(0444));
    FileError error;
    // Renaming over a file needs write permission on the folder, not on the file, so a plain
    // replace would succeed here. The refusal has to come from a check of the target itself.
    EXPECT_EQ(WriteStream("ro.sd", {"new"}, &error), -1);
    EXPECT_EQ(error.nativeErrno, EACCES);
    EXPECT_EQ(Contents(game.native + "ro.sd"), "old");
    EXPECT_EQ(Names(game.native), std::vector<std::string>{"ro.sd"});
}

TEST(FilesWriteStream, AFolderTargetAndAMissingFolderAreRefused)
{
    GameFolder game;
    fs::create_directories(game.native + "dir.sd");
    FileError error;
    EXPECT_EQ(WriteStream("dir.sd", {"x"}, &error), -1);
    EXPECT_EQ(error.nativeErrno, EISDIR);
    EXPECT_EQ(WriteStream("nofolder\\a.sd", {"x"}, &error), -1);
    EXPECT_EQ(error.nativeErrno, ENOENT);
    // Neither refusal leaves a temporary behind or creates the missing folder.
    EXPECT_EQ(Names(game.native), std::vector<std::string>{"dir.sd"});
}

TEST(FilesWriteStream, TheNextWriteRemovesTemporariesAKilledRunLeft)
{
    GameFolder game;
    Touch(game.native + "a.sd", "old");
    // Only this one is removed: it has the target's full name, ".tmp" and six more characters.
    // "XYZ" has just three, and the b.sd temporary belongs to a target that is not being written.
    Touch(game.native + "a.sd.tmpAbC123", "stale");
    Touch(game.native + "a.sd.tmpXYZ", "not one: five letters short");
    Touch(game.native + "b.sd.tmpAbC123", "another target's");
    ASSERT_EQ(WriteStream("a.sd", {"new"}, nullptr), 0);
    EXPECT_EQ(Names(game.native), (std::vector<std::string>{"a.sd", "a.sd.tmpXYZ", "b.sd.tmpAbC123"}));
}

// Read by Fault, which is passed as a plain function and so takes its settings from these two
// globals.
int g_faultAfter = 0;
FileOperation g_faultAt = FILE_OP_WRITE_BYTES;

// Returns 0 to let the operation go on or an errno to fail it, and may lower the count so that
// part of a write still happens first. For an operation without a count it fails at once.
int Fault(FileOperation op, const std::string&, uint64_t position, size_t* count)
{
    if (op != g_faultAt) return 0;
    // With the limit at 5, "abc" at position 0 ends at 3 and passes untouched. "defg" at position
    // 3 would end at 7, so its count is cut to 2.
    if (count && position + *count > uint64_t(g_faultAfter)) *count = size_t(g_faultAfter) - size_t(position);
    // A write that reaches the limit exactly fails as well: after the cut above 3 + 2 is not below
    // 5, so ENOSPC is returned along with the two bytes allowed.
    return count && position + *count < uint64_t(g_faultAfter) ? 0 : ENOSPC;
}

TEST(FilesWriteStream, TheFaultHookFailsAfterABytePositionAtTheFlushAndAtTheRename)
{
    GameFolder game;
    Touch(game.native + "a.sd", "old");
    for (FileOperation at : {FILE_OP_WRITE_BYTES, FILE_OP_SYNC, FILE_OP_RENAME}) {
        SCOPED_TRACE(at);
        g_faultAt = at;
        g_faultAfter = 5;
        FilesSetFaultHook(Fault);
        AtomicWriteStream stream;
        ASSERT_EQ(FilesAtomicBegin("a.sd", stream), 0);
        FileError error;
        const int first = FilesAtomicWrite(stream, "abc", 3, &error);
        // The second write is skipped if the first failed, so the error examined below is that of
        // the first failure.
        const int second = first == 0 ? FilesAtomicWrite(stream, "defg", 4, &error) : -1;
        if (at == FILE_OP_WRITE_BYTES) {
            EXPECT_EQ(first, 0);
            EXPECT_EQ(second, -1);
            EXPECT_EQ(stream.written, 5u) << "the bytes before the fault are written";
        } else {
            // With the fault set at the flush or the rename, both writes must pass; only the
            // commit gets to those steps.
            ASSERT_EQ(second, 0);
            EXPECT_EQ(FilesAtomicCommit(stream, &error), -1);
        }
        FilesSetFaultHook(nullptr);
        EXPECT_EQ(error.nativeErrno, ENOSPC);
        EXPECT_EQ(error.runtimeErrno, 28);
        EXPECT_EQ(Contents(game.native + "a.sd"), "old");
        // The stream is still in scope here, so the failing call itself must have removed the
        // temporary, not the stream's destruction.
        EXPECT_EQ(Names(game.native), std::vector<std::string>{"a.sd"});
    }
    FilesSetFailureHook([](FileOperation op, const std::string&) { return op == FILE_OP_CREATE ? 1 : 0; });
    FileError error;
    EXPECT_EQ(WriteStream("a.sd", {"x"}, &error), -1);
    FilesSetFailureHook(nullptr);
    EXPECT_EQ(error.nativeErrno, EACCES) << "the plain hook refuses as a refused permission";
}

TEST(FilesFolders, MakeFolderTellsAnExistingOneApart)
{
    GameFolder game;
    FileError error;
    EXPECT_EQ(FilesMakeFolder("save", &error), 0);
    // The existing "save" is found without regard to case, so no second folder is made beside it.
    EXPECT_EQ(FilesMakeFolder("SAVE", &error), 1);
    Touch(game.native + "file", "x");
    // A file of that name is a failure, not the 1 for an existing folder: the caller could put
    // nothing in it.
    EXPECT_EQ(FilesMakeFolder("file", &error), -1);
    EXPECT_EQ(error.nativeErrno, EEXIST);
    // Only the last folder of a path is made; a missing parent is an error.
    EXPECT_EQ(FilesMakeFolder("no\\deeper", &error), -1);
    EXPECT_EQ(error.nativeErrno, ENOENT);
}

TEST(FilesRead, PositionedReadsOfRegularFiles)
{
    GameFolder game;
    Touch(game.native + "data.bin", "0123456789");
    FileError error;
    FileHandle file = FilesOpenRegular("DATA.BIN", &error);
    ASSERT_TRUE(file);
    EXPECT_EQ(FilesSize(file), 10);
    char got[4] = {};
    // Ends exactly at the file's end, 6 + 4 = 10, and still counts as a full read. The next one
    // would need 12 bytes.
    ASSERT_EQ(FilesReadAt(file, 6, got, 4), 0);
    EXPECT_EQ(std::string(got, 4), "6789");
    EXPECT_EQ(FilesReadAt(file, 8, got, 4, &error), -1) << "a short read fails";
    // The system reports no errno for reaching the end of a file, so the module supplies EIO for a
    // short read.
    EXPECT_EQ(error.nativeErrno, EIO);
    EXPECT_FALSE(FilesOpenRegular("missing.bin", &error));
    EXPECT_EQ(error.nativeErrno, ENOENT);
    fs::create_directories(game.native + "dir");
    EXPECT_FALSE(FilesOpenRegular("dir", &error));
    EXPECT_EQ(error.nativeErrno, EISDIR);
}

TEST(FilesErrors, TheRuntimeNumbering)
{
    // The expected numbers are those of the Microsoft C runtime, which part from Linux above
    // ERANGE: EDEADLK is 35 on Linux and 36 here. ETXTBSY and EDQUOT are folded onto the numbers
    // for EACCES and ENOSPC.
    const struct {
        int native, runtime;
    } cases[] = {
        {EPERM, 1},   {ENOENT, 2},         {EIO, 5},       {EBADF, 9},     {ENOMEM, 12},    {EACCES, 13},
        {EEXIST, 17}, {ENOTDIR, 20},       {EISDIR, 21},   {EINVAL, 22},   {EMFILE, 24},    {EFBIG, 27},
        {ENOSPC, 28}, {EROFS, 30},         {EMLINK, 31},   {ERANGE, 34},   {EDEADLK, 36},   {ENAMETOOLONG, 38},
        {ENOLCK, 39}, {ENOSYS, 40},        {ENOTEMPTY, 41}, {EILSEQ, 42},  {ETXTBSY, 13},   {EDQUOT, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.native);
        const FileError error = FilesErrorOf(c.native);
        EXPECT_TRUE(error.hasRuntimeNumber);
        EXPECT_EQ(error.runtimeErrno, c.runtime);
        EXPECT_FALSE(error.text.empty());
    }
    // Without a counterpart: the native number and the system's text in the C locale.
    for (int native : {ELOOP, EOVERFLOW, ENOTBLK}) {
        const FileError error = FilesErrorOf(native);
        EXPECT_FALSE(error.hasRuntimeNumber);
        // The native number can coincide with an unrelated runtime number, so a caller has to look
        // at hasRuntimeNumber before reading it as one.
        EXPECT_EQ(error.runtimeErrno, native);
        for (char ch : error.text) EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
    }
    EXPECT_EQ(FilesErrorOf(ELOOP).text, "Too many levels of symbolic links");
}

}  // namespace
