// The engine settings file ovcfg.dat beside the executable.
#pragma once

// Reads ovcfg.dat into the engine settings of core/config.h. 0.
int LoadEngineConfigDat();
