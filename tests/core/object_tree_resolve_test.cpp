// Resolution of script paths against a tree's base path.
#include <memory>
#include <string>

#include "tests/core/object_tree_test_support.h"

namespace {

struct ResolveRow {
    const char* base;
    std::string path;
    uint8_t allowBlanks;
    std::string expected;  // the resolved path
    int32_t result;
    int32_t error;         // 0: nothing reported
    std::string argument;  // what the report names
};

// The path in a heap block of exactly its size, so a scan that stepped over the terminator would read
// past the block.
std::unique_ptr<char[]> ExactCopy(const std::string& text)
{
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

void RunRows(const ResolveRow* rows, size_t count, size_t outSize)
{
    for (size_t n = 0; n < count; n++) {
        const ResolveRow& row = rows[n];
        SCOPED_TRACE("base '" + std::string(row.base) + "' path '" + row.path + "'");
        ClearReports();
        auto path = ExactCopy(row.path);
        std::unique_ptr<char[]> out(new char[outSize]);
        std::memset(out.get(), 'Z', outSize);
        EXPECT_EQ(ResolveNodePath(out.get(), outSize, path.get(), row.base, row.allowBlanks), row.result);
        EXPECT_STREQ(out.get(), row.expected.c_str());
        if (row.error) ObjectTreeTest::ExpectFatalReport(row.error, row.argument);
        else ExpectNoReport();
    }
}

}  // namespace

TEST_F(ObjectTreeTest, ResolveTable)
{
    const ResolveRow rows[] = {
        // The base "W0" of the layer tree.
        {"W0", "bg", 0, "W0/bg", 0, 0, ""},
        {"W0", "bg/", 0, "W0/bg", 1, 0, ""},
        {"W0", "/bg", 0, "W0/bg", 0, 0, ""},
        {"W0", ":bg", 0, "bg", 0, 0, ""},
        {"W0", ":/bg", 0, "bg", 0, 0, ""},
        {"W0", "../x", 0, "x", 0, 0, ""},
        {"W0", "a/./b", 0, "W0/a/b", 0, 0, ""},
        {"W0", "a/../b", 0, "W0/b", 0, 0, ""},
        {"W0", "../", 0, "", 0, 0, ""},
        {"W0", "a/..", 0, "W0/a/..", 0, 0, ""},
        {"W0", "a/.", 0, "W0/a/.", 0, 0, ""},
        {"W0", ".x/..y/b", 0, "W0/.x/..y/b", 0, 0, ""},
        {"W0", "../../../x", 0, "x", 0, 0, ""},
        {"W0", "a/b/../../../../c/", 0, "c", 1, 0, ""},
        {"W0", "./bg", 0, "W0/bg", 0, 0, ""},
        {"W0", ":a/b/", 0, "a/b", 1, 0, ""},
        {"W0", ":", 0, "", 0, 0, ""},
        {"W0", ":/", 0, "", 0, 0, ""},
        {"W0", "::x", 0, ":x", 0, 0, ""},
        {"W0", "a//b", 0, "W0/a//b", 0, 0, ""},
        {"W0", "//bg", 0, "W0//bg", 0, 0, ""},
        {"W0", ":://", 0, ":/", 1, 0, ""},
        // The plain-name shortcut: joined to the base, nothing checked, not even an empty name.
        {"W0", "", 0, "W0/", 0, 0, ""},
        {"W0", "my layer", 0, "W0/my layer", 0, 0, ""},
        // Blanks inside a component.
        {"W0", "a/my layer", 0, "", -1, 100242, "W0/a/my layer"},
        {"W0", "a/my layer", 1, "W0/a/my layer", 0, 0, ""},
        {"W0", ":my layer/", 0, "", -1, 100242, "my layer/"},
        {"W0", " /x", 1, "W0/ /x", 0, 0, ""},
        // The empty base of the thread tree.
        {"", "main", 0, "main", 0, 0, ""},
        {"", "", 0, "", 0, 0, ""},
        {"", "a/b", 0, "a/b", 0, 0, ""},
        {"", "/a", 0, "a", 0, 0, ""},
        {"", "a/", 0, "a", 1, 0, ""},
        {"", "../x", 0, "x", 0, 0, ""},
        {"", "./", 0, "", 0, 0, ""},
        {"", ":x", 0, "x", 0, 0, ""},
        {"", "a b/c", 0, "", -1, 100242, "a b/c"},
        // Shift-JIS: a lead byte takes the next byte with it, but never the terminator.
        {"W0", "ab\x81", 0, "W0/ab\x81", 0, 0, ""},
        {"W0", "a/b\x81", 0, "W0/a/b\x81", 0, 0, ""},
        {"W0", "\x81/", 0, "W0/\x81/", 0, 0, ""},
        {"W0", "a/\x81 b", 0, "W0/a/\x81 b", 0, 0, ""},
        {"W0", "a/\x83\x5c/b/", 0, "W0/a/\x83\x5c/b", 1, 0, ""},
        {"W0", "a/\x81", 0, "W0/a/\x81", 0, 0, ""},
        // A '/' that is the second byte of a character ends no component and marks no folder.
        {"W0", "a/\x81/", 0, "W0/a/\x81/", 0, 0, ""},
        {"W0", "a/\x81//", 0, "W0/a/\x81/", 1, 0, ""},
        {"W0", "\x81/../x", 0, "W0/\x81/../x", 0, 0, ""},
    };
    RunRows(rows, std::size(rows), 256);
}

TEST_F(ObjectTreeTest, ResolveRefusesWhatDoesNotFit)
{
    // The joined path "W0/" + rest must leave room for its terminator in the scratch buffer.
    const std::string fits = "a/" + std::string(PATH_SCRATCH_BYTES - 1 - 3 - 2, 'x');
    const std::string tooLong = fits + "x";
    const ResolveRow scratchRows[] = {
        {"W0", fits, 0, "W0/" + fits, 0, 0, ""},
        {"W0", tooLong, 0, "", -1, ERROR_PATH_TOO_LONG, tooLong},
        {"", ":" + tooLong + "yyy", 0, "", -1, ERROR_PATH_TOO_LONG, ":" + tooLong + "yyy"},
    };
    RunRows(scratchRows, std::size(scratchRows), 512);

    // The result against the output's size.
    const ResolveRow small[] = {
        {"W0", "abc/def", 0, "", -1, ERROR_PATH_TOO_LONG, "abc/def"},
        {"W0", "bg", 0, "", -1, ERROR_PATH_TOO_LONG, "bg"},  // plain: "W0/bg" needs 6 bytes
        {"", "abcdefghi/", 0, "", -1, ERROR_PATH_TOO_LONG, "abcdefghi/"},
    };
    RunRows(small, std::size(small), 5);
    // "W0/abc/def" is 10 bytes and its terminator.
    const ResolveRow exact[] = {
        {"W0", "abc/def", 0, "W0/abc/def", 0, 0, ""},
        {"", "abcdefghij/", 0, "abcdefghij", 1, 0, ""},  // the trailing '/' is not part of the result
        {"", "abcdefghijklmnop/../b", 0, "b", 0, 0, ""},  // only the result has to fit
        {"W0", "0123456", 0, "W0/0123456", 0, 0, ""},
    };
    RunRows(exact, std::size(exact), 11);
}

TEST_F(ObjectTreeTest, ResolveIntoTheBasePathItself)
{
    char base[TREE_BASE_PATH_BYTES] = "W0";
    EXPECT_EQ(ResolveNodePath(base, sizeof base, "bg", base, 0), 0);
    EXPECT_STREQ(base, "W0/bg");
    EXPECT_EQ(ResolveNodePath(base, sizeof base, "../x/", base, 0), 1);
    EXPECT_STREQ(base, "W0/x");
    char path[TREE_BASE_PATH_BYTES] = "name";
    EXPECT_EQ(ResolveNodePath(path, sizeof path, path, "S0", 0), 0);
    EXPECT_STREQ(path, "S0/name");
    ExpectNoReport();
}

TEST_F(ObjectTreeTest, SpecialCharactersAreExactlyDotSlashColon)
{
    for (int c = 0; c < 256; c++)
        EXPECT_EQ(g_pathSpecialChars[c], c == '.' || c == '/' || c == ':') << "byte " << c;
}
