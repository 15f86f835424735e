#include "tests/fuzz/fuzz_support.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstdio>

#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "graphics/span_kernels.h"
#include "platform/headless/control.h"
#include "platform/platform.h"
#include "resource/pack_index.h"
#include "shell/subsystem_calls.h"

namespace {

GameFolder* g_game = nullptr;

// The platform stops (fontconfig's configuration, the fonts and the windows go) and the folder goes.
void RemoveGame()
{
    PlatformShutdown();
    delete g_game;
    g_game = nullptr;
}

}  // namespace

GameFolder& FuzzGame()
{
    if (!g_game) {
        setenv("ORVANE_PLATFORM", "headless", 1);
        // The game folder lives in memory where it can: every input is written there, and on a disk
        // file system each rewrite of a file waits for the one before it to reach the disk.
        struct stat shm;
        if (stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode)) setenv("TMPDIR", "/dev/shm", 1);
        PlatformInitWith(PLATFORM_HEADLESS);
        g_game = new GameFolder(true);
        std::atexit(RemoveGame);
        g_baseFolderNative = g_game->native;
        RegisterSubsystemCalls();
        InitPathSpecialChars();
        InitUnscrambleTables();
        SelectSpanKernels();
    }
    return *g_game;
}

void FuzzResetReports()
{
    g_errorMessageText[0] = '\0';
    g_quitRequested = 0;
    // Marked as shown already, so reports are formatted but open no dialog: laying one out and drawing
    // its text costs more than most inputs, and the dialog reads none of the input's bytes.
    g_errorShown = 1;
    HeadlessClearDialogs();
}

void FuzzWrite(std::string_view relative, const uint8_t* data, size_t size)
{
    FuzzGame().Write(relative, std::vector<uint8_t>(data, data + size));
}

void FuzzRemove(std::string_view relative) { std::remove(FuzzGame().NativePath(relative).c_str()); }
