/*
 * Turns a rectangle in game coordinates into an area on the display, and prepares the rectangle
 * and file name given to a play command. CurrentMediaDisplay takes a snapshot from the registered
 * source, and the placement functions work on that copy alone. A play goes through PlayPlacement,
 * and a resize of a graph movie through ResizePlacement. Products and sums are made in 64 bits or
 * double and then held to i32. Divisors are at least 1, so a display of all zeros gives an area of
 * size 0.
 */
#include "sound/media_placement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/ascii_case.h"
#include "common/sjis_lead.h"
#include "core/errors.h"
#include "core/int_math.h"
#include "core/object_tree.h"
#include "core/window_record.h"
#include "script/arg_access.h"

namespace {

MediaDisplaySource g_mediaDisplaySource = nullptr;

int32_t ClampI32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// a x b / c in 64 bits, c at least 1, held to i32.
int32_t ScaleSide(int32_t a, int32_t b, int32_t c) { return ClampI32(int64_t(a) * b / std::max(c, 1)); }

int32_t FloatToI32(double v)
{
    int64_t n = FloatToInt(v);
    return n == INT64_MIN ? INT32_MIN : ClampI32(n);
}

}  // namespace

void SetMediaDisplaySource(MediaDisplaySource source) { g_mediaDisplaySource = source; }

MediaDisplay CurrentMediaDisplay()
{
    MediaDisplay d;
    if (g_mediaDisplaySource) g_mediaDisplaySource(&d);
    // Window 0 overrides the game size from the source; without its record the source's values
    // stay.
    if (const WindowRecord* main = g_windowRecords[0]) {
        d.gameWidth = main->width;
        d.gameHeight = main->height;
    }
    return d;
}

MediaRect PlayPlacement(const MediaRect& rect, const MediaDisplay& d, bool cover)
{
    int32_t offsetX = d.letterboxX, offsetY = d.letterboxY, pictureW = d.scaledWidth, pictureH = d.scaledHeight;
    if (cover) {
        const int32_t gw = std::max(d.gameWidth, 1), gh = std::max(d.gameHeight, 1);
        // For a game of 800x600 on a 1000x1000 display, 1000 > 750, so the picture is 1000x750
        // with offsets 0 and 125.
        if (double(d.displayHeight) > double(d.displayWidth) * gh / gw) {
            pictureW = d.displayWidth;
            pictureH = ScaleSide(d.displayWidth, gh, gw);
        } else {
            pictureH = d.displayHeight;
            pictureW = ScaleSide(d.displayHeight, gw, gh);
        }
        offsetX = ClampI32((int64_t(d.displayWidth) - pictureW) / 2);
        offsetY = ClampI32((int64_t(d.displayHeight) - pictureH) / 2);
    }
    return {ClampI32(int64_t(offsetX) + rect.x), ClampI32(int64_t(offsetY) + rect.y),
            ScaleSide(rect.w, pictureW, d.gameWidth), ScaleSide(rect.h, pictureH, d.gameHeight)};
}

MediaRect ResizePlacement(const MediaRect& rect, const MediaDisplay& d, double sx, double sy)
{
    // With a display 1920 wide and a scaled width of 1600, ox is 160, so x = 100 at sx = 2 lands
    // on 360.
    const int32_t ox = ClampI32((int64_t(d.displayWidth) - d.scaledWidth) / 2);
    const int32_t oy = ClampI32((int64_t(d.displayHeight) - d.scaledHeight) / 2);
    return {FloatToI32(rect.x * sx + ox), FloatToI32(rect.y * sy + oy),
            FloatToI32(double(rect.w) * d.scaledWidth / std::max(d.gameWidth, 1)),
            FloatToI32(double(rect.h) * d.scaledHeight / std::max(d.gameHeight, 1))};
}

void ApplyRectArgs(MediaRect& rect, int firstId)
{
    int32_t* parts[4] = {&rect.x, &rect.y, &rect.w, &rect.h};
    for (int i = 0; i < 4; i++)
        if (ArgGiven(firstId + i)) *parts[i] = int32_t(ApplyArgOperator(ArgOp(firstId + i), *parts[i], ArgInt(firstId + i)));
}

void ResetRectParts(MediaRect& rect, int firstId, const MediaDisplay& d)
{
    if (!ArgGiven(firstId)) rect.x = 0;
    if (!ArgGiven(firstId + 1)) rect.y = 0;
    if (!ArgGiven(firstId + 2)) rect.w = d.gameWidth;
    if (!ArgGiven(firstId + 3)) rect.h = d.gameHeight;
}

int NormaliseMediaName(const char* name, char* out)
{
    const size_t length = std::strlen(name);
    if (length >= MEDIA_FILE_BYTES) {
        ReportErrorF(ERROR_PATH_TOO_LONG, 1, name);
        return -1;
    }
    for (size_t i = 0; i < length; i++) {
        const char c = name[i];
        // The second byte of a pair can equal an ASCII capital, and lower-casing it would change
        // the character, so pairs are copied whole.
        if (IsSjisLead(uint8_t(c)) && i + 1 < length) {
            out[i] = c;
            out[i + 1] = name[i + 1];
            i++;
            continue;
        }
        out[i] = c == '/' ? '\\' : ToLowerAscii(c);
    }
    out[length] = '\0';
    return 0;
}
