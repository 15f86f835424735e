// Engine settings (ovcfg.dat), the project configuration (ovbin\ovcfg.obn), the command line and the
// start-up probe of the working folder.
#pragma once
#include <cstdint>

// From ovcfg.dat.
extern uint8_t g_movieUseDirectShow;
extern uint8_t g_settingWord1;
extern uint8_t g_useSseKernels;
extern uint8_t g_useSse2Kernels;
extern uint8_t g_useDirectDrawModeChange;
extern uint8_t g_changeDisplayResolution;
extern int32_t g_aspectMode;
extern uint8_t g_useGpu;
extern int32_t g_gpuQualityLevel;
extern uint8_t g_bilinearScaling;
extern uint8_t g_titleDoubleClickToScript;
extern uint8_t g_settingFlag10;
// The fixed GPU settings that apply whenever ovcfg.dat exists.
extern uint8_t g_skipHardwareVertexProcessing;
extern uint8_t g_use16BitTextures;
extern int32_t g_textureFormat;
extern uint8_t g_textureFilterAlt;
extern int32_t g_maxTextureSizeSetting[2];
extern int32_t g_gpuMagFilter;
extern int32_t g_gpuMinFilter;
extern int32_t g_gpuMipFilter;
extern uint8_t g_mipmapTileTextures;

// From ovbin\ovcfg.obn.
extern uint8_t g_imageExtensionOrder[8];
extern uint8_t g_soundExtensionOrder[4];
extern uint8_t g_debugFeatures;
extern uint8_t g_soundEnabled;
extern int32_t g_screenTextureSize[2];

// The command line as scripts see it (Shift-JIS): entry 0 the program, then up to eight arguments.
constexpr int COMMAND_LINE_SLOTS = 9;
extern int32_t g_commandLineArgCount;
extern char* g_commandLineArgs[COMMAND_LINE_SLOTS];

// The working folder could not be written at start-up.
extern uint8_t g_workFolderReadOnly;
