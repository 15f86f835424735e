/*
 * Resolves a thread path, finds its folder and scans that folder's children for the leaf. A
 * missing leaf or tree still gives 0 with a null node, so callers must test the node themselves.
 */
#include "script/thread_find.h"

#include <cstring>

int FindThreadPath(const char* path, ThreadPath* out)
{
    ObjectNode* root = g_treeRoots[TREE_THREADS];
    const char* base = g_treeBasePaths[TREE_THREADS] ? g_treeBasePaths[TREE_THREADS] : "";
    out->kind = ResolveNodePath(out->resolved, sizeof out->resolved, path, base, 0);
    out->node = nullptr;
    if (out->kind < 0) return -1;
    if (out->kind == 1 || !root) return 0;
    ObjectNode* parent = FindParentNodeByPath(out->resolved, root);
    if (!parent) return -1;
    size_t length = 0;
    const char* name = LastPathComponent(out->resolved, &length);
    const uint32_t hash = NodeNameHash(name, length, 0);
    for (ObjectNode* child = parent->firstChild; child; child = child->nextSibling) {
        // Hash and length only rule children out cheaply; different names can share both, so the
        // bytes decide.
        if (child->isFolder || child->nameHash != hash || size_t(child->nameLength) != length) continue;
        if (std::memcmp(child->name, name, length) == 0) {
            out->node = child;
            break;
        }
    }
    return 0;
}
