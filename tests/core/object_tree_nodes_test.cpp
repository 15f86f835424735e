// Sorted sibling lists: creation, unlinking, re-sorting and the n-th child, against a simple model.
#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/core/object_tree_test_support.h"

namespace {

// What each parent's list should be: nodes in order, a new one after every node of an equal key.
struct Model {
    // Indexing the map with a parent not seen before makes an empty list, which is what a parent
    // without children should compare equal to.
    std::map<const ObjectNode*, std::vector<ObjectNode*>> children;

    // Inserts before the first node whose key is strictly greater, so equal keys stay in insertion
    // order: 5 added to 5, 5, 7 lands at index 2. The keys compared are those stored in the listed
    // nodes.
    void Insert(ObjectNode* parent, ObjectNode* node, int64_t key)
    {
        auto& list = children[parent];
        auto at = std::find_if(list.begin(), list.end(), [&](ObjectNode* c) { return c->sortKey > key; });
        list.insert(at, node);
    }
    // The node must be in the parent's list, as erasing the end iterator is undefined. The random
    // test consults its linked map before calling this.
    void Remove(ObjectNode* parent, ObjectNode* node)
    {
        auto& list = children[parent];
        list.erase(std::find(list.begin(), list.end(), node));
    }
    // n counts from 1, and everything below 1 means the first child. Testing n <= 1 before
    // subtracting also keeps INT64_MIN - 1 from overflowing. Past the end, or with an empty list,
    // the answer is null.
    ObjectNode* Nth(const ObjectNode* parent, int64_t n)
    {
        auto& list = children[parent];
        int64_t index = n <= 1 ? 0 : n - 1;
        return index < int64_t(list.size()) ? list[size_t(index)] : nullptr;
    }
};

// Compares node pointers, not names or keys, following only firstChild and nextSibling.
void ExpectMatchesModel(Model& model, const ObjectNode* parent)
{
    std::vector<ObjectNode*> actual;
    for (ObjectNode* c = parent->firstChild; c; c = c->nextSibling) actual.push_back(c);
    EXPECT_EQ(actual, model.children[parent]);
}

// The extremes catch a comparison done by subtracting keys, which would overflow for pairs such as
// INT64_MIN and 1.
const int64_t INTERESTING_KEYS[] = {INT64_MIN, -1, 0, 1, 100, INT64_MAX, INT64_MIN + 1, INT64_MAX - 1};

}  // namespace

// Create, unlink, re-sort, re-link, n-th child and lookup in a three-level tree, each step checked
// against the model and the invariants. Keys come mostly from a small set, so equal keys are common.
TEST_F(ObjectTreeTest, RandomOperationsAgreeWithTheModel)
{
    ObjectNode* root = MakeTestRoot();
    ObjectNode* f = CreateNode(root, "f", 0, 1);
    ObjectNode* g = CreateNode(root, "g", 0, 1);
    ObjectNode* h = CreateNode(root, "f/h", -1, 1);
    // parents and prefixes run in parallel: one index picks a parent and the path prefix that
    // leads to it. The linked map stores that same index.
    ObjectNode* parents[] = {root, f, g, h};
    const std::string prefixes[] = {"", "f/", "g/", "f/h/"};
    Model model;
    // The three fixed folders appear in their parents' lists, so the model needs them. They are
    // not added to made, so no step unlinks or moves them and the parents stay reachable from the
    // root.
    model.Insert(root, f, 0);
    model.Insert(root, g, 0);
    model.Insert(f, h, -1);

    std::vector<ObjectNode*> made;         // every node the test made under a parent
    std::map<ObjectNode*, size_t> linked;  // node -> index of its parent, for the linked ones
    // The fixed seed makes each run perform the same operations, so a reported step number can be
    // reproduced.
    std::mt19937_64 random(1109);
    auto drawKey = [&]() -> int64_t {
        if (random() % 3 == 0) return int64_t(random());
        return INTERESTING_KEYS[random() % std::size(INTERESTING_KEYS)];
    };

    for (int step = 0; step < 4000; step++) {
        size_t which = random() % std::size(parents);
        ObjectNode* parent = parents[which];
        // Null until the first node is made; the cases that work on an existing node then do
        // nothing.
        ObjectNode* someNode = made.empty() ? nullptr : made[random() % made.size()];
        bool isLinked = someNode && linked.count(someNode) != 0;
        switch (random() % 7) {
        case 0:
        case 1: {  // create
            int64_t key = drawKey();
            // The step number makes the name unique in the whole tree, which the lookup in case 6
            // relies on.
            std::string path = prefixes[which] + "n" + std::to_string(step);
            ObjectNode* node = CreateNode(root, path.c_str(), key, uint8_t(random() % 2));
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->sortKey, key);
            model.Insert(parent, node, key);
            made.push_back(node);
            // Handed over at creation, because a later step may unlink the node and the root would
            // then no longer lead to it.
            trees.Keep(node);
            linked[node] = which;
            break;
        }
        case 2:  // unlink, linked or not
            if (!someNode) break;
            UnlinkTreeNode(someNode);
            // The comma puts both calls under the if. The model comes first, since it still needs
            // the parent index that the erase throws away.
            if (isLinked) model.Remove(parents[linked[someNode]], someNode), linked.erase(someNode);
            break;
        case 3: {  // re-sort, linked or not
            if (!someNode) break;
            // The old key is read before the call, so that a refused re-sort can be shown to leave
            // it unchanged.
            int64_t key = drawKey(), oldKey = someNode->sortKey;
            EXPECT_EQ(SetNodeSortKey(someNode, key), isLinked ? 1 : 0);
            if (isLinked) {
                ObjectNode* owner = parents[linked[someNode]];
                // Removed before it is inserted again, so the node is not compared with itself and
                // lands behind siblings of an equal key.
                model.Remove(owner, someNode);
                model.Insert(owner, someNode, key);
                EXPECT_EQ(someNode->sortKey, key);
            } else {
                EXPECT_EQ(someNode->sortKey, oldKey);
            }
            break;
        }
        case 4:  // put an unlinked node back under some parent
            if (!someNode || isLinked) break;
            {
                int64_t key = drawKey();
                // The new parent is the one drawn in this step and may differ from the earlier
                // one. It is one of the four fixed nodes, so a node cannot end up below itself.
                InsertChildSorted(parent, someNode, key);
                model.Insert(parent, someNode, key);
                linked[someNode] = which;
            }
            break;
        case 5: {  // n-th child, n around the list's ends
            int64_t count = parent->childCount;
            // Adding 2 keeps the modulus above zero for an empty list and lets the random pick
            // range from 0 to count + 1, one past the last child.
            int64_t picks[] = {INT64_MIN, -1, 0, 1, 2, count - 1, count, count + 1, INT64_MAX,
                               int64_t(random() % uint64_t(count + 2))};
            for (int64_t n : picks) EXPECT_EQ(GetNthChildNode(parent, n), model.Nth(parent, n)) << "n " << n;
            break;
        }
        case 6: {  // lookup of a made node by its path (names are unique): found only while linked
            if (!someNode) break;
            // An unlinked node is looked for by its bare name under the root. A missing last
            // component gives null without a report, so the final ExpectNoReport still holds.
            std::string path = (isLinked ? prefixes[linked[someNode]] : std::string()) + someNode->name;
            ObjectNode* expected = isLinked ? someNode : nullptr;
            EXPECT_EQ(FindNodeByPath(root, path.c_str(), 2), expected) << path;
            EXPECT_EQ(FindNodeByPath(root, path.c_str(), someNode->isFolder), expected) << path;
            EXPECT_EQ(FindNodeByPath(root, path.c_str(), !someNode->isFolder), nullptr) << path;
            break;
        }
        }
        EXPECT_EQ(CheckTree(root), "");
        for (ObjectNode* p : parents) ExpectMatchesModel(model, p);
        for (ObjectNode* node : made)
            if (!linked.count(node)) { EXPECT_EQ(CheckUnlinked(node), ""); }
        // Stops at the first bad step, since a broken list would make the following steps fail as
        // well and bury the cause.
        if (HasFailure()) {
            ADD_FAILURE() << "at step " << step;
            return;
        }
    }
    ExpectNoReport();
}

TEST_F(ObjectTreeTest, EqualKeysKeepCreationOrderAndResortGoesAfterEquals)
{
    ObjectNode* root = MakeTestRoot();
    ObjectNode* a = CreateNode(root, "a", 5, 0);
    ObjectNode* b = CreateNode(root, "b", 5, 0);
    ObjectNode* zero = CreateNode(root, "zero", 0, 0);
    ObjectNode* minus = CreateNode(root, "minus", -1, 0);
    ObjectNode* c = CreateNode(root, "c", 5, 0);
    ObjectNode* high = CreateNode(root, "high", INT64_MAX, 0);
    ObjectNode* low = CreateNode(root, "low", INT64_MIN, 0);
    std::string dump;
    DumpTree(root, 0, &dump);
    EXPECT_EQ(dump, "'low' " + std::to_string(INT64_MIN) + "\n'minus' -1\n'zero' 0\n'a' 5\n'b' 5\n'c' 5\n'high' " +
                        std::to_string(INT64_MAX) + "\n");

    // Re-sorting to a key equal to siblings' puts the node after all of them, also to its own key.
    EXPECT_EQ(SetNodeSortKey(a, 5), 1);
    // The order is now low, minus, zero, b, c, a, high: a moved behind b and c although its key
    // did not change.
    EXPECT_EQ(GetNthChildNode(root, 6), a);
    EXPECT_EQ(SetNodeSortKey(minus, 0), 1);
    EXPECT_EQ(GetNthChildNode(root, 3), minus);
    EXPECT_EQ(GetNthChildNode(root, 2), zero);
    // high joins low at INT64_MIN and goes after it, which leaves low, high, zero, minus, b, c, a.
    EXPECT_EQ(SetNodeSortKey(high, INT64_MIN), 1);
    EXPECT_EQ(root->firstChild, low);
    EXPECT_EQ(low->nextSibling, high);
    EXPECT_EQ(root->lastChild, a);
    EXPECT_EQ(c->nextSibling, a);
    EXPECT_EQ(b->nextSibling, c);
    EXPECT_EQ(CheckSiblingList(root), "");
}

TEST_F(ObjectTreeTest, UnlinkTwiceAndResortAfterUnlinkLeaveTheOldSiblingsAlone)
{
    ObjectNode* root = MakeTestRoot();
    ObjectNode* a = CreateNode(root, "a", 1, 0);
    ObjectNode* ended = CreateNode(root, "ended", 2, 0);
    ObjectNode* c = CreateNode(root, "c", 3, 0);
    int record = 0;
    void* payload = &record;
    ended->payload = payload;
    ObjectNode* grandchild = CreateNode(root, "ended", 0, 0);  // a leaf of the same name: not a folder
    // A path cannot lead through a leaf, so the node is made under the root, unlinked and then
    // inserted directly. InsertChildSorted accepts a leaf as the parent.
    UnlinkTreeNode(grandchild);
    InsertChildSorted(ended, grandchild, 7);

    UnlinkTreeNode(ended);
    trees.Keep(ended);
    EXPECT_EQ(root->childCount, 2);
    EXPECT_EQ(a->nextSibling, c);
    EXPECT_EQ(c->prevSibling, a);
    // The ended node keeps its name, key, payload and children, and no links into the list.
    EXPECT_STREQ(ended->name, "ended");
    EXPECT_EQ(ended->sortKey, 2);
    EXPECT_EQ(ended->payload, payload);
    EXPECT_EQ(ended->firstChild, grandchild);
    EXPECT_EQ(ended->childCount, 1);
    EXPECT_EQ(ended->parent, nullptr);
    EXPECT_EQ(ended->prevSibling, nullptr);
    EXPECT_EQ(ended->nextSibling, nullptr);

    // With its parent and sibling links cleared, the second unlink has nothing to undo. Stale
    // links would let it lower the root's count again or rewrite a and c.
    UnlinkTreeNode(ended);
    EXPECT_EQ(SetNodeSortKey(ended, 0), 0);
    EXPECT_EQ(ended->sortKey, 2);
    EXPECT_EQ(root->childCount, 2);
    EXPECT_EQ(root->firstChild, a);
    EXPECT_EQ(root->lastChild, c);
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(CheckTree(ended), "");

    // A root is never linked; a NULL node is ignored.
    UnlinkTreeNode(root);
    UnlinkTreeNode(nullptr);
    EXPECT_EQ(SetNodeSortKey(root, 5), 0);
    EXPECT_EQ(SetNodeSortKey(nullptr, 5), 0);
    EXPECT_EQ(root->childCount, 2);
}

TEST_F(ObjectTreeTest, UnlinkEndsOfTheList)
{
    ObjectNode* root = MakeTestRoot();
    ObjectNode* only = CreateNode(root, "only", 0, 0);
    UnlinkTreeNode(only);
    trees.Keep(only);
    EXPECT_EQ(root->firstChild, nullptr);
    EXPECT_EQ(root->lastChild, nullptr);
    EXPECT_EQ(root->childCount, 0);
    // Position 1 does not exist in an empty list, so the result is null rather than a stale first
    // child.
    EXPECT_EQ(GetNthChildNode(root, 1), nullptr);

    ObjectNode* a = CreateNode(root, "a", 1, 0);
    ObjectNode* b = CreateNode(root, "b", 2, 0);
    ObjectNode* c = CreateNode(root, "c", 3, 0);
    // Removing the first and then the last node moves firstChild and lastChild to b, whose outward
    // links must both become null.
    UnlinkTreeNode(a);
    trees.Keep(a);
    EXPECT_EQ(root->firstChild, b);
    EXPECT_EQ(b->prevSibling, nullptr);
    UnlinkTreeNode(c);
    trees.Keep(c);
    EXPECT_EQ(root->lastChild, b);
    EXPECT_EQ(b->nextSibling, nullptr);
    EXPECT_EQ(CheckSiblingList(root), "");
}

TEST_F(ObjectTreeTest, NthChild)
{
    ObjectNode* root = MakeTestRoot();
    EXPECT_EQ(GetNthChildNode(root, 0), nullptr);
    ObjectNode* nodes[3];
    // Each key equals the loop index, so nodes[0] is child 1 and nodes[2] is child 3.
    for (int n = 0; n < 3; n++) nodes[n] = CreateNode(root, ("n" + std::to_string(n)).c_str(), n, 0);
    const struct {
        int64_t n;
        ObjectNode* expected;
    } rows[] = {{INT64_MIN, nodes[0]}, {-5, nodes[0]}, {0, nodes[0]}, {1, nodes[0]}, {2, nodes[1]},
                {3, nodes[2]}, {4, nullptr}, {INT64_MAX, nullptr}};
    for (const auto& row : rows) EXPECT_EQ(GetNthChildNode(root, row.n), row.expected) << "n " << row.n;
}

TEST_F(ObjectTreeTest, NodeNamesAndHashes)
{
    ObjectNode* root = MakeTestRoot();
    EXPECT_EQ(root->nameLength, 0);
    EXPECT_STREQ(root->name, "");
    // The order of the rows matters: "group" must exist before the paths that go through it. The
    // run of 0xff bytes would give a different hash if they were summed as signed chars.
    const struct {
        const char* path;
        std::string name;
        uint8_t folder;
    } rows[] = {
        {"layer", "layer", 0},
        {"group", "group", 1},
        {"", "", 0},
        {"", "", 1},
        {"group/", "", 0},
        {"group/\x83\x5c\x83\x5c", "\x83\x5c\x83\x5c", 0},
        {"group/\x81/x", "\x81/x", 0},  // the '/' after a lead byte is its second byte
        {"group/ab\x81", "ab\x81", 1},
        {"group/\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff",
         std::string(20, '\xff'), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("path '") + row.path + "'");
        ObjectNode* node = CreateNode(root, row.path, 0, row.folder);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(std::string(node->name), row.name);
        // The length counts bytes, not characters: the name of two double-byte characters has
        // length 4.
        EXPECT_EQ(node->nameLength, int32_t(row.name.size()));
        EXPECT_EQ(node->isFolder, row.folder);
        EXPECT_EQ(node->nameHash, ReferenceNameHash(row.name, row.folder));
        EXPECT_EQ(node->payload, nullptr);
        EXPECT_EQ(node->childCount, 0);
    }
    // Standard Adler-32 gives 1 for empty input, but this hash gives 0. The folder flag shows up
    // as the top bit, and a null name is accepted with length 0.
    EXPECT_EQ(NodeNameHash("", 0, 0), 0u);
    EXPECT_EQ(NodeNameHash(nullptr, 0, 1), 0x80000000u);
    // A long name drives the sums past the modulus many times over.
    std::string longName(5000, '\xfe');
    // The plain byte sum is 5000 * 254 = 1270000, more than 19 times Adler-32's modulus of 65521.
    EXPECT_EQ(NodeNameHash(longName.data(), longName.size(), 0), ReferenceNameHash(longName, false));
    ExpectNoReport();
}

TEST_F(ObjectTreeTest, CreateNodeFailures)
{
    ObjectNode* root = MakeTestRoot();
    EXPECT_EQ(CreateNode(root, nullptr, 0, 0), nullptr);
    ExpectFatalReport(900020, "%s");
    EXPECT_EQ(root->childCount, 0);

    ClearReports();
    CreateNode(root, "leaf", 0, 0);
    EXPECT_EQ(CreateNode(root, "leaf/x", 0, 0), nullptr);  // "leaf" is no folder
    ExpectFatalReport(100230, "leaf");
    // The failed create left nothing behind, neither under the root nor under the leaf.
    EXPECT_EQ(root->childCount, 1);
    EXPECT_EQ(root->firstChild->childCount, 0);
}
