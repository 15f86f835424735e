// The trees as start-up makes them, the payload constructors and group layers.
#include <string>

#include "shell/menu_item.h"
#include "shell/root_objects.h"
#include "core/window_record.h"
#include "graphics/layer.h"
#include "script/types.h"
#include "sound/sound_channel.h"
#include "tests/core/object_tree_test_support.h"

namespace {

// The tests call CreateRootObjects themselves, so this fixture only prepares what it builds on:
// the object-tree set-up of the base class, then the window records, then the size of window 0.
struct RootObjectsTest : ObjectTreeTest {
    void SetUp() override
    {
        ObjectTreeTest::SetUp();
        ASSERT_EQ(AllocWindowRecords(), 0);
        // These two numbers come back in the expectations: 640 x 480 as the size of the root layer
        // and of "W0", and 639 and 479 as the right and bottom of their dirty rectangles.
        g_windowRecords[0]->width = 640;
        g_windowRecords[0]->height = 480;
    }
};

// ASSERT_NE returns from this helper when the root is null, so the reads after it have a node to
// work on.
void ExpectUnnamedRoot(const ObjectNode* root)
{
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->name, "");
    EXPECT_EQ(root->nameLength, 0);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_NE(root->payload, nullptr);
    // CheckSiblingList answers with a text, and an empty one is the passing result.
    EXPECT_EQ(CheckSiblingList(root), "");
}

}  // namespace

TEST_F(RootObjectsTest, StartUpTreesSnapshot)
{
    ASSERT_EQ(CreateRootObjects(), 0);
    ExpectNoReport();

    // Indexed by tree number like g_treeBasePaths, so the order must follow the TREE_ constants,
    // and a further tree needs an entry here because the loop runs to TREE_COUNT.
    const char* basePaths[] = {"W0", "M0", "", "S0"};
    std::string dumps[TREE_COUNT];
    for (int t = 0; t < TREE_COUNT; t++) {
        EXPECT_STREQ(g_treeBasePaths[t], basePaths[t]);
        ExpectUnnamedRoot(g_treeRoots[t]);
        DumpTree(g_treeRoots[t], 0, &dumps[t]);
    }
    // A dump has one line for each node below the root, in sibling order: the quoted name, a slash
    // if it is a folder, then a number. The root itself does not appear.
    EXPECT_EQ(dumps[TREE_LAYERS], "'W0'/ 0\n");
    EXPECT_EQ(dumps[TREE_MENUS], "'M0'/ 0\n");
    EXPECT_EQ(dumps[TREE_THREADS], "''/ 100\n'SYSTEM' 100\n");
    EXPECT_EQ(dumps[TREE_SOUNDS], "'S0'/ 1\n");

    // Layers: the root's zeroed record has the game size; "W0" is window 0's root layer.
    const LayerRecord* rootLayer = PayloadOf<LayerRecord>(g_treeRoots[TREE_LAYERS]);
    EXPECT_EQ(rootLayer->width, 640);
    EXPECT_EQ(rootLayer->height, 480);
    EXPECT_EQ(rootLayer->refCount, 0);
    EXPECT_EQ(rootLayer->visible, 0);
    EXPECT_EQ(rootLayer->pixels, nullptr);
    ObjectNode* w0 = g_treeRoots[TREE_LAYERS]->firstChild;
    // The window record points at the very node in the tree, so both ways lead to one payload.
    EXPECT_EQ(g_windowRecords[0]->rootLayer, w0);
    // The second argument says whether the node is a folder: true for "W0" and the unnamed thread
    // folder, false for "SYSTEM", in step with the slashes in the dumps.
    EXPECT_EQ(w0->nameHash, ReferenceNameHash("W0", true));
    const LayerRecord* group = PayloadOf<LayerRecord>(w0);
    {
        SCOPED_TRACE("W0");
        ExpectLayerDefaults(*group, 640, 480);
    }
    EXPECT_EQ(group->isWindowRoot, 1);
    // Start-up gives a root layer to window 0 alone; the other records keep null.
    for (int w = 1; w < WINDOW_COUNT; w++) EXPECT_EQ(g_windowRecords[w]->rootLayer, nullptr);

    // Threads: the unnamed folder, then the main thread.
    ObjectNode* threadFolder = g_treeRoots[TREE_THREADS]->firstChild;
    ObjectNode* systemThread = threadFolder->nextSibling;
    EXPECT_EQ(threadFolder->nameHash, ReferenceNameHash("", true));
    EXPECT_EQ(systemThread->nameHash, ReferenceNameHash("SYSTEM", false));
    // Both nodes get the same defaults, and isMainThread is the one field here that tells them
    // apart.
    for (const ObjectNode* node : {threadFolder, systemThread}) {
        const ScriptThread* thread = PayloadOf<ScriptThread>(node);
        EXPECT_EQ(thread->isMainThread, node == systemThread ? 1 : 0);
        EXPECT_EQ(thread->enabled, 1);
        EXPECT_EQ(thread->enabled2, 1);
        EXPECT_EQ(thread->fileNumber, 0);
        EXPECT_EQ(thread->lineTable, nullptr);
    }
    const ScriptThread* rootThread = PayloadOf<ScriptThread>(g_treeRoots[TREE_THREADS]);
    EXPECT_EQ(rootThread->enabled, 0);
    EXPECT_EQ(rootThread->isMainThread, 0);

    // Sounds and menus.
    const SoundChannel* s0 = PayloadOf<SoundChannel>(g_treeRoots[TREE_SOUNDS]->firstChild);
    EXPECT_EQ(s0->volume, 256);
    EXPECT_EQ(s0->enabled, 1);
    // The root's own payload stays at zero, so the 256 and the 1 above belong to the node "S0" and
    // not to every record in the tree.
    EXPECT_EQ(PayloadOf<SoundChannel>(g_treeRoots[TREE_SOUNDS])->volume, 0);
    EXPECT_EQ(PayloadOf<SoundChannel>(g_treeRoots[TREE_SOUNDS])->enabled, 0);
    const MenuItemRecord* m0 = PayloadOf<MenuItemRecord>(g_treeRoots[TREE_MENUS]->firstChild);
    EXPECT_STREQ(m0->text.get(), "M0");
    EXPECT_EQ(m0->visible, 1);
    // A menu item's enabled field holds 256 here, not 1 as in the thread and sound records, so
    // code that tests it for 1 would fail.
    EXPECT_EQ(m0->enabled, 256);
    const MenuItemRecord* menuRoot = PayloadOf<MenuItemRecord>(g_treeRoots[TREE_MENUS]);
    EXPECT_EQ(menuRoot->text, nullptr);
    EXPECT_EQ(menuRoot->visible, 0);
}

TEST_F(RootObjectsTest, StartUpNodesAreFoundByTheirPaths)
{
    ASSERT_EQ(CreateRootObjects(), 0);
    char path[256];
    // No node "bg" exists: the lookup asks only for the parent of the resolved path, which is
    // "W0". The result 1 goes with the closing slash of a named folder.
    ASSERT_EQ(ResolveNodePath(path, sizeof path, "bg/", g_treeBasePaths[TREE_LAYERS], 0), 1);
    EXPECT_EQ(FindParentNodeByPath(path, g_treeRoots[TREE_LAYERS]), g_windowRecords[0]->rootLayer);
    ASSERT_EQ(ResolveNodePath(path, sizeof path, "SYSTEM", g_treeBasePaths[TREE_THREADS], 0), 0);
    EXPECT_EQ(FindNodeByPath(g_treeRoots[TREE_THREADS], path, 0), g_treeRoots[TREE_THREADS]->lastChild);
    // A lone slash resolves with 0, unlike "bg/", so the search has to be told by its last
    // argument, 1, that a folder is wanted.
    ASSERT_EQ(ResolveNodePath(path, sizeof path, "/", g_treeBasePaths[TREE_THREADS], 0), 0);
    EXPECT_EQ(FindNodeByPath(g_treeRoots[TREE_THREADS], path, 1), g_treeRoots[TREE_THREADS]->firstChild);
    // The path climbs out of the base "M0" and names it again, so it must end at the same node.
    ASSERT_EQ(ResolveNodePath(path, sizeof path, "../M0/", g_treeBasePaths[TREE_MENUS], 0), 1);
    EXPECT_EQ(FindNodeByPath(g_treeRoots[TREE_MENUS], path, 1), g_treeRoots[TREE_MENUS]->firstChild);
    ExpectNoReport();
}

TEST_F(RootObjectsTest, StartUpGroupCanvasAndChangeMarks)
{
    ASSERT_EQ(CreateRootObjects(), 0);
    const LayerRecord* group = PayloadOf<LayerRecord>(g_windowRecords[0]->rootLayer);
    ASSERT_NE(group->pixels, nullptr);
    // A row is 640 * 4 = 2560 bytes. The canvas has one row more than the 480 visible ones and 4
    // bytes after that: 2560 * 481 + 4 = 1231364.
    int64_t bytes = 640 * 4 * 481 + 4;
    // ASSERT stops at the first byte that is not zero; EXPECT could print over a million failures.
    for (int64_t n = 0; n < bytes; n++) ASSERT_EQ(group->pixels[n], 0) << "byte " << n;
    EXPECT_EQ(group->fullRedraw, 1);
    EXPECT_EQ(group->changed, 1);
    EXPECT_EQ(group->dirtyRectValid, 1);
    EXPECT_EQ(group->dirtyCount, 1);
    EXPECT_EQ(group->dirtyRect.left, 0);
    EXPECT_EQ(group->dirtyRect.top, 0);
    // Right and bottom are inclusive, hence 640 - 1 and 480 - 1.
    EXPECT_EQ(group->dirtyRect.right, 639);
    EXPECT_EQ(group->dirtyRect.bottom, 479);
    // The root above the group must carry the same change mark and rectangle, although it has no
    // pixels of its own.
    const LayerRecord* root = PayloadOf<LayerRecord>(g_treeRoots[TREE_LAYERS]);
    EXPECT_EQ(root->changed, 1);
    EXPECT_EQ(root->dirtyCount, 1);
    EXPECT_EQ(root->dirtyRect.right, 639);
    EXPECT_EQ(root->dirtyRect.bottom, 479);
}
