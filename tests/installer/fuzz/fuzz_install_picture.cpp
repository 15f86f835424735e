// Fuzzes the installer's picture loader: the input is written as a ".cwl", ".cwd" or ".bmp" file (the first
// byte chooses) and loaded into a picture that holds an older one; a refused file must leave it whole.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "installer/surface.h"
#include "platform/platform.h"

static std::string g_base;

static void RemoveFiles()
{
    for (const char* ext : {".cwl", ".cwd", ".bmp"}) std::remove((g_base + ext).c_str());
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlatformInitWith(PLATFORM_HEADLESS);
    g_base = "/tmp/orvane-fuzz-picture-" + std::to_string(getpid());
    std::atexit(RemoveFiles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    RemoveFiles();
    static const char* exts[3] = {".cwl", ".cwd", ".bmp"};
    std::FILE* f = std::fopen((g_base + exts[data[0] % 3]).c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    SetCompressedPictureSwitch(data[0] % 3 != 2 || (data[0] & 4), ".cwl", ".cwd", PICTURE_SIZE_OFFSET);
    Picture picture;
    picture.InitPicture();
    picture.CreateBlankPicture(3, 2);
    std::vector<uint16_t> old = picture.pixels;
    if (picture.LoadPicture(g_base.c_str()) == 1) {
        if (picture.pixels.size() != size_t(picture.width) * size_t(picture.height)) std::abort();
    } else if (picture.pixels != old || picture.width != 3 || picture.height != 2) {
        std::abort();
    }
    return 0;
}
