// The installer's drawing records: the back buffer of the window (`Surface`), the 16-bit pictures
// (`Picture`) and the default text settings. Picture pixels are x1r5g5b5 words: red in bits 10-14, green
// in 5-9, blue in 0-4. The surface holds the same words on a 16-bit desktop and blue, green, red bytes
// otherwise. Colours given to the drawing calls have red in the low byte, then green, then blue.
#pragma once
#include <cstdint>
#include <vector>

// The five-bit channel widened to eight bits (entries 29 and 30 are 238 and 246).
extern const uint8_t g_widen5To8[32];
// T[a][b] = a x b / 31, truncated; built by the first InitPicture.
extern uint8_t g_shadeTable[32][32];
extern bool g_shadeTableBuilt;

// A colour value narrowed to a picture word: each channel's five high bits.
constexpr uint16_t NarrowColour(uint32_t colour)
{
    return uint16_t(((colour & 0xFF) >> 3) << 10 | ((colour >> 8 & 0xFF) >> 3) << 5 | (colour >> 16 & 0xFF) >> 3);
}
// Blue, green and red bytes narrowed to a picture word.
constexpr uint16_t NarrowBgr(const uint8_t* bgr) { return uint16_t((bgr[2] >> 3) << 10 | (bgr[1] >> 3) << 5 | bgr[0] >> 3); }

// What drawing reads of the surface's font: sizes in pixels, weight 400, character set 128 (Shift-JIS).
struct SurfaceFont {
    int32_t height = 20;
    int32_t width = 10;
    int32_t weight = 400;
    int32_t italic = 0;
    int32_t charSet = 128;
    char faceName[32] = {};  // "ＭＳ ゴシック" once set to its defaults
};

struct Surface;

struct Picture {
    int32_t loaded = 0;  // 1 while pixels are held
    char name[256] = {};  // the name it was loaded under, without extension; empty for a blank picture
    int32_t width = 0, height = 0;
    std::vector<uint16_t> pixels;  // width x height, rows top-down

    void InitPicture();
    void DestroyPicture();
    // 0 when the picture is loaded (or the size is outside 1 to 8192); else a zero-filled picture, 1.
    int CreateBlankPicture(int w, int h);
    int ReleasePicture();
    // Loads name + ".cwl", ".cwd" or ".bmp" as the compressed-picture switch says; 1, or 0 with the
    // picture as it was.
    int LoadPictureDefault(const char* name);
    int LoadPicture(const char* name);
    int LoadPictureBmp(const char* name);
    // Clips a copy from this picture into an image of dw x dh; 0 when nothing is left.
    int ClipBlitRectangle(int& dx, int& dy, int& w, int& h, int& sx, int& sy, int dw, int dh) const;
    int BlitPictureToSurface(Surface& surface, int dx, int dy, int w, int h, int sx, int sy) const;
    int BlitPictureToPicture(Picture& target, int dx, int dy, int w, int h, int sx, int sy) const;
    int GrabSurfaceToPicture(const Surface& surface, int sx, int sy, int w, int h, int px, int py);
    // Multiplies each channel of the rectangle by the colour's five-bit channel / 31; clipped to the picture.
    int ShadeRectangle(int x, int y, int w, int h, uint32_t colour);
};

struct Surface {
    int window = 0;  // the platform window it belongs to
    SurfaceFont font;
    int32_t width = 0, height = 0;
    int32_t bytesPerPixel = 0;  // 2 or 3
    std::vector<uint8_t> bits;  // rows top-down, width x bytesPerPixel bytes a row
    uint32_t textColour = 0xFFFFFF;

    // 1, or 0 for a size outside 1 to 8192 (the surface then holds nothing).
    int CreateSurface(int ownerWindow, int w, int h);
    void DestroySurface();
    // Follows the desktop's colour depth; 1 when the surface was converted.
    int AdaptSurfaceDepth();
    // Drops the window's waiting key and mouse events.
    void FlushSurfaceInput();
    void PresentSurface();
    void PresentSurfaceRect(int x, int y, int w, int h);
    // The paint handler: AdaptSurfaceDepth, then PresentSurface.
    void PaintSurface();
    // Fills the rectangle, clipped to the surface.
    void FillSurfaceRect(int x, int y, int w, int h, uint32_t colour);
    // A one-pixel outline of (left, top)-(right, bottom) grown by margin, covering columns left - margin to
    // right + margin and rows top - margin to bottom + margin; clipped to the surface.
    void DrawRectOutline(int left, int top, int right, int bottom, uint32_t colour, int margin);
    void DrawFrame(int x, int y, int w, int h, uint32_t colour, int margin);
    void DrawCursorFrame(int x, int y, int w, int h, uint32_t colour);
    void SetSurfaceTextColor(uint32_t colour);
    void SetSurfaceFontSize(int w, int h);
    void SetSurfaceItalic(int flag);
    // Draws one run of Shift-JIS text with its top-left corner at (x, y), a second time one pixel right
    // when bold is 1; clipped to the surface.
    void DrawTextRun(int x, int y, const char* text, int length, int bold);

    // One pixel as a picture word (0 outside the surface).
    uint16_t PixelWord(int x, int y) const;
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
