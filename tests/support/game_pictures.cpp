#include "tests/support/game_pictures.h"

#include <cstring>

#include <unistd.h>

#include "core/config.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "graphics/image_decode.h"
#include "tests/support/headless.h"

int LoadGamePicture(GameFolder& folder, const char* file, LayerRecord* layer)
{
    HeadlessPlatform platform;
    // The loader opens relative names in the current folder, as the program does in its own.
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(folder.native.c_str()) != 0) return -1;
    g_baseFolderNative = folder.native;
    InitPathSpecialChars();
    const uint8_t order[8] = {2, 1, 3, 4};
    std::memcpy(g_imageExtensionOrder, order, sizeof order);
    const int result = LoadImageIntoLayer(layer, file);
    if (chdir(previous) != 0) return -1;
    return result;
}
