// Lookup of nodes by resolved path and kind.
#include <string>

#include "tests/core/object_tree_test_support.h"

// A leaf and a folder of one name can be siblings. Mode 0 finds the leaf and mode 1 the folder,
// whichever was made first, while the other values tried here (2, 7 and -1) take the one that
// comes first in the list.
TEST_F(ObjectTreeTest, LeafAndFolderOfOneNameAcrossTheModes)
{
    for (bool folderFirst : {false, true}) {
        SCOPED_TRACE(folderFirst ? "folder first" : "leaf first");
        ObjectNode* root = MakeTestRoot();
        ObjectNode* group = CreateNode(root, "g", 0, 1);
        // Both nodes get key 0, so they stay in creation order. With folderFirst true, first is
        // the folder and second the leaf.
        ObjectNode* first = CreateNode(root, "g/a", 0, folderFirst);
        ObjectNode* second = CreateNode(root, "g/a", 0, !folderFirst);
        ObjectNode* leaf = folderFirst ? second : first;
        ObjectNode* folder = folderFirst ? first : second;
        EXPECT_EQ(FindNodeByPath(root, "g/a", 0), leaf);
        EXPECT_EQ(FindNodeByPath(root, "g/a", 1), folder);
        EXPECT_EQ(FindNodeByPath(root, "g/a", 2), first);
        EXPECT_EQ(FindNodeByPath(root, "g/a", 7), first);
        EXPECT_EQ(FindNodeByPath(root, "g/a", -1), first);
        EXPECT_EQ(FindChildFolder(group, "a", 1), folder);
        // Only a folder can be a step on the way, so the leaf "a" is passed over even when it
        // comes first.
        EXPECT_EQ(FindParentNodeByPath("g/a/x", root), folder);
        EXPECT_EQ(FindNodeByPath(root, "g", 0), nullptr);
        EXPECT_EQ(FindNodeByPath(root, "g", 1), group);
        ExpectNoReport();
    }
}

TEST_F(ObjectTreeTest, NamesCompareWholeAndExactly)
{
    ObjectNode* root = MakeTestRoot();
    ObjectNode* ab = CreateNode(root, "ab", 0, 0);
    // The empty name can be looked up too: the path "" finds this node, not the root.
    ObjectNode* empty = CreateNode(root, "", 0, 0);
    ObjectNode* upper = CreateNode(root, "AB", 0, 0);
    // 0x81 is a Shift-JIS lead byte and takes the '/' as its second byte, so this path is a single
    // three-byte component and names a direct child of the root.
    ObjectNode* sjis = CreateNode(root, "\x81/x", 0, 0);
    const struct {
        const char* path;
        ObjectNode* expected;
    } rows[] = {
        {"ab", ab}, {"AB", upper}, {"a", nullptr}, {"abc", nullptr}, {"", empty}, {"\x81/x", sjis},
        {"ab\x81", nullptr},
    };
    for (const auto& row : rows) EXPECT_EQ(FindNodeByPath(root, row.path, 0), row.expected) << row.path;
    ExpectNoReport();
}

TEST_F(ObjectTreeTest, AHashMatchAloneIsNoMatch)
{
    // "abc" and "b`d" have the same byte sum and the same weighted sum: one Adler-32.
    ASSERT_EQ(ReferenceNameHash("abc", false), ReferenceNameHash("b`d", false));
    ObjectNode* root = MakeTestRoot();
    // The "b`d" nodes are made first and share key 0 with the "abc" ones, so they come earlier in
    // the list. A lookup that relied on the hash alone would return them for "abc".
    ObjectNode* otherFolder = CreateNode(root, "b`d", 0, 1);
    ObjectNode* otherLeaf = CreateNode(root, "b`d", 0, 0);
    ObjectNode* folder = CreateNode(root, "abc", 0, 1);
    ObjectNode* leaf = CreateNode(root, "abc", 0, 0);
    EXPECT_EQ(FindChildFolder(root, "abc", 3), folder);
    EXPECT_EQ(FindNodeByPath(root, "abc", 0), leaf);
    EXPECT_EQ(FindNodeByPath(root, "abc", 1), folder);
    EXPECT_EQ(FindNodeByPath(root, "abc", 2), folder);
    EXPECT_EQ(FindNodeByPath(root, "b`d", 2), otherFolder);
    EXPECT_EQ(FindNodeByPath(root, "b`d", 0), otherLeaf);
    EXPECT_EQ(FindParentNodeByPath("abc/x", root), folder);
    ExpectNoReport();
}

TEST_F(ObjectTreeTest, MissingFolderIsReportedMissingLastComponentIsNot)
{
    ObjectNode* root = MakeTestRoot();
    ObjectNode* a = CreateNode(root, "a", 0, 1);
    CreateNode(root, "a/leaf", 0, 0);

    EXPECT_EQ(FindNodeByPath(root, "a/none", 2), nullptr);
    EXPECT_EQ(FindNodeByPath(root, "none", 0), nullptr);
    ExpectNoReport();

    // In "a/leaf/x" the node "leaf" exists but is no folder, so it counts as missing. The empty
    // component in "a//x" and "/x" is searched for as a folder named "".
    const struct {
        const char* path;
        const char* missing;
    } rows[] = {
        {"b/x", "b"}, {"a/b/x", "b"}, {"a/leaf/x", "leaf"}, {"a//x", ""}, {"/x", ""}, {"a/\x81/b/c", "\x81/b"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        ClearReports();
        EXPECT_EQ(FindNodeByPath(root, row.path, 2), nullptr);
        ExpectFatalReport(100230, row.missing);
        ClearReports();
        EXPECT_EQ(FindParentNodeByPath(row.path, root), nullptr);
        ExpectFatalReport(100230, row.missing);
    }

    // The report names at most 255 bytes of the component, never half a double-byte character.
    // "AB" and 127 double-byte characters: byte 255 is the first half of the last one.
    std::string longName = "AB" + std::string(127 * 2, '\x81');
    ClearReports();
    EXPECT_EQ(FindNodeByPath(root, (longName + "/x").c_str(), 0), nullptr);
    // The 254 bytes kept are "AB" and 126 whole characters; a 255th would be half of the 127th.
    ExpectFatalReport(100230, longName.substr(0, 254));
    std::string tooLong = std::string(300, 'q');
    ClearReports();
    EXPECT_EQ(FindParentNodeByPath((tooLong + "/x").c_str(), root), nullptr);
    ExpectFatalReport(100230, std::string(255, 'q'));
    // The failed lookups created nothing: "a" still has just its leaf.
    EXPECT_EQ(a->childCount, 1);
}

TEST_F(ObjectTreeTest, ParentOfAPath)
{
    ObjectNode* root = MakeTestRoot();
    ObjectNode* a = CreateNode(root, "a", 0, 1);
    ObjectNode* b = CreateNode(root, "a/b", 0, 1);
    ObjectNode* unnamed = CreateNode(root, "a/", 0, 1);
    // The last component is not looked up: "x" needs no node, and "a" gives the root although a
    // folder of that name exists. A trailing '/' leaves an empty last component, so "a/" gives a
    // itself.
    const struct {
        const char* path;
        ObjectNode* expected;
    } rows[] = {
        {"", root}, {"x", root}, {"a", root}, {"a/", a}, {"a/x", a}, {"a/b/x", b}, {"a/b/", b}, {"a//x", unnamed},
        {"\x81/", root},
    };
    for (const auto& row : rows) EXPECT_EQ(FindParentNodeByPath(row.path, root), row.expected) << row.path;
    EXPECT_EQ(FindNodeByPath(root, "a/", 1), unnamed);
    EXPECT_EQ(FindNodeByPath(root, "a/", 0), nullptr);
    ExpectNoReport();
}
