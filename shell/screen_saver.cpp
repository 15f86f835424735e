// Screen-saver builds: the switches a screen-saver host passes, and the preview of the picture that the
// appended block carries.
//
// On Linux no host hands the program a window to draw into, so the preview is a small window of its own,
// the size of the picture, that shows the picture until it is closed. The parent window number of "/p" is
// read and kept but nothing is drawn into that window.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/ascii_case.h"
#include "core/errors.h"
#include "core/reader.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/present.h"
#include "platform/window.h"

int g_screenSaverPreviewWindow = 0;
uintptr_t g_screenSaverParentWindow = 0;
std::vector<uint8_t> g_screenSaverPixels;

namespace {

BitmapInfoHeader g_screenSaverBitmapHeader = {};
// Row pointers into the picture's pixel rows (nothing reads them).
std::vector<uint8_t*> g_screenSaverRowTable;

constexpr char PREVIEW_CLASS[] = "ORVANEScreenSaver";
constexpr uint32_t BMP_PIXELS_OFFSET = 54;
// The size of the picture area of the system's preview monitor: the preview's size without a picture.
constexpr int PREVIEW_DEFAULT_WIDTH = 152, PREVIEW_DEFAULT_HEIGHT = 112;

void ShowScreenSaverInfo() { ShowMessageBoxF("情報", "スクリーンセーバー\n\nVersion 1.00"); }

bool IsSwitch(const char* arg, char lower)
{
    return arg && (arg[0] == '/' || arg[0] == '-') && ToLowerAscii(arg[1]) == lower;
}

// As the preview window is made: reads the picture and keeps its header and pixel rows. Nothing is kept when
// the file is not a BMP of 24-bit pixels whose rows from offset 54 lie inside it.
void LoadPreviewPicture()
{
    FreeScreenSaverPicture();
    uint32_t size = 0;
    std::vector<uint8_t> file = ReadEmbeddedBitmap(&size);
    BitmapInfoHeader h{};
    ByteReader r = MakeReader(file.data(), file.size(), 14);
    if (ReadU32(r, &h.size) || ReadI32(r, &h.width) || ReadI32(r, &h.height) || ReadU16(r, &h.planes) ||
        ReadU16(r, &h.bitCount) || ReadU32(r, &h.compression) || ReadU32(r, &h.sizeImage) ||
        ReadI32(r, &h.xPelsPerMeter) || ReadI32(r, &h.yPelsPerMeter) || ReadU32(r, &h.clrUsed) ||
        ReadU32(r, &h.clrImportant))
        return;
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN || h.bitCount != 24 || h.compression != 0) return;
    uint64_t rowBytes = (uint64_t(h.width) * 3 + 3) / 4 * 4;
    uint64_t rows = uint64_t(h.height < 0 ? -int64_t(h.height) : int64_t(h.height));
    if (size < BMP_PIXELS_OFFSET || rowBytes * rows > uint64_t(size) - BMP_PIXELS_OFFSET) return;
    g_screenSaverBitmapHeader = h;
    g_screenSaverPixels.assign(file.begin() + BMP_PIXELS_OFFSET, file.begin() + long(BMP_PIXELS_OFFSET + rowBytes * rows));
    for (uint64_t y = 0; y < rows; y++) g_screenSaverRowTable.push_back(g_screenSaverPixels.data() + y * rowBytes);
}

int PictureRows() { return g_screenSaverBitmapHeader.height < 0 ? -g_screenSaverBitmapHeader.height : g_screenSaverBitmapHeader.height; }

// A redraw of the preview: the whole picture unscaled at the top-left corner. Rows of a positive height
// run bottom-up.
void PaintPreview(int window)
{
    if (g_screenSaverPixels.empty()) return;
    int width = g_screenSaverBitmapHeader.width, rows = PictureRows();
    size_t rowBytes = (size_t(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> pixels(size_t(width) * 4 * size_t(rows));
    for (int y = 0; y < rows; y++) {
        int fileRow = g_screenSaverBitmapHeader.height > 0 ? rows - 1 - y : y;
        const uint8_t* in = g_screenSaverPixels.data() + size_t(fileRow) * rowBytes;
        uint8_t* out = pixels.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; x++) {
            out[x * 4 + 0] = in[x * 3 + 0];
            out[x * 4 + 1] = in[x * 3 + 1];
            out[x * 4 + 2] = in[x * 3 + 2];
            out[x * 4 + 3] = 0;
        }
    }
    BlitSource src{pixels.data(), width, rows, width * 4};
    WindowBlit(window, src, 0, 0, width, rows, 0, 0, width, rows, PRESENT_NEAREST);
    WindowPresent(window);
}

// The preview's event loop: paints on expose, destroys the window and ends on its close request, and ends
// when the process is asked to end.
void RunPreviewLoop(int window)
{
    std::vector<PlatformEvent> events;
    for (;;) {
        events.clear();
        EventsPump(events);
        for (const PlatformEvent& e : events) {
            if (e.type == EVENT_QUIT) return;
            if (e.window != window) continue;
            if (e.type == EVENT_EXPOSED) PaintPreview(window);
            if (e.type == EVENT_CLOSE) {
                WindowDestroy(window);
                g_screenSaverPreviewWindow = 0;
                return;
            }
        }
        ClockSleep(10);
    }
}

}  // namespace

int HandleScreenSaverArgs(int argc, char** argv)
{
    const char* first = argc >= 2 ? argv[1] : nullptr;
    if (argc == 1) {
        ShowScreenSaverInfo();
        return 1;
    }
    if (argc == 2 && std::strlen(first) >= 2 && IsSwitch(first, 'c')) {
        ShowScreenSaverInfo();
        return 1;
    }
    if (argc == 3 && IsSwitch(first, 'p')) {
        g_screenSaverParentWindow = uintptr_t(std::strtoull(argv[2], nullptr, 10));
        if (CreateScreenSaverPreviewWindow() == 0) RunPreviewLoop(g_screenSaverPreviewWindow);
        return 1;
    }
    if (argc == 3 && IsSwitch(first, 'a')) return 1;
    return 0;
}

int CreateScreenSaverPreviewWindow()
{
    if (WindowRegisterClass(PREVIEW_CLASS) != 0) return 1;
    LoadPreviewPicture();
    bool picture = !g_screenSaverPixels.empty();
    WindowDesc desc{};
    desc.title = PREVIEW_CLASS;
    desc.x = 0;
    desc.y = 0;
    desc.width = picture ? g_screenSaverBitmapHeader.width : PREVIEW_DEFAULT_WIDTH;
    desc.height = picture ? PictureRows() : PREVIEW_DEFAULT_HEIGHT;
    desc.flags = WINDOW_FRAMED | WINDOW_VISIBLE;
    desc.className = PREVIEW_CLASS;
    g_screenSaverPreviewWindow = WindowCreate(desc);
    if (g_screenSaverPreviewWindow == 0) return 1;
    PaintPreview(g_screenSaverPreviewWindow);
    return 0;
}

void FreeScreenSaverPicture()
{
    g_screenSaverPixels.clear();
    g_screenSaverPixels.shrink_to_fit();
    g_screenSaverRowTable.clear();
    g_screenSaverRowTable.shrink_to_fit();
    g_screenSaverBitmapHeader = {};
}
