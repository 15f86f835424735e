#include "tests/fuzz/fuzz_support.h"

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

void RemoveGame()
{
    delete g_game;
    g_game = nullptr;
}

}  // namespace

GameFolder& FuzzGame()
{
    if (!g_game) {
        setenv("ORVANE_PLATFORM", "headless", 1);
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
    g_errorShown = 0;
    HeadlessClearDialogs();
}

void FuzzWrite(std::string_view relative, const uint8_t* data, size_t size)
{
    FuzzGame().Write(relative, std::vector<uint8_t>(data, data + size));
}

void FuzzRemove(std::string_view relative) { std::remove(FuzzGame().NativePath(relative).c_str()); }
