// The GPU sprite paste of a pixel layer into a tile layer: this build has no tile upload, so the paste
// changes nothing.
#include "graphics/layer_ops.h"

int PasteSpriteGpu(ObjectNode* pixelNode, ObjectNode* tileNode)
{
    (void)pixelNode;
    (void)tileNode;
    return 0;
}
