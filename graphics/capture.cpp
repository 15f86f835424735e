// Screen capture into a layer. The capture draws the layer's tiles with the GPU device into a read-back
// surface; no backend here has a device or that surface, so the layer keeps its pixels.
#include "graphics/layer_commands.h"

int CaptureScreenToLayer(ObjectNode* node)
{
    (void)node;
    return 0;
}
