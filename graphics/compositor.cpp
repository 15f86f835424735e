#include "graphics/compositor.h"

// Nothing is composed yet.
int ComposeWindowLayers(WindowRecord* /*record*/) { return 0; }
int ResetLayerDirtyRects(ObjectNode* /*node*/) { return 0; }
