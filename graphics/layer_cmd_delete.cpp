// The layer-delete command: an image layer goes alone, a group with all its descendants.
#include "graphics/layer.h"
#include "graphics/layer_commands.h"
#include "script/args.h"

int CmdLayerDelete()
{
    if (FetchCommandArgs(SLOT_LAYER_DELETE) != 0) return -1;
    char path[PATH_SCRATCH_BYTES];
    ObjectNode* node = nullptr;
    const int32_t kind = ResolveLayerPath(LayerArgText(0), path, &node);
    if (kind < 0) return -1;
    // A layer that is not there is not an error here, whatever the missing-object setting.
    if (!node || !node->payload) return 0;
    MarkLayerDirty(node);
    if (kind == 1) DeleteLayerTree(node);
    else FreeLayerNode(node);
    return 0;
}
