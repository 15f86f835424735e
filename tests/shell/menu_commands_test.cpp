// The menu-tree commands: sort keys by operator, the reports of a new item without text or key, folders,
// re-sorting, the query's precedence and types, deletes (subtrees, the kept first-level folder) and the
// popup of the menu-show command.
#include "tests/shell/system_commands_test_support.h"

#include <climits>

#include "shell/popup_menu.h"

namespace {

using MenuCommands = SystemCmdTest;

// The keys of M0's children in sibling order, with their names.
std::vector<std::pair<std::string, int64_t>> Children(const char* path = "M0")
{
    std::vector<std::pair<std::string, int64_t>> out;
    ObjectNode* folder = FindNodeByPath(g_treeRoots[TREE_MENUS], path, 1);
    // A missing folder gives an empty list, just like a folder without children.
    for (ObjectNode* n = folder ? folder->firstChild : nullptr; n; n = n->nextSibling) out.push_back({n->name, n->sortKey});
    return out;
}

// Each row starts from a deleted node, seeds the old key with operator 0 where there is one, then
// applies the operator under test to it.
TEST_F(MenuCommands, SortKeysByOperator)
{
    // Operators 0 to 4 assign, add, subtract, multiply and divide. A result below 1 from the last
    // three becomes 1: 10 - 20 gives 1, and 2^62 * 4 wraps to 0 and gives 1. Assigning and adding
    // keep negative keys, as in -5 + 2 = -3. Dividing by 0 leaves the old key alone, even -5. A
    // new node counts from 1, so adding 5 makes 6.
    struct Row {
        int64_t old;  // set first with "=", unless the node is new (INT64_MAX)
        uint8_t op;
        int64_t v, expected;
    } rows[] = {
        {10, 0, 5, 5},     {10, 1, 5, 15},    {10, 2, 20, 1},     {10, 2, 4, 6},       {10, 3, 3, 30},
        {10, 3, -1, 1},    {10, 4, 3, 3},     {10, 4, 0, 10},     {-5, 4, 0, -5},      {-5, 1, 2, -3},
        {INT64_MIN, 4, -1, 1}, {INT64_C(1) << 62, 3, 4, 1}, {INT64_MAX, 2, 5, 1}, {INT64_MAX, 1, 5, 6},
        {INT64_MAX, 0, -7, -7},
    };
    for (const Row& row : rows) {
        ScriptWorld::ClearErrors();
        Run(CmdMenuDelete, {Str(0, "k")});
        if (row.old != INT64_MAX) {
            ASSERT_EQ(Run(CmdMenuSet, {Str(0, "k"), Str(1, "key"), IntOp(2, row.old, 0)}), 0);
        }
        // The text and the key are both passed because the node may be new, and a new item is
        // refused without either.
        ASSERT_EQ(Run(CmdMenuSet, {Str(0, "k"), Str(1, "key"), IntOp(2, row.v, row.op)}), 0);
        ObjectNode* node = MenuNode("M0/k", 0);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->sortKey, row.expected) << row.old << " op " << int(row.op) << " " << row.v;
        EXPECT_EQ(ScriptWorld::LastError(), 0);
    }
}

TEST_F(MenuCommands, NewItemsNeedTextAndKeyAndTheirFolders)
{
    for (bool checks : {true, false}) {
        Define(checks);
        // Id 0 is the path, 1 the text and 2 the sort key. The rows leave out the text, then the
        // key, and last name a folder that does not exist.
        struct Row {
            std::vector<ArgDef> args;
            int32_t code;
        } rows[] = {
            {{Str(0, "a"), Int(2, 1)}, 100260},
            {{Str(0, "a"), Str(1, "A")}, 100240},
            {{Str(0, "nofolder/a"), Str(1, "A"), Int(2, 1)}, 100230},
        };
        for (const Row& row : rows) {
            ScriptWorld::ClearErrors();
            EXPECT_EQ(Run(CmdMenuSet, row.args), -1);
            EXPECT_EQ(ScriptWorld::LastError(), row.code);
            EXPECT_TRUE(Children().empty()) << "nothing is created";
        }
    }
    // The trailing '/' makes the new node a folder. Lookups take the path without it and say by
    // their last argument whether a folder or a leaf is wanted.
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "sub/"), Str(1, "Sub"), Int(2, 1)}), 0);
    ObjectNode* folder = MenuNode("M0/sub", 1);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->isFolder, 1);
    EXPECT_NE(folder->nameHash & NODE_FOLDER_BIT, 0u);
    EXPECT_EQ(MenuNode("M0/sub", 0), nullptr) << "a folder is no leaf";
    const MenuItemRecord* item = Item("M0/sub", 1);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->text.get(), "Sub");
    EXPECT_EQ(item->visible, 1);
    // The enabled field holds a number and not just 0 or 1: 256 when nothing was given, and
    // further down 0 and 128 as passed.
    EXPECT_EQ(item->enabled, 256);
    // Ids 3 to 6 on the new node and on an existing one; a text cut at 260 bytes on a character.
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "sub/open"), Str(1, "開く"), Int(2, 1), Int(3, 0), Int(4, 0), Int(5, 1),
                               Int(6, 70000)}),
              0);
    item = Item("M0/sub/open", 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->visible, 0);
    EXPECT_EQ(item->enabled, 0);
    EXPECT_EQ(item->checked, 1);
    EXPECT_EQ(item->commandId, 70000);
    // The last character takes more than one byte, so the text passes 260 bytes in the middle of
    // it. The whole character is dropped and 259 bytes remain.
    std::string text = std::string(259, 'a') + "あ";
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "sub/open"), Str(1, text), Int(4, 128)}), 0);
    // The record is changed in place, so the pointer fetched before the command still shows the
    // new values.
    EXPECT_EQ(std::strlen(item->text.get()), 259u);
    EXPECT_EQ(item->enabled, 128);
}

TEST_F(MenuCommands, ReSortAmongSiblings)
{
    // The keys follow from the letters: a is 1, b is 2 and c is 3.
    for (const char* name : {"a", "b", "c"})
        ASSERT_EQ(Run(CmdMenuSet, {Str(0, name), Str(1, name), Int(2, name[0] - 'a' + 1)}), 0);
    // Operator 1 adds, so a goes from 1 to 11 and moves behind c. An existing item needs no text
    // here.
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "a"), IntOp(2, 10, 1)}), 0);
    std::vector<std::pair<std::string, int64_t>> expected{{"b", 2}, {"c", 3}, {"a", 11}};
    EXPECT_EQ(Children(), expected);
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "c"), Int(2, 2)}), 0);
    expected = {{"b", 2}, {"c", 2}, {"a", 11}};
    EXPECT_EQ(Children(), expected) << "an equal key goes after the others";
}

TEST_F(MenuCommands, QueryPrecedenceAndTypes)
{
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "q"), Str(1, "テキスト"), Int(2, 7), Int(4, 200), Int(5, 1), Int(6, 42)}), 0);
    // The query's selectors are not numbered like the ids of the set command: the sort key 7 is
    // set by id 2 and read by selector 4, the enabled value 200 by 4 and 6, the command id 42 by 6
    // and 8. With several selectors one wins, whatever their order in the call; {6, 4} gives 200
    // and {4, 7, 8} gives 7, so 6 goes before 4 and 4 before 7 and 8.
    struct Row {
        std::vector<uint8_t> selectors;
        int64_t expected;
    } rows[] = {
        {{3, 5, 6}, 1}, {{5, 6, 4}, 1}, {{6, 4}, 200}, {{4, 7, 8}, 7}, {{7, 8}, 1}, {{8, 2}, 42},
    };
    for (const Row& row : rows) {
        // The -9 is no value of the item, so a variable the query did not write can be told apart.
        world.DeclareInt(INT_VAR, {}, -9);
        std::vector<ArgDef> args{OutAt(0, INT_VAR), Str(1, "q")};
        // The selectors are passed with the value 0 and still count: their presence chooses, not
        // their value.
        for (uint8_t s : row.selectors) args.push_back(Int(s, 0));
        ASSERT_EQ(Run(CmdMenuQuery, args), 0);
        EXPECT_EQ(GetVarElementInt(INT_VAR, 0), row.expected) << int(row.selectors[0]);
    }
    ASSERT_EQ(Run(CmdMenuQuery, {OutAt(0, TEXT_VAR), Str(1, "q"), Int(2, 0)}), 0);
    EXPECT_STREQ(GetVarElementString(TEXT_VAR, 0), "テキスト");
    world.DeclareInt(INT_VAR, {}, -9);
    ScriptWorld::ClearErrors();
    ASSERT_EQ(Run(CmdMenuQuery, {OutAt(0, INT_VAR), Str(1, "q"), Int(2, 0)}), 0);
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), -9) << "the text goes into a text variable only";
    EXPECT_EQ(ScriptWorld::LastError(), 0);
    ASSERT_EQ(Run(CmdMenuQuery, {OutAt(0, INT_VAR), Str(1, "q")}), 0);
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), -9) << "no selector stores nothing";
    // The mismatch the other way round is reported, while a text asked into a number variable was
    // passed over silently.
    Run(CmdMenuQuery, {OutAt(0, TEXT_VAR), Str(1, "q"), Int(5, 0)});
    EXPECT_EQ(ScriptWorld::LastError(), 101140) << "a number into a text variable";
    // A missing node by the variable's type; the trailing '/' asks for a folder.
    world.DeclareText(TEXT_VAR, {}, "x");
    world.DeclareFloat(REAL_VAR, {}, 2.5);
    // The item q is a leaf, so the folder q/ is missing. The variables hold -9, "x" and 2.5
    // before, which shows that the query clears them.
    for (int32_t var : {INT_VAR, TEXT_VAR, REAL_VAR}) ASSERT_EQ(Run(CmdMenuQuery, {OutAt(0, var), Str(1, "q/"), Int(3, 0)}), 0);
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), 0);
    EXPECT_STREQ(GetVarElementString(TEXT_VAR, 0), "");
    EXPECT_EQ(GetVarElementFloat(REAL_VAR, 0), 0.0);
}

TEST_F(MenuCommands, DeletesSubtreesAndKeepsTheFirstLevel)
{
    // Folders come before what they hold, because creating an item in a missing folder fails.
    for (const char* path : {"f/", "f/g/", "f/g/x", "f/y", "f/g/h/", "f/g/h/z", "keep"})
        ASSERT_EQ(Run(CmdMenuSet, {Str(0, path), Str(1, path), Int(2, 1)}), 0);
    ASSERT_EQ(Run(CmdMenuDelete, {Str(0, "f/g/x")}), 0);
    EXPECT_EQ(MenuNode("M0/f/g/x", 0), nullptr);
    ASSERT_EQ(Run(CmdMenuDelete, {Str(0, "f/")}), 0);
    std::vector<std::pair<std::string, int64_t>> expected{{"keep", 1}};
    EXPECT_EQ(Children(), expected) << "the whole subtree goes";
    // A missing last name is no error for a delete, but a missing folder on the way to it is, as
    // "none/x" shows below.
    EXPECT_EQ(Run(CmdMenuDelete, {Str(0, "missing")}), 0);
    EXPECT_EQ(Run(CmdMenuDelete, {Str(0, "keep/")}), 0) << "a leaf is not a folder";
    EXPECT_EQ(Children().size(), 1u);
    ScriptWorld::ClearErrors();
    EXPECT_EQ(Run(CmdMenuDelete, {Str(0, "none/x")}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 100230);
    // ":M0/" empties M0 and keeps it: relative paths go on working.
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "f/"), Str(1, "f"), Int(2, 1)}), 0);
    ASSERT_EQ(Run(CmdMenuDelete, {Str(0, ":M0/")}), 0);
    // Checked apart from the children, since an absent M0 would give an empty list as well.
    ASSERT_NE(MenuNode("M0", 1), nullptr);
    EXPECT_TRUE(Children().empty());
    ScriptWorld::ClearErrors();
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "again"), Str(1, "again"), Int(2, 1)}), 0);
    EXPECT_NE(Item("M0/again", 0), nullptr);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
}

TEST_F(MenuCommands, ShowArmsThePopupOfSet1)
{
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "pop/"), Str(1, "pop"), Int(2, 1)}), 0);
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "pop/one"), Str(1, "一"), Int(2, 1), Int(6, 70000)}), 0);
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "pop/two"), Str(1, "二"), Int(2, 2), Int(6, 2)}), 0);
    // The popup position is the cursor's less the letterbox offset: 300 - 240 = 60 across and 50 -
    // 0 = 50 down.
    g_letterboxOffset[0] = 240;
    g_letterboxOffset[1] = 0;
    HeadlessSetCursorPosition(300, 50);
    // None of these arms a popup, and none is an error: id 1 given as 0, a name that is not there,
    // and id 1 left out.
    for (const std::vector<ArgDef>& args : {std::vector<ArgDef>{Str(0, "pop/"), Int(1, 0)},
                                            std::vector<ArgDef>{Str(0, "none"), Int(1, 1)},
                                            std::vector<ArgDef>{Str(0, "pop/")}}) {
        ASSERT_EQ(Run(CmdMenuShow, args), 0);
        EXPECT_EQ(g_pendingPopupMenu, 0);
    }
    ASSERT_EQ(Run(CmdMenuShow, {Str(0, "pop/"), Int(1, 1)}), 0);
    EXPECT_EQ(g_pendingPopupMenu, 1);
    EXPECT_EQ(g_pendingPopupPos[0], 60);
    EXPECT_EQ(g_pendingPopupPos[1], 50);
    // The set's first menu is a wrapper with the single entry MENUSET; the items to show are in
    // its submenu.
    std::vector<HeadlessMenuItem> top = HeadlessMenu(g_menuHandles[1][0]);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].text, "MENUSET");
    ASSERT_EQ(top[0].submenu.size(), 2u);
    EXPECT_EQ(top[0].submenu[0].text, Utf8("一"));
    // The chosen item's id comes back whole; the menu command keeps its low 16 bits (4464).
    HeadlessQueuePopupAnswer(70000);
    EXPECT_EQ(TrackPopupMenuSet(1, g_pendingPopupPos[0], g_pendingPopupPos[1]), 70000);
    ScriptWorld::ClearErrors();
    // Unlike the missing name "none" above, a missing folder within the path makes the command
    // fail.
    EXPECT_EQ(Run(CmdMenuShow, {Str(0, "none/x"), Int(1, 1)}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 100230);
}

// The tray command's menu (set 2) from a tree the menu commands built.
TEST_F(MenuCommands, TrayMenuFromTheScriptsTree)
{
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "tray/"), Str(1, "tray"), Int(2, 1)}), 0);
    // The items are created out of order, quit before open, so the order checked below can only
    // come from their keys 2 and 1.
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "tray/quit"), Str(1, "終了"), Int(2, 2), Int(6, 43), Int(4, 0)}), 0);
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "tray/open"), Str(1, "開く"), Int(2, 1), Int(6, 42), Int(5, 1)}), 0);
    ASSERT_EQ(Run(CmdMenuSet, {Str(0, "tray/hidden"), Str(1, "隠す"), Int(2, 3), Int(3, 0)}), 0);
    ASSERT_EQ(Tray({Int(0, 1), Str(3, "tray/")}), 0);
    std::vector<HeadlessMenuItem> top = HeadlessMenu(g_menuHandles[2][0]);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].text, "MENUSET");
    // Handle 0 of the set is the MENUSET wrapper, and handle 1 is the submenu with the items.
    const std::vector<HeadlessMenuItem> items = HeadlessMenu(g_menuHandles[2][1]);
    ASSERT_EQ(items.size(), 2u) << "the invisible item is left out";
    EXPECT_EQ(items[0].text, Utf8("開く"));
    EXPECT_EQ(items[0].id, 42u);
    EXPECT_TRUE(items[0].checked);
    EXPECT_EQ(items[1].text, Utf8("終了"));
    EXPECT_EQ(items[1].id, 43u);
    EXPECT_TRUE(items[1].greyed);
}

}  // namespace
