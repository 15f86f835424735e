// Nodes of the named object trees: making them, and keeping each sibling list sorted by key.
#include <zlib.h>

#include <cstring>
#include <new>

#include "core/error_codes.h"
#include "core/errors.h"
#include "core/object_tree.h"

namespace {
char g_basePathBuffers[TREE_COUNT][TREE_BASE_PATH_BYTES] = {"W0", "M0", "", "S0"};
}  // namespace

ObjectNode* g_treeRoots[TREE_COUNT] = {};
char* g_treeBasePaths[TREE_COUNT] = {g_basePathBuffers[0], g_basePathBuffers[1], g_basePathBuffers[2],
                                     g_basePathBuffers[3]};

namespace {
constexpr int32_t ERROR_NO_PATH = 900020;
}  // namespace

uint64_t g_treeChangeCount = 0;

void ReportNodeOutOfMemory() { ReportError(ERR_OUT_OF_MEMORY, 1); }

uint32_t NodeNameHash(const char* name, size_t length, uint8_t isFolder)
{
    // zlib answers 1 for a NULL buffer whatever the start value; an empty name must hash as 0 like any
    // other empty buffer, so a NULL name is never passed on.
    static const Bytef empty[1] = {0};
    const Bytef* bytes = name ? reinterpret_cast<const Bytef*>(name) : empty;
    uint32_t hash = uint32_t(adler32_z(0, bytes, name ? length : 0)) & NODE_HASH_MASK;
    return isFolder ? hash | NODE_FOLDER_BIT : hash;
}

ObjectNode* AllocTreeNode(const char* name, size_t length, uint8_t isFolder)
{
    ObjectNode* node = new (std::nothrow) ObjectNode{};
    char* copy = new (std::nothrow) char[length + 1];
    if (!node || !copy) {
        delete node;
        delete[] copy;
        ReportNodeOutOfMemory();
        return nullptr;
    }
    if (length) std::memcpy(copy, name, length);
    copy[length] = '\0';
    node->name = copy;
    node->nameLength = int32_t(length);
    node->isFolder = isFolder ? 1 : 0;
    node->nameHash = NodeNameHash(copy, length, node->isFolder);
    return node;
}

void FreeTreeNode(ObjectNode* node)
{
    if (!node) return;
    delete[] node->name;
    delete node;
}

ObjectNode* CreateNode(ObjectNode* root, const char* path, int64_t sortKey, uint8_t isFolder)
{
    if (!path) {
        ReportError(ERROR_NO_PATH, 1);
        return nullptr;
    }
    ObjectNode* parent = FindParentNodeByPath(path, root);
    if (!parent) return nullptr;
    size_t length = 0;
    const char* name = LastPathComponent(path, &length);
    ObjectNode* node = AllocTreeNode(name, length, isFolder);
    if (!node) return nullptr;
    InsertChildSorted(parent, node, sortKey);
    return node;
}

void InsertChildSorted(ObjectNode* parent, ObjectNode* node, int64_t sortKey)
{
    ObjectNode* next = parent->firstChild;
    while (next && next->sortKey <= sortKey) next = next->nextSibling;
    ObjectNode* prev = next ? next->prevSibling : parent->lastChild;
    node->prevSibling = prev;
    node->nextSibling = next;
    if (prev) prev->nextSibling = node;
    else parent->firstChild = node;
    if (next) next->prevSibling = node;
    else parent->lastChild = node;
    node->parent = parent;
    node->sortKey = sortKey;
    parent->childCount++;
    g_treeChangeCount++;
}

void UnlinkTreeNode(ObjectNode* node)
{
    // A node that is not linked keeps the neighbours it had out of it: unlinking it again, or re-sorting
    // it, must neither touch its old siblings nor bring it back.
    if (!node || !node->parent) return;
    ObjectNode* parent = node->parent;
    if (node->prevSibling) node->prevSibling->nextSibling = node->nextSibling;
    else parent->firstChild = node->nextSibling;
    if (node->nextSibling) node->nextSibling->prevSibling = node->prevSibling;
    else parent->lastChild = node->prevSibling;
    parent->childCount--;
    g_treeChangeCount++;
    node->parent = nullptr;
    node->prevSibling = nullptr;
    node->nextSibling = nullptr;
}

int32_t SetNodeSortKey(ObjectNode* node, int64_t sortKey)
{
    if (!node || !node->parent) return 0;
    ObjectNode* parent = node->parent;
    UnlinkTreeNode(node);
    InsertChildSorted(parent, node, sortKey);
    return 1;
}

ObjectNode* GetNthChildNode(ObjectNode* node, int64_t n)
{
    ObjectNode* child = node->firstChild;
    for (int64_t i = 1; child && i < n; i++) child = child->nextSibling;
    return child;
}
