// The script scheduler: one pass over the script-thread tree.
#pragma once
#include <cstdint>

struct ObjectNode;

// Runs every runnable script thread once. Nonzero asks the engine to stop.
uint8_t RunScriptThreads(ObjectNode* root);
