// Argument access by id for the layer commands, and the resolution of a layer path to its node.
#include "graphics/layer_commands.h"
#include "script/args.h"

bool LayerArgGiven(int id) { return g_commandArgs.argPosition[id] != 0; }

int64_t LayerArgInt(int id) { return g_commandArgs.intValue[g_commandArgs.argPosition[id]]; }

int32_t LayerArgOp(int id) { return g_commandArgs.assignOp[g_commandArgs.argPosition[id]]; }

const char* LayerArgText(int id)
{
    const char* text = g_commandArgs.text[g_commandArgs.argPosition[id]];
    return text ? text : "";
}

int32_t ResolveLayerPath(const char* path, char* out, ObjectNode** node)
{
    *node = nullptr;
    const int32_t kind = ResolveNodePath(out, PATH_SCRATCH_BYTES, path, g_treeBasePaths[TREE_LAYERS], 0);
    if (kind < 0) return -1;
    *node = FindNodeByPath(g_treeRoots[TREE_LAYERS], out, kind);
    return kind;
}
