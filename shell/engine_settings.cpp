// The engine settings file ovcfg.dat beside the executable: 32 little-endian words written by
// the separate engine-settings tool. Only the exact values listed act; any other value leaves the
// global at its default.
#include <string>

#include "core/config.h"
#include "shell/engine_settings.h"
#include "core/reader.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "platform/files.h"

namespace {

constexpr int SETTING_WORDS = 32;
constexpr size_t SETTING_BYTES = SETTING_WORDS * 4;

// Reads up to 128 bytes of the file into `buffer` (already zeroed). False when the file cannot be opened
// or read (a folder of that name opens but fails the read, so it counts as unreadable).
bool ReadSettingBytes(uint8_t* buffer)
{
    std::string path = std::string(g_baseFolder) + "ovcfg.dat";
    FileHandle f = FilesOpenRead(path);
    size_t got = 0;
    return f && FilesRead(f, buffer, SETTING_BYTES, &got) == 0;
}

void ApplyDrawingMethod(uint32_t value)
{
    static const struct { uint8_t useGpu; int32_t quality; uint8_t bilinear; } METHODS[4] = {
        {1, 3, 1},  // Direct3D, pixel-shader 3.0 screen effect
        {1, 2, 1},  // Direct3D, pixel-shader 2.0 screen effect
        {0, 1, 1},  // processor, bilinear scaling
        {0, 0, 0},  // processor, nearest-neighbour scaling
    };
    if (value > 3) return;
    g_useGpu = METHODS[value].useGpu;
    g_gpuQualityLevel = METHODS[value].quality;
    g_bilinearScaling = METHODS[value].bilinear;
}

void ApplySettingWords(const uint32_t* word)
{
    if (word[0] <= 1) g_movieUseDirectShow = uint8_t(word[0]);
    if (word[1] <= 1) g_settingWord1 = uint8_t(word[1]);
    if (word[2] <= 1) g_useSseKernels = uint8_t(word[2]);
    if (word[3] <= 1) g_useSse2Kernels = uint8_t(word[3]);
    if (word[4] == 0) g_maxWorkerThreads = 1;
    if (word[5] <= 1) g_useDirectDrawModeChange = uint8_t(word[5]);
    if (word[6] <= 1) g_changeDisplayResolution = uint8_t(1 - word[6]);
    static const int32_t ASPECT_MODES[4] = {1, 2, 3, 0};
    if (word[7] <= 3) g_aspectMode = ASPECT_MODES[word[7]];
    ApplyDrawingMethod(word[8]);
    if (word[9] <= 1) g_titleDoubleClickToScript = uint8_t(word[9]);
    if (word[10] <= 1) g_settingFlag10 = uint8_t(word[10]);
}

// The GPU settings that the file's presence fixes, whatever it says.
void ApplyFixedGpuSettings()
{
    g_skipHardwareVertexProcessing = 0;
    g_use16BitTextures = 0;
    g_textureFormat = 21;  // D3DFMT_A8R8G8B8
    g_textureFilterAlt = 0;
    g_maxTextureSizeSetting[0] = 0;
    g_maxTextureSizeSetting[1] = 0;
    g_gpuMagFilter = 1;  // linear
    g_gpuMinFilter = 1;
    g_gpuMipFilter = 0;
    g_mipmapTileTextures = 0;
}

}  // namespace

int LoadEngineConfigDat()
{
    // A shorter file leaves its missing words 0, so an empty file selects the values that 0 means.
    uint8_t buffer[SETTING_BYTES] = {};
    if (!ReadSettingBytes(buffer)) return 0;
    uint32_t word[SETTING_WORDS] = {};
    ByteReader reader = MakeReader(buffer, sizeof buffer);
    for (int n = 0; n < SETTING_WORDS; n++) ReadU32(reader, &word[n]);
    ApplySettingWords(word);
    ApplyFixedGpuSettings();
    return 0;
}
