// The GPU device until GPU drawing is built: it cannot be had, so start-up takes the processor fall-back.
#include "core/startup_steps.h"

int InitDirect3D() { return 1; }
void ReleaseDirect3D() {}
