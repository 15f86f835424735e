// The installer's drawing records: the back buffer of the window, the 16-bit pictures and the default text
// settings. The installer object embeds them; the installer draws no pages, so the calls the object makes
// at construction, window creation, reset and destruction do nothing.
#pragma once
#include <cstdint>

struct Picture {
    int32_t loaded = 0;  // 1 while pixels are held
    char name[256] = {};
    int32_t width = 0, height = 0;
    uint16_t* pixels = nullptr;  // x1r5g5b5, rows top-down

    void InitPicture();
    void DestroyPicture();
    int CreateBlankPicture(int w, int h);
    int ReleasePicture();
};

struct Surface {
    int window = 0;  // the platform window it belongs to
    int32_t width = 0, height = 0;
    int32_t bytesPerPixel = 0;
    uint8_t* bits = nullptr;

    int CreateSurface(int ownerWindow, int w, int h);
    void DestroySurface();
};

// The default text style; no drawing reads it.
struct TextStyleRecord {
    int32_t size = 0;
    int32_t flags[8] = {};

    void InitTextDefaults();
};

// Value added to the stored width and height of compressed and plain installer pictures; the picture files
// are made with it.
constexpr int PICTURE_SIZE_OFFSET = 0;
// Turns the loader's compressed-picture switch on (or off), with the extensions of the compressed and the
// plain picture files and the size offset.
void SetCompressedPictureSwitch(int on, const char* compressedExt, const char* plainExt, int sizeOffset);
