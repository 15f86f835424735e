// The project configuration ovbin\ovcfg.obn (a file too short for what it claims is refused
// before its fields are used): the main window's game size and visibility, the extension orders, the engine-thread,
// debug, sound, resizable and frame switches, the title, and the screen-texture size derived from the size.
#include <cstring>

#include "core/config.h"
#include "shell/project_config.h"
#include "core/errors.h"
#include "core/reader.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "resource/loader.h"

uint8_t g_useEngineThread = 0;
uint8_t g_resizableMainWindow = 0;
uint8_t g_framedMainWindow = 0;
char g_windowTitle[129] = "";

namespace {

constexpr size_t TITLE_OFFSET = 66;       // the title bytes follow the fixed part
constexpr uint16_t TITLE_MAX_BYTES = 128;
constexpr int32_t MIN_GAME_WIDTH = 128, MIN_GAME_HEIGHT = 16, MAX_GAME_SIDE = 8192;

constexpr int32_t ERROR_TITLE_TOO_LONG = 901000;
constexpr int32_t ERROR_BAD_PROJECT_CONFIG = 901020;

struct ProjectFields {
    uint32_t width = 0, height = 0, showFlag = 0;
    uint32_t engineThread = 0, debug = 0, sound = 0, resizable = 0, framed = 0;
    uint16_t titleLength = 0;
};

// Reads the fixed part (66 bytes, checked by the caller); the extension orders go straight into their
// globals at once.
bool ReadFixedPart(ByteReader& r, ProjectFields& f)
{
    uint32_t notRead;
    SeekTo(r, 16);
    ReadU32(r, &f.width);
    ReadU32(r, &f.height);
    ReadU32(r, &f.showFlag);
    ReadBytes(r, g_imageExtensionOrder, sizeof g_imageExtensionOrder);
    ReadBytes(r, g_soundExtensionOrder, sizeof g_soundExtensionOrder);
    ReadU32(r, &f.engineThread);
    ReadU32(r, &f.debug);
    ReadU32(r, &f.sound);
    ReadU32(r, &f.resizable);
    ReadU32(r, &f.framed);
    ReadU32(r, &notRead);
    ReadU16(r, &f.titleLength);
    return !r.failed;
}

// The smallest of 256, 512, 1024, 2048 and 4096 that holds `side`; 4096 for anything larger.
int32_t ScreenTextureSide(int32_t side)
{
    int32_t texture = 256;
    while (texture < 4096 && texture < side) texture *= 2;
    return texture;
}

int Refuse(int32_t code)
{
    ReportError(code, 1);
    return 1;
}

}  // namespace

int LoadProjectConfig()
{
    // AllocWindowRecords runs before this in start-up; without the main record there is nowhere to put the
    // game size. That is a fault of the calling order, not of the game's data, so nothing is reported
    // against the file: start-up is abandoned like any other failed step.
    WindowRecord* mainRecord = g_windowRecords[0];
    if (!mainRecord) return -1;

    FileRecord file;
    if (LoadWholeFile(&file, "ovbin\\ovcfg.obn", 1, 1) != 0) return -1;
    const size_t size = file.data.size();

    // A file too short for its fixed part is refused before any field is used.
    if (size < TITLE_OFFSET) return Refuse(ERROR_BAD_PROJECT_CONFIG);
    ByteReader reader = MakeReader(file.data.data(), size);
    ProjectFields f;
    if (!ReadFixedPart(reader, f)) return Refuse(ERROR_BAD_PROJECT_CONFIG);

    int32_t width, height;
    if (f.width == 0 && f.height == 0) {
        width = g_monitorSize[0];
        height = g_monitorSize[1];
    } else {
        if (f.width < uint32_t(MIN_GAME_WIDTH) || f.width > uint32_t(MAX_GAME_SIDE) ||
            f.height < uint32_t(MIN_GAME_HEIGHT) || f.height > uint32_t(MAX_GAME_SIDE))
            return Refuse(ERROR_BAD_PROJECT_CONFIG);
        width = int32_t(f.width);
        height = int32_t(f.height);
    }
    mainRecord->width = width;
    mainRecord->height = height;
    mainRecord->visible = uint8_t(f.showFlag);

    if (f.titleLength > TITLE_MAX_BYTES) return Refuse(ERROR_TITLE_TOO_LONG);
    // The title must lie inside the file.
    if (size - TITLE_OFFSET < f.titleLength) return Refuse(ERROR_BAD_PROJECT_CONFIG);
    ReadBytes(reader, g_windowTitle, f.titleLength);
    g_windowTitle[f.titleLength] = '\0';
    if (f.titleLength == 0) std::strcpy(g_windowTitle, " ");

    if (f.engineThread > 1) return Refuse(ERROR_BAD_PROJECT_CONFIG);
    g_useEngineThread = uint8_t(f.engineThread);
    g_debugFeatures = uint8_t(f.debug);
    g_soundEnabled = uint8_t(f.sound);
    g_resizableMainWindow = uint8_t(f.resizable);
    g_framedMainWindow = uint8_t(f.framed);

    if (g_screenTextureSize[0] == 0) g_screenTextureSize[0] = ScreenTextureSide(width);
    if (g_screenTextureSize[1] == 0) g_screenTextureSize[1] = ScreenTextureSide(height);
    return 0;
}
