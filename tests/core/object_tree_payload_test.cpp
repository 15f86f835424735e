// The payload records that the trees' nodes carry, as their constructors make them, and group layers.
#include <climits>
#include <string>

#include "shell/menu_item.h"
#include "graphics/layer.h"
#include "script/types.h"
#include "sound/sound_channel.h"
#include "tests/core/object_tree_test_support.h"

TEST_F(ObjectTreeTest, ConstructorsOfANullNodeDoNothing)
{
    EXPECT_EQ(CreateSoundChannel(nullptr), nullptr);
    EXPECT_EQ(CreateScriptThread(nullptr), nullptr);
    EXPECT_EQ(AttachNamedRecord(nullptr, "x"), nullptr);
    // Returns a status, not a pointer: 1 is the failure here.
    EXPECT_EQ(AllocLayerRecord(nullptr), 1);
    EXPECT_EQ(CreateLayerRecord(nullptr), nullptr);
    LayerRecord record{};
    // Starts at 1 so that a reference wrongly taken by the failing share would show up as 2.
    record.refCount = 1;
    EXPECT_EQ(ShareLayerRecord(nullptr, &record), nullptr);
    EXPECT_EQ(record.refCount, 1);
    ExpectNoReport();
}

TEST_F(ObjectTreeTest, LayerRecordDefaultsAndSharing)
{
    ObjectNode* root = MakeTestRoot();
    ObjectNode* a = CreateNode(root, "a", 0, 0);
    ObjectNode* b = CreateNode(root, "b", 0, 0);
    EXPECT_EQ(AllocLayerRecord(a), 0);  // 0 is success here
    LayerRecord* record = PayloadOf<LayerRecord>(a);
    ASSERT_NE(record, nullptr);
    // A new record is 1 by 1 in size but has no pixel buffer yet.
    ExpectLayerDefaults(*record, 1, 1);
    EXPECT_EQ(record->isWindowRoot, 0);
    EXPECT_EQ(record->pixels, nullptr);
    EXPECT_EQ(record->dirtyCount, 0);
    EXPECT_EQ(record->changed, 0);

    // Sharing stores the same pointer in the second node and counts one more holder, from 1 to 2.
    EXPECT_EQ(ShareLayerRecord(b, record), record);
    EXPECT_EQ(b->payload, record);
    EXPECT_EQ(record->refCount, 2);
    // Sharing a null record fails without touching the node, so b keeps the record it already has.
    EXPECT_EQ(ShareLayerRecord(b, nullptr), nullptr);
    EXPECT_EQ(b->payload, record);

    ObjectNode* c = CreateNode(root, "c", 0, 0);
    // Unlike AllocLayerRecord, this returns the new record itself, and each call makes a separate
    // one with a count of its own.
    LayerRecord* other = CreateLayerRecord(c);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(c->payload, other);
    EXPECT_NE(other, record);
    EXPECT_EQ(other->refCount, 1);
    ExpectNoReport();
    // The payload pointer carries no type, so the test has to name the one that this tree's nodes
    // hold.
    trees.KeepPayloadsAs<LayerRecord>(root);
}

TEST_F(ObjectTreeTest, SoundChannelAndScriptThreadDefaults)
{
    ObjectNode* root = MakeTestRoot();
    ObjectNode* node = CreateNode(root, "s", 0, 0);
    // KeepPayload passes the pointer through, so the record is registered before an assertion can
    // end the test.
    SoundChannel* channel = trees.KeepPayload(CreateSoundChannel(node));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(node->payload, channel);
    EXPECT_EQ(channel->volume, 256);
    EXPECT_EQ(channel->fadeTo, 256);
    EXPECT_EQ(channel->baseVolume, 256);
    EXPECT_EQ(channel->pan, 256);
    EXPECT_EQ(channel->fadeFrom, 0);
    EXPECT_EQ(channel->enabled, 1);
    EXPECT_EQ(channel->frequency, 0);
    EXPECT_EQ(channel->state, 0);
    EXPECT_EQ(channel->format, 0);
    EXPECT_STREQ(channel->fileName, "");

    ObjectNode* threadNode = CreateNode(root, "t", 0, 0);
    ScriptThread* thread = trees.KeepPayload(CreateScriptThread(threadNode));
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(threadNode->payload, thread);
    EXPECT_EQ(thread->enabled, 1);
    EXPECT_EQ(thread->enabled2, 1);
    EXPECT_EQ(thread->isMainThread, 0);
    ExpectNoReport();
}

TEST_F(ObjectTreeTest, MenuItemTextIsCopiedUpTo260Bytes)
{
    const std::string twoByte = "\x83\x81";
    // The limit counts bytes. 258 letters and one double-byte character make exactly 260 and are
    // kept; 259 letters would need 261, so the character goes. The lone lead byte in "ab\x81"
    // stays, because that text is not cut.
    const struct {
        std::string text;
        std::string kept;
    } rows[] = {
        {"", ""},
        {"File", "File"},
        {std::string(260, 'a'), std::string(260, 'a')},
        {std::string(300, 'a'), std::string(260, 'a')},
        // A double-byte character on bytes 260 and 261 is left out whole.
        {std::string(259, 'a') + twoByte + "b", std::string(259, 'a')},
        {std::string(258, 'a') + twoByte + "b", std::string(258, 'a') + twoByte},
        {"ab\x81", "ab\x81"},
    };
    ObjectNode* root = MakeTestRoot();
    for (const auto& row : rows) {
        // Every row makes another folder named "m" under the same root; creation does not refuse a
        // duplicate name.
        ObjectNode* node = CreateNode(root, "m", 0, 1);
        MenuItemRecord* item = trees.KeepPayload(AttachNamedRecord(node, row.text.c_str()));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(node->payload, item);
        // Building the string reads up to the terminator, so a text of the full 260 bytes must
        // still have one after it.
        EXPECT_EQ(std::string(item->text.get()), row.kept) << "length " << row.text.size();
        EXPECT_EQ(item->visible, 1);
        EXPECT_EQ(item->enabled, 256);
        EXPECT_EQ(item->checked, 0);
        EXPECT_EQ(item->commandId, 0);
    }
    ExpectNoReport();
}

TEST_F(ObjectTreeTest, GroupLayersUnderTheLayerRoot)
{
    // CreateGroupLayer takes only a path and works below this global root, so the root has to be
    // in place first. It gets a record as well, as a layer node would.
    g_treeRoots[TREE_LAYERS] = MakeTestRoot();
    ASSERT_EQ(AllocLayerRecord(g_treeRoots[TREE_LAYERS]), 0);
    LayerRecord* top = CreateGroupLayer("top", 8, 6, 0);
    ASSERT_NE(top, nullptr);
    // Created in the reverse of their sort order: key -50 must put early ahead of late although it
    // is made second.
    LayerRecord* late = CreateGroupLayer("top/late", 3, 2, 50);
    LayerRecord* early = CreateGroupLayer("top/early", 4, 1, -50);
    ASSERT_NE(late, nullptr);
    ASSERT_NE(early, nullptr);
    ObjectNode* topNode = g_treeRoots[TREE_LAYERS]->firstChild;
    EXPECT_EQ(topNode->isFolder, 1);
    EXPECT_EQ(topNode->nameHash, ReferenceNameHash("top", true));
    EXPECT_EQ(PayloadOf<LayerRecord>(topNode->firstChild), early);
    EXPECT_EQ(PayloadOf<LayerRecord>(topNode->lastChild), late);
    EXPECT_EQ(topNode->lastChild->sortKey, 50);

    ExpectLayerDefaults(*late, 3, 2);
    ASSERT_NE(late->pixels, nullptr);
    for (int n = 0; n < 3 * 4 * 3 + 4; n++) ASSERT_EQ(late->pixels[n], 0) << n;
    EXPECT_EQ(late->fullRedraw, 1);
    EXPECT_EQ(late->dirtyRectValid, 1);
    // The rectangle's edges are inclusive: a canvas of 3 by 2 ends at right 2 and bottom 1.
    EXPECT_EQ(late->dirtyRect.right, 2);
    EXPECT_EQ(late->dirtyRect.bottom, 1);

    // Each new group marks its ancestors changed again: the parent's count went up with each child.
    EXPECT_EQ(top->changed, 1);
    // One mark comes from its own creation and one from each of its two children. The rectangle
    // stays its own 8 by 6 canvas, ending at 7 and 5.
    EXPECT_EQ(top->dirtyCount, 3);
    EXPECT_EQ(top->dirtyRect.right, 7);
    EXPECT_EQ(top->dirtyRect.bottom, 5);
    ExpectNoReport();
    trees.KeepPayloadsAs<LayerRecord>(g_treeRoots[TREE_LAYERS]);
}

TEST_F(ObjectTreeTest, GroupLayerFailures)
{
    g_treeRoots[TREE_LAYERS] = MakeTestRoot();
    EXPECT_EQ(CreateGroupLayer(nullptr, 4, 4, 0), nullptr);
    ExpectFatalReport(900020, "%s");
    ClearReports();
    // The missing folder is reported as in a plain path lookup, and no node is added.
    EXPECT_EQ(CreateGroupLayer("none/g", 4, 4, 0), nullptr);
    ExpectFatalReport(100230, "none");
    EXPECT_EQ(g_treeRoots[TREE_LAYERS]->childCount, 0);
    ClearReports();
    // A size whose buffer no heap can give: the group stays in the tree, without a canvas. 104030 has a
    // built-in text, which takes precedence over the game's table.
    EXPECT_EQ(CreateGroupLayer("huge", INT32_MAX, INT32_MAX, 0), nullptr);
    ExpectReportMessage("メモリ不足のため[huge]ファイルを\n読み込めませんでした。", true);
    ASSERT_EQ(g_treeRoots[TREE_LAYERS]->childCount, 1);
    EXPECT_EQ(PayloadOf<LayerRecord>(g_treeRoots[TREE_LAYERS]->firstChild)->pixels, nullptr);
    ClearReports();
    // A negative width ends in the same out-of-memory message as a size that is too large.
    EXPECT_EQ(CreateGroupLayer("negative", -1, 4, 0), nullptr);
    ExpectReportMessage("メモリ不足のため[negative]ファイルを\n読み込めませんでした。", true);
    // Groups left without a canvas are still properly linked, so the tree's invariants hold after
    // both failures.
    EXPECT_EQ(CheckTree(g_treeRoots[TREE_LAYERS]), "");
    trees.KeepPayloadsAs<LayerRecord>(g_treeRoots[TREE_LAYERS]);
}

TEST_F(ObjectTreeTest, ChainMarksGiveEachNodeItsWholeCanvas)
{
    ObjectNode* root = MakeTestRoot();
    ObjectNode* parent = CreateNode(root, "p", 0, 1);
    ObjectNode* child = CreateNode(root, "p/c", 0, 1);
    LayerRecord* p = CreateLayerRecord(parent);
    LayerRecord* c = CreateLayerRecord(child);
    // The parent's position and size differ from the child's, so a rectangle that was shifted or
    // copied from the child would not pass. The child's 3 by 2 canvas gives 0, 0, 2, 1 and the
    // parent's 10 by 20 gives 0, 0, 9, 19.
    p->x = -3, p->y = 2, p->width = 10, p->height = 20;
    c->x = 5, c->y = 7, c->width = 3, c->height = 2;
    // root has no record: the chain stops there. Positions play no part.
    EXPECT_EQ(MarkLayerChainDirty(child), 0);
    EXPECT_EQ(c->changed, 1);
    EXPECT_EQ(c->dirtyCount, 1);
    EXPECT_EQ(c->dirtyRectValid, 1);
    EXPECT_EQ(c->dirtyRect.left, 0);
    EXPECT_EQ(c->dirtyRect.top, 0);
    EXPECT_EQ(c->dirtyRect.right, 2);
    EXPECT_EQ(c->dirtyRect.bottom, 1);
    EXPECT_EQ(p->dirtyRect.left, 0);
    EXPECT_EQ(p->dirtyRect.right, 9);
    EXPECT_EQ(p->dirtyRect.bottom, 19);

    // A second mark after a resize grows the rectangle to the new canvas and counts.
    c->x = INT64_MAX, c->y = -4, c->width = 6;
    // Width 6 moves the right edge from 2 to 5, while height 2 keeps the bottom at 1. An x of
    // INT64_MAX would overflow if it were added to the width, so this also shows that positions
    // stay out of the sum.
    EXPECT_EQ(MarkLayerChainDirty(child), 0);
    EXPECT_EQ(c->dirtyCount, 2);
    EXPECT_EQ(c->dirtyRect.left, 0);
    EXPECT_EQ(c->dirtyRect.top, 0);
    EXPECT_EQ(c->dirtyRect.right, 5);
    EXPECT_EQ(c->dirtyRect.bottom, 1);
    EXPECT_EQ(p->dirtyCount, 2);
    EXPECT_EQ(p->dirtyRect.left, 0);
    // A null node is an empty chain and returns 0, the same as a chain that was marked.
    EXPECT_EQ(MarkLayerChainDirty(nullptr), 0);
    trees.KeepPayloadsAs<LayerRecord>(root);
}
