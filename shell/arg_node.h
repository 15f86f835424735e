// The tree node a command's path argument names.
#pragma once

struct ObjectNode;

// Resolves the argument's path against the tree's current folder and walks it from the tree's root:
// folders on the way must exist (100230, fatal), the last component may be of either kind. 0 with *node
// (NULL when there is none), or -1 after the report.
int FindArgNodeAnyKind(int param, int tree, ObjectNode** node);
