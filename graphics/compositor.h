// Composition of the windows' layer trees.
#pragma once

struct WindowRecord;
struct ObjectNode;

// Composes the changed parts of the window's layer tree. 0, nonzero on failure.
int ComposeWindowLayers(WindowRecord* record);
// Clears the changed areas of the layer tree from node on (and its siblings and children). 0.
int ResetLayerDirtyRects(ObjectNode* node);
