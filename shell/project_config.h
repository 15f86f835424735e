// The project configuration ovbin\ovcfg.obn.
#pragma once

// Reads ovbin\ovcfg.obn into the project settings of core/config.h: 0, or -1 when it cannot be used.
int LoadProjectConfig();
