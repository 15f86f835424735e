// Pixels of the surface and the pictures against per-pixel references written here from the formulas.
#include <gtest/gtest.h>

#include <vector>

#include "installer/surface.h"
#include "tests/installer/installer_test_support.h"
#include "tests/installer/start_frame_check.h"
#include "tests/support/installer_picture_writer.h"

namespace {

const auto& WIDEN = START_WIDEN;

// Makes a picture filled with a pattern chosen by the seed. Different seeds for source and target
// let a test see which of the two a pixel came from. The blank picture is made first because it
// sets the size that the pixels are then read with.
Picture PictureOf(int w, int h, int seed)
{
    Picture p;
    p.InitPicture();
    p.CreateBlankPicture(w, h);
    p.pixels = PatternPixels(w, h, seed);
    return p;
}

// A surface at the desktop depth of bits per pixel, on a window of its size.
struct SurfaceAt : RecordingPlatform {
    Surface s;
    int window = 0;
    SurfaceAt(int bits, int w, int h)
    {
        // The depth has to be set before the surface is made, because the surface takes its bytes
        // per pixel from the desktop. The platform is a base class, so it is running before this
        // body and before the members.
        HeadlessSetDesktop(1920, 1080, bits);
        WindowDesc desc{"s", 0, 0, w, h, WINDOW_VISIBLE};
        window = WindowCreate(desc);
        s.CreateSurface(window, w, h);
    }
};

// The surface pixel as blue, green, red bytes.
std::vector<int> Bgr(const Surface& s, int x, int y)
{
    // Rows follow each other without padding. At width 10 and three bytes per pixel, pixel (3, 2)
    // starts at byte (2 * 10 + 3) * 3 = 69.
    const uint8_t* p = s.bits.data() + (size_t(y) * size_t(s.width) + size_t(x)) * size_t(s.bytesPerPixel);
    if (s.bytesPerPixel == 3) return {p[0], p[1], p[2]};
    // Two-byte pixels are stored low byte first with five bits per channel and are returned
    // without widening, so pure red, 0x7C00, gives 0, 0, 31.
    int w = p[0] | p[1] << 8;
    return {w & 31, w >> 5 & 31, w >> 10 & 31};
}
// Both helpers list the channels in the order of Bgr. Widened is what a three-byte surface must
// hold for a picture's pixel, Channels what a two-byte one must hold.
std::vector<int> Widened(uint16_t w) { return {WIDEN[w & 31], WIDEN[w >> 5 & 31], WIDEN[w >> 10 & 31]}; }
std::vector<int> Channels(uint16_t w) { return {w & 31, w >> 5 & 31, w >> 10 & 31}; }

TEST(SurfacePixels, ClipBlitRectangleTable)
{
    Picture source = PictureOf(20, 10, 1);  // the source; the destination is 30 x 15
    struct Case {
        // The order is destination x and y, width and height, source x and y. For -2, 0, 5, 5, 3,
        // 0 the two columns left of the destination are cut: x becomes 0, the width 3 and the
        // source x 5. A negative source x moves the destination instead: 4 with source -2 becomes
        // 6 with source 0.
        int in[6];
        int result;
        int out[6];
    };
    const Case cases[] = {
        {{2, 3, 5, 4, 1, 1}, 1, {2, 3, 5, 4, 1, 1}},
        {{-6, 0, 5, 5, 0, 0}, 0, {}},
        {{0, -6, 5, 5, 0, 0}, 0, {}},
        {{0, 0, 5, 5, -6, 0}, 0, {}},
        {{0, 0, 5, 5, 0, -6}, 0, {}},
        {{30, 0, 5, 5, 0, 0}, 0, {}},
        {{0, 15, 5, 5, 0, 0}, 0, {}},
        {{0, 0, 5, 5, 20, 0}, 0, {}},
        {{0, 0, 5, 5, 0, 10}, 0, {}},
        {{-2, 0, 5, 5, 3, 0}, 1, {0, 0, 3, 5, 5, 0}},
        {{0, -3, 5, 5, 0, 2}, 1, {0, 0, 5, 2, 0, 5}},
        {{4, 0, 5, 5, -2, 0}, 1, {6, 0, 3, 5, 0, 0}},
        {{0, 4, 5, 5, 0, -1}, 1, {0, 5, 5, 4, 0, 0}},
        {{27, 0, 5, 5, 0, 0}, 1, {27, 0, 3, 5, 0, 0}},
        {{0, 0, 5, 5, 17, 0}, 1, {0, 0, 3, 5, 17, 0}},
        {{0, 13, 5, 5, 0, 0}, 1, {0, 13, 5, 2, 0, 0}},
        {{0, 0, 5, 5, 0, 8}, 1, {0, 0, 5, 2, 0, 8}},
        {{-15, 0, 20, 5, 10, 0}, 0, {}},  // step 2 pushes the source past its image: a negative width
        {{0, 0, 0, 5, 0, 0}, 0, {}},
        {{0, 0, 2000000000, 5, 0, 0}, 1, {0, 0, 20, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        int v[6] = {c.in[0], c.in[1], c.in[2], c.in[3], c.in[4], c.in[5]};
        // The trace is written before the call because ClipBlitRectangle changes v in place, and a
        // failure should show the input.
        SCOPED_TRACE(testing::Message() << v[0] << "," << v[1] << "," << v[2] << "," << v[3] << "," << v[4] << "," << v[5]);
        ASSERT_EQ(source.ClipBlitRectangle(v[0], v[1], v[2], v[3], v[4], v[5], 30, 15), c.result);
        // The six values are compared only for an accepted rectangle; after a refusal the test
        // expects nothing of them.
        if (c.result == 1) {
            for (int i = 0; i < 6; i++) EXPECT_EQ(v[i], c.out[i]) << i;
        }
    }
}

TEST(SurfacePixels, BlitsBetweenPicturesAndSurfaces)
{
    struct Rect { int dx, dy, w, h, sx, sy; };
    const Rect rects[] = {{0, 0, 8, 6, 0, 0}, {1, 1, 5, 3, 2, 1}, {2, 0, 4, 4, 4, 2}, {3, 2, 7, 5, 1, 0}, {-1, -2, 6, 6, 1, 1}};
    for (int bits : {16, 32}) {
        SurfaceAt f(bits, 10, 8);
        Picture source = PictureOf(9, 7, 5);
        for (const Rect& r : rects) {
            SCOPED_TRACE(testing::Message() << bits << " " << r.dx << "," << r.dy << " " << r.w << "x" << r.h);
            Picture target = PictureOf(10, 8, 7);
            // Copied before the blit, so that pixels outside the rectangle can be checked to have
            // kept their old value.
            std::vector<uint16_t> expected = target.pixels;
            f.s.FillSurfaceRect(0, 0, 10, 8, 0);
            source.BlitPictureToPicture(target, r.dx, r.dy, r.w, r.h, r.sx, r.sy);
            source.BlitPictureToSurface(f.s, r.dx, r.dy, r.w, r.h, r.sx, r.sy);
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 10; x++) {
                    // Goes backwards from a destination pixel to its source. For the rectangle 2,
                    // 0, 4, 4, 4, 2 the pixel (3, 1) must come from (5, 3). Clipping then needs no
                    // code of its own here: a pixel counts as inside if both ends lie within their
                    // images.
                    int sx = x - r.dx + r.sx, sy = y - r.dy + r.sy;
                    bool inside = x >= std::max(r.dx, 0) && y >= std::max(r.dy, 0) && x < r.dx + r.w && y < r.dy + r.h &&
                                  sx >= 0 && sy >= 0 && sx < 9 && sy < 7;
                    // The source is indexed only when inside is true; otherwise sx or sy may be
                    // negative or past the image.
                    uint16_t want = inside ? source.pixels[size_t(sy * 9 + sx)] : expected[size_t(y * 10 + x)];
                    EXPECT_EQ(target.pixels[size_t(y * 10 + x)], want) << x << "," << y;
                    std::vector<int> surfaceWant = inside ? (bits == 16 ? Channels(want) : Widened(want))
                                                          : std::vector<int>{0, 0, 0};
                    EXPECT_EQ(Bgr(f.s, x, y), surfaceWant) << x << "," << y;
                }
        }
        // The surface back into a picture: narrowed from 24 bits, copied from 16.
        Picture grabbed = PictureOf(10, 8, 0);
        // The last rectangle left the surface partly black, so the whole source is drawn again at
        // the origin before grabbing.
        source.BlitPictureToSurface(f.s, 0, 0, 9, 7, 0, 0);
        // Takes 5 x 4 pixels from (1, 1) of the surface and puts them at (2, 3) of the picture,
        // hence the offsets in the loop.
        ASSERT_EQ(grabbed.GrabSurfaceToPicture(f.s, 1, 1, 5, 4, 2, 3), 1);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 5; x++) {
                uint16_t w = source.pixels[size_t((y + 1) * 9 + x + 1)];
                EXPECT_EQ(grabbed.pixels[size_t((y + 3) * 10 + x + 2)], w & 0x7FFF);
            }
    }
}

TEST(SurfacePixels, ShadeEveryChannelAndFactor)
{
    for (int f = 0; f < 32; f++) {
        Picture p;
        p.InitPicture();
        p.CreateBlankPicture(32, 32);
        // Red runs with x, green with y and blue against x, so one 32 x 32 picture holds all 32
        // values of each channel.
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) p.pixels[size_t(y * 32 + x)] = uint16_t(x << 10 | y << 5 | (31 - x));
        // The factor sits in the upper five bits of each colour byte. The lower three are set to
        // show that they are ignored: factor 16 gives bytes of 0x87, and a channel of 10 must
        // become 10 * 16 / 31 = 5.
        uint32_t colour = uint32_t(f << 3 | f << 11 | f << 19) | 0x070707;
        ASSERT_EQ(p.ShadeRectangle(-3, -3, 100, 100, colour), 1);
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
                ASSERT_EQ(p.pixels[size_t(y * 32 + x)], uint16_t((x * f / 31) << 10 | (y * f / 31) << 5 | ((31 - x) * f / 31)))
                    << f << " " << x << "," << y;
    }
    Picture empty;
    empty.InitPicture();
    // An initialised picture without pixels has nothing to shade, and the call says so with 0.
    EXPECT_EQ(empty.ShadeRectangle(0, 0, 1, 1, 0), 0);
}

TEST(SurfacePixels, FillRedAtBothDepthsAndWidening)
{
    SurfaceAt s16(16, 4, 4);
    EXPECT_EQ(s16.s.bytesPerPixel, 2);
    // Colours have red in the low byte, so 0x0000FF is red and becomes 0x7C00 at five bits per
    // channel. The rectangle is cut to columns 0 to 3 of rows 1 and 2, which leaves row 0 black.
    s16.s.FillSurfaceRect(-2, 1, 10, 2, 0x0000FF);
    EXPECT_EQ(s16.s.PixelWord(0, 1), 0x7C00);
    EXPECT_EQ(s16.s.PixelWord(3, 2), 0x7C00);
    EXPECT_EQ(s16.s.PixelWord(0, 0), 0);
    SurfaceAt s24(24, 4, 4);
    EXPECT_EQ(s24.s.bytesPerPixel, 3);
    s24.s.FillSurfaceRect(0, 0, 4, 4, 0x0000FF);
    EXPECT_EQ(Bgr(s24.s, 2, 2), (std::vector<int>{0, 0, 255}));
    Picture p;
    p.InitPicture();
    p.CreateBlankPicture(2, 1);
    p.pixels = {uint16_t(29 << 10 | 30 << 5 | 29), uint16_t(30 << 10)};
    p.BlitPictureToSurface(s24.s, 0, 0, 2, 1, 0, 0);
    // 29 and 30 must give 238 and 246. Rounding v * 255 / 31 would give 239 and 247, so widening
    // has to follow the table.
    EXPECT_EQ(Bgr(s24.s, 0, 0), (std::vector<int>{238, 246, 238}));
    EXPECT_EQ(Bgr(s24.s, 1, 0), (std::vector<int>{0, 0, 246}));
}

TEST(SurfacePixels, OutlinesCoverTheGrownRectangle)
{
    SurfaceAt f(32, 20, 20);
    struct Case { int l, t, r, b, m; };
    const Case cases[] = {{5, 5, 10, 12, 0}, {5, 5, 10, 12, 2}, {1, 1, 18, 18, 1}, {-3, 5, 10, 25, 0}, {0, 0, 19, 19, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b << " m" << c.m);
        f.s.FillSurfaceRect(0, 0, 20, 20, 0);
        f.s.DrawRectOutline(c.l, c.t, c.r, c.b, 0x00FF00, c.m);
        // The margin moves each side outwards, and the right and bottom edges belong to the
        // outline: 5, 5, 10, 12 with margin 2 is drawn along 3, 3, 12, 14. In the last case all
        // four sides fall outside the surface, so nothing may be drawn.
        int l = c.l - c.m, t = c.t - c.m, r = c.r + c.m, b = c.b + c.m;
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 20; x++) {
                bool on = ((x == l || x == r) && y >= t && y <= b) || ((y == t || y == b) && x >= l && x <= r);
                EXPECT_EQ(Bgr(f.s, x, y), on ? (std::vector<int>{0, 255, 0}) : (std::vector<int>{0, 0, 0}))
                    << x << "," << y;
            }
    }
}

TEST(SurfacePixels, FollowsTheDesktopDepthAndDropsInput)
{
    SurfaceAt f(24, 4, 2);
    f.s.FillSurfaceRect(0, 0, 2, 2, 0x0A80F0);  // red F0, green 80, blue 0A
    f.s.FillSurfaceRect(2, 0, 2, 2, 0xFFFFFF);
    // The desktop still has the depth the surface was made for, so there is nothing to convert and
    // the result is 0.
    EXPECT_EQ(f.s.AdaptSurfaceDepth(), 0);
    HeadlessSetDesktop(1920, 1080, 16);
    std::vector<PlatformEvent> events;
    EventsPump(events);  // the window's own events from its creation
    events.clear();
    PlatformEvent key;
    key.type = EVENT_KEY_DOWN;
    key.window = f.window;
    key.key = 0x0D;
    PlatformEvent close;
    close.type = EVENT_CLOSE;
    close.window = f.window;
    HeadlessPushEvent(key);
    HeadlessPushEvent(close);
    ASSERT_EQ(f.s.AdaptSurfaceDepth(), 1);
    EXPECT_EQ(f.s.bytesPerPixel, 2);
    // The channels F0, 80 and 0A lose their low three bits and become 30, 16 and 1, which makes
    // the word 0x7A01.
    EXPECT_EQ(f.s.PixelWord(0, 0), uint16_t(0xF0 >> 3 << 10 | 0x80 >> 3 << 5 | 0x0A >> 3));
    EventsPump(events);
    // Converting throws away the waiting key press, but a close request must survive it.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EVENT_CLOSE);
    HeadlessSetDesktop(1920, 1080, 32);
    ASSERT_EQ(f.s.AdaptSurfaceDepth(), 1);
    // The bits lost at the lower depth do not come back: red returns as 246, not 240, since it is
    // widened from 30.
    EXPECT_EQ(Bgr(f.s, 1, 1), (std::vector<int>{WIDEN[0x0A >> 3], WIDEN[0x80 >> 3], WIDEN[0xF0 >> 3]}));
    EXPECT_EQ(Bgr(f.s, 3, 0), (std::vector<int>{255, 255, 255}));
}

TEST(SurfacePixels, PresentConvertsTheClippedRectangle)
{
    SurfaceAt f(16, 6, 4);
    Picture p = PictureOf(6, 4, 11);
    p.BlitPictureToSurface(f.s, 0, 0, 6, 4, 0, 0);
    // Starting at -2 with width 5, only columns 0 to 2 remain, and rows 1 to 3 of the ten asked
    // for. The rest of the frame was not presented, so it is expected to be black although the
    // surface holds the picture there.
    f.s.PresentSurfaceRect(-2, 1, 5, 10);
    HeadlessFrame frame = HeadlessLastFrame(f.window);
    ASSERT_EQ(frame.width, 6);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) {
            // Frame pixels take four bytes with blue first; the fourth is not compared.
            const uint8_t* px = frame.pixels.data() + size_t(y * 6 + x) * 4;
            std::vector<int> want = (x < 3 && y >= 1) ? Widened(p.pixels[size_t(y * 6 + x)]) : std::vector<int>{0, 0, 0};
            EXPECT_EQ((std::vector<int>{px[0], px[1], px[2]}), want) << x << "," << y;
        }
}

}  // namespace
