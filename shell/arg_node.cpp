/*
 * Resolves the argument text against the tree's base path, checks the parents, then looks up the
 * node itself; `tree` must be a valid index of both g_treeBasePaths and g_treeRoots.
 */
#include "shell/arg_node.h"

#include "core/object_tree.h"
#include "script/arg_access.h"

int FindArgNodeAnyKind(int param, int tree, ObjectNode** node)
{
    *node = nullptr;
    char path[PATH_SCRATCH_BYTES];
    if (ResolveNodePath(path, sizeof path, ArgText(param), g_treeBasePaths[tree], 0) < 0) return -1;
    ObjectNode* root = g_treeRoots[tree];
    if (!root || !FindParentNodeByPath(path, root)) return -1;
    *node = FindNodeByPath(root, path, 2);
    return 0;
}
