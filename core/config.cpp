// The configuration globals with their defaults: the values the engine runs with when
// ovcfg.dat is missing and before ovbin\ovcfg.obn and the command line are read.
#include "core/config.h"

// ovcfg.dat (shell/engine_settings.cpp).
uint8_t g_movieUseDirectShow = 1;
uint8_t g_settingWord1 = 1;
uint8_t g_useSseKernels = 1;
uint8_t g_useSse2Kernels = 1;
uint8_t g_useDirectDrawModeChange = 0;
uint8_t g_changeDisplayResolution = 1;
int32_t g_aspectMode = 1;
uint8_t g_useGpu = 0;
int32_t g_gpuQualityLevel = 0;
uint8_t g_bilinearScaling = 1;
uint8_t g_titleDoubleClickToScript = 0;
uint8_t g_settingFlag10 = 0;
// Without the file these have no set values (GPU drawing is off then and nothing reads them);
// they start at 0 and LoadEngineConfigDat sets their fixed values whenever the file exists.
uint8_t g_skipHardwareVertexProcessing = 0;
uint8_t g_use16BitTextures = 0;
int32_t g_textureFormat = 0;
uint8_t g_textureFilterAlt = 0;
int32_t g_maxTextureSizeSetting[2] = {0, 0};
int32_t g_gpuMagFilter = 0;
int32_t g_gpuMinFilter = 0;
int32_t g_gpuMipFilter = 0;
uint8_t g_mipmapTileTextures = 0;

// ovbin\ovcfg.obn (shell/project_config.cpp).
uint8_t g_imageExtensionOrder[8] = {};
uint8_t g_soundExtensionOrder[4] = {};
uint8_t g_debugFeatures = 0;
uint8_t g_soundEnabled = 0;
int32_t g_screenTextureSize[2] = {0, 0};

// The command line (shell/command_line.cpp).
int32_t g_commandLineArgCount = 0;
char* g_commandLineArgs[COMMAND_LINE_SLOTS] = {};

// The start-up probe (shell/work_folder_probe.cpp).
uint8_t g_workFolderReadOnly = 0;
