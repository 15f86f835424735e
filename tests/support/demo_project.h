// The demo's compiled project: its SYSTEM_START counts frames into variable 1000 for ever, one frame
// wait a pass, until the window is closed.
#pragma once
#include <string>

#include "tests/support/project_writer.h"

CompiledProject FrameCounterProject();
