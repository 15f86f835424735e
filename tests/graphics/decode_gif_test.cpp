// The GIF reader: frames and their table, interlacing, palettes, transparency, the LZW decoder against
// hand-packed code streams, extension blocks and damaged files.
#include <vector>

#include "graphics/gif_lzw.h"
#include "tests/graphics/decode_test_support.h"

namespace {

// Pixels left transparent read back as this grey with alpha 0, so an undrawn spot is compared with
// N and not with 0.
constexpr uint32_t N = 0x00808080;

// Entry i is 0x102030 + i * 0x010305, cut to 24 bits because the sum passes 0xFFFFFF near the end
// of a 256-entry table. Entry 0 is 0x102030 and entry 1 is 0x112335. The step is odd, so the
// entries all differ, and none is black: a wrong index or a fallback to black shows up as a wrong
// colour.
std::vector<uint32_t> Palette(int count)
{
    std::vector<uint32_t> p;
    for (int i = 0; i < count; i++) p.push_back(uint32_t(i * 0x010305 + 0x102030) & 0xFFFFFF);
    return p;
}

// Repeatable index data below modulo, which may be at most 256 to fit a byte; another seed gives a
// frame that can be told from its neighbour. The first values with a large modulo are 0, 8, 15,
// 21, 29. The square is taken in 64 bits because a 300 x 200 frame reaches i = 59999, whose square
// no longer fits an int.
std::vector<uint8_t> Pattern(int width, int height, int modulo, int seed = 0)
{
    std::vector<uint8_t> v;
    for (int i = 0; i < width * height; i++) v.push_back(uint8_t((i * 7 + i / 5 + seed + (int64_t(i) * i) % 3) % modulo));
    return v;
}

// Indices must stay below 1 << minCodeSize, since the clear and end codes follow directly after
// the literals. The default of 8 admits every byte value.
GifImageSpec ImageOf(uint16_t width, uint16_t height, std::vector<uint8_t> indices, int minCodeSize = 8)
{
    GifImageSpec image;
    image.width = width;
    image.height = height;
    image.indices = std::move(indices);
    image.minCodeSize = minCodeSize;
    return image;
}

// The images may use any index byte with the default of 256 entries. Tests that pass fewer rely on
// what the reader does with a small table.
GifFile FileOf(uint16_t width, uint16_t height, std::vector<GifImageSpec> images, int paletteEntries = 256)
{
    GifFile file;
    file.width = width;
    file.height = height;
    file.globalPalette = Palette(paletteEntries);
    file.images = std::move(images);
    return file;
}

// Palette entries are 0xRRGGBB with an empty top byte; a drawn pixel carries the same colour with
// alpha 255.
uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

// A frame of these sides whose data are the terminator alone.
GifImageSpec BareFrame(uint16_t width, uint16_t height)
{
    // The index list stays empty, so a 65535 x 65535 frame can be described without building more
    // than four billion indices.
    GifImageSpec image = ImageOf(width, height, {});
    image.rawData = Bytes{0};
    return image;
}

// The frame's indices as the reader stored them.
std::vector<uint8_t> FrameIndices(const GifFrame* frame)
{
    // Rows are packed without padding, so width times height bytes are the whole frame, and a
    // frame cut to zero columns or rows gives an empty vector. The result is a copy: a later Load
    // into the same layer reuses the frame slots, and a kept pointer would then show the new data.
    return std::vector<uint8_t>(frame->indices, frame->indices + size_t(frame->width) * size_t(frame->height));
}

}  // namespace

TEST_F(DecodeTest, GifSingleImage)
{
    GifFile file = FileOf(4, 3, {ImageOf(4, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})});
    ASSERT_EQ(Load("a.gif", BuildGif(file)), 0);
    EXPECT_EQ(layer.width, 4);
    EXPECT_EQ(layer.height, 3);
    EXPECT_EQ(layer.hasAlpha, 0);
    // The first four indices are layer row 0, so rows run from the top down.
    for (int i = 0; i < 12; i++) EXPECT_EQ(Pixel(i % 4, i / 4), Opaque(file.globalPalette[i])) << i;
    ASSERT_NE(layer.gifFrames, nullptr);
    const GifFrame* frame = layer.gifFrames[0];
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 4);
    // Without a loop extension in the file the count is 1.
    EXPECT_EQ(frame->loopCount, 1);
    // The frame keeps its palette as three bytes per entry, red first. Entry 5 is 0x152F49, so
    // byte 15 must be 0x15.
    EXPECT_EQ(frame->palette[3 * 5], uint8_t(file.globalPalette[5] >> 16));
    // An empty slot follows the last frame of a first load.
    EXPECT_EQ(layer.gifFrames[1], nullptr);
}

TEST_F(DecodeTest, GifFramePlacementAndCover)
{
    // A 10 x 10 image at (5, 20) on a 100 x 100 screen: its rows are layer rows 20-29, the rest is
    // transparent (then neutral).
    GifImageSpec image = ImageOf(10, 10, Pattern(10, 10, 200));
    image.left = 5;
    image.top = 20;
    ASSERT_EQ(Load("offset.gif", BuildGif(FileOf(100, 100, {image}))), 0);
    // Most of the layer is transparent here, yet the flag stays 0: it does not follow from
    // uncovered screen.
    EXPECT_EQ(layer.hasAlpha, 0);
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++) {
            bool inside = x >= 5 && x < 15 && y >= 20 && y < 30;
            // Screen position less the frame's corner gives the index position: layer pixel (7,
            // 22) is column 2 of row 2, index 22.
            uint32_t want = inside ? Opaque(Palette(256)[image.indices[(y - 20) * 10 + (x - 5)]]) : N;
            ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
        }

    // Partly off the screen: only what lies on it is drawn.
    GifImageSpec past = ImageOf(10, 10, Pattern(10, 10, 200, 3));
    past.left = 95;
    past.top = 97;
    ASSERT_EQ(Load("past.gif", BuildGif(FileOf(100, 100, {past}))), 0);
    // The part on the screen is 5 x 3, so the corner pixel (99, 99) is column 4 of row 2 in the
    // frame, index 24. Pixel (94, 99) is one column left of the frame.
    EXPECT_EQ(Pixel(99, 99), Opaque(Palette(256)[past.indices[2 * 10 + 4]]));
    EXPECT_EQ(Pixel(94, 99), N);
}

// A frame is cut to the screen: it keeps the indices that lie on it, and the data behind it are read
// as they stand, so that the next frame is whole.
TEST_F(DecodeTest, GifFramesAreCutToTheScreen)
{
    // A kept side is what remains between the frame's corner and the 20-pixel screen edge, at most
    // the side itself and at least 0. For left 15 and width 10 that is 20 - 15 = 5. The sides are
    // cut independently, so a frame right of the screen keeps 0 columns but still 4 rows.
    struct Case {
        const char* what;
        uint16_t left, top, width, height;
        bool interlaced;
        int32_t keptWidth, keptHeight;
    } cases[] = {
        {"on the screen", 2, 3, 10, 10, false, 10, 10},
        {"past the right and the bottom", 15, 17, 10, 10, false, 5, 3},
        {"past the right and the bottom, interlaced", 15, 17, 10, 10, true, 5, 3},
        {"taller than the screen, interlaced", 0, 0, 6, 45, true, 6, 20},
        {"wider than the screen", 0, 0, 300, 2, false, 20, 2},
        {"right of the screen", 20, 0, 4, 4, false, 0, 4},
        {"below the screen", 0, 25, 4, 4, true, 4, 0},
        {"no data, as high as the reader takes", 0, 0, 3, 8192, false, 3, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GifImageSpec image = ImageOf(c.width, c.height, Pattern(c.width, c.height, 200));
        // The tallest frame carries no codes, so its 20 kept rows are expected to be index 0
        // throughout.
        if (c.height == 8192) image = BareFrame(c.width, c.height);
        image.left = c.left;
        image.top = c.top;
        image.interlaced = c.interlaced;
        // This frame sits directly behind the cut one in the file. If the reader stopped early in
        // the cut frame's data, these indices would come out wrong or the load would fail.
        GifImageSpec next = ImageOf(4, 4, Pattern(4, 4, 256, 7));
        ClearReports();
        ASSERT_EQ(Load("cut.gif", BuildGif(FileOf(20, 20, {image, next}))), 0);
        const GifFrame* frame = layer.gifFrames[0];
        // The sides are asserted, not just expected, because the loops and FrameIndices below take
        // their lengths from them.
        ASSERT_EQ(frame->width, c.keptWidth);
        ASSERT_EQ(frame->height, c.keptHeight);
        // Cutting changes the sides only; the corner stays as the file gives it, even at left 20
        // or top 25.
        EXPECT_EQ(frame->left, c.left);
        EXPECT_EQ(frame->top, c.top);
        std::vector<uint8_t> kept;
        for (int32_t y = 0; y < c.keptHeight; y++)
            for (int32_t x = 0; x < c.keptWidth; x++)
                kept.push_back(image.indices.empty() ? 0 : image.indices[size_t(y) * c.width + size_t(x)]);
        EXPECT_EQ(FrameIndices(frame), kept);
        EXPECT_EQ(FrameIndices(layer.gifFrames[1]), next.indices);
        for (int32_t y = 0; y < 20; y++)
            for (int32_t x = 0; x < 20; x++) {
                bool inside = x >= c.left && x < c.left + c.keptWidth && y >= c.top && y < c.top + c.keptHeight;
                // Missing data are index 0, not transparency, so the frame without codes paints
                // its 3 x 20 area in opaque 0x102030. Where nothing of the first frame is kept the
                // whole layer must be N, which also shows that the second frame at (0, 0) is not
                // drawn.
                uint32_t want = inside ? Opaque(Palette(256)[kept[size_t(y - c.top) * c.keptWidth + size_t(x - c.left)]]) : N;
                ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
            }
    }
}

TEST_F(DecodeTest, GifTransparencyAndPalettes)
{
    GifImageSpec image = ImageOf(3, 2, {0, 2, 1, 2, 2, 9});
    image.control = true;
    image.transparent = true;
    image.transparentIndex = 2;
    image.delay = 7;
    image.disposal = 2;
    // The global table has 16 entries, so index 9 exists there as 0x193B5D. Expecting black for it
    // proves that a frame with a local table does not fall back to the global one.
    image.localPalette = {0x112233, 0x445566, 0x778899};  // 4 entries written, the fourth black
    GifFile file = FileOf(3, 2, {image}, 16);
    ASSERT_EQ(Load("t.gif", BuildGif(file)), 0);
    EXPECT_EQ(layer.hasAlpha, 1);
    // Index 9 lies past the local table's four entries: black.
    std::vector<uint32_t> want = {Opaque(0x112233), N, Opaque(0x445566), N, N, Opaque(0)};
    for (int i = 0; i < 6; i++) EXPECT_EQ(Pixel(i % 3, i / 3), want[i]) << i;
    const GifFrame* frame = layer.gifFrames[0];
    EXPECT_EQ(frame->transparentFlag, 1);
    EXPECT_EQ(frame->transparentIndex, 2);
    EXPECT_EQ(frame->delay, 7);
    EXPECT_EQ(frame->disposal, 2);

    // A second image with its own local table keeps it in its frame; the global one serves a third.
    GifImageSpec second = ImageOf(1, 1, {1});
    second.localPalette = {0xABCDEF, 0x123456};
    GifImageSpec third = ImageOf(1, 1, {1});
    GifFile three = FileOf(3, 2, {image, second, third}, 16);
    ASSERT_EQ(Load("three.gif", BuildGif(three)), 0);
    // Byte 3 is the red of entry 1. It is 0x44 in the first local table, 0x12 in the second and
    // 0x11 in the global one, so these two checks tell all three tables apart.
    EXPECT_EQ(layer.gifFrames[1]->palette[3], 0x12);
    EXPECT_EQ(layer.gifFrames[2]->palette[3], uint8_t(three.globalPalette[1] >> 16));
    // The graphic control values run on into the later images.
    EXPECT_EQ(layer.gifFrames[2]->transparentFlag, 1);
    EXPECT_EQ(layer.gifFrames[2]->delay, 7);
}

TEST_F(DecodeTest, GifInterlacedEqualsPlain)
{
    // The heights leave different interlace passes empty. Height 1 has a row in the first pass
    // only, height 2 in the first and last, and height 5 is the smallest here with a row in each
    // of the four. Height 19 gives every pass several rows.
    for (uint16_t height : {1, 2, 5, 8, 19}) {
        SCOPED_TRACE(height);
        GifImageSpec image = ImageOf(7, height, Pattern(7, height, 256));
        ASSERT_EQ(Load("plain.gif", BuildGif(FileOf(7, height, {image}))), 0);
        // This copy must be taken before the second Load, which writes into the same frame slot.
        std::vector<uint8_t> plain = FrameIndices(layer.gifFrames[0]);
        EXPECT_EQ(plain, image.indices);
        image.interlaced = true;
        ASSERT_EQ(Load("interlaced.gif", BuildGif(FileOf(7, height, {image}))), 0);
        EXPECT_EQ(FrameIndices(layer.gifFrames[0]), plain);
    }
}

TEST_F(DecodeTest, GifCodeSizesAndFullTables)
{
    // modulo never exceeds 1 << minCodeSize, or an index would collide with the clear code. Code
    // size 11 is the largest that loads: its clear code is 2048, so codes are 12 bits wide from
    // the start, the widest GIF allows. Its indices still stop at 255 because they are stored as
    // bytes.
    struct Case {
        const char* what;
        int minCodeSize;
        int modulo;
        uint16_t width, height;
        bool clearWhenFull;
    } cases[] = {
        {"code size 2", 2, 4, 31, 17, true},   {"code size 3", 3, 8, 31, 17, true},
        {"code size 4", 4, 16, 31, 17, true},  {"code size 5", 5, 32, 40, 30, true},
        {"code size 6", 6, 64, 40, 30, true},  {"code size 7", 7, 128, 40, 30, true},
        {"code size 8", 8, 256, 64, 64, true}, {"code size 11", 11, 256, 64, 64, true},
        {"a full table, then a clear", 2, 4, 300, 200, true},
        {"a full table kept at 12 bits", 2, 4, 300, 200, false},
        {"a full table of code size 8 kept", 8, 256, 200, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GifImageSpec image = ImageOf(c.width, c.height, Pattern(c.width, c.height, c.modulo), c.minCodeSize);
        image.clearWhenFull = c.clearWhenFull;
        ClearReports();
        ASSERT_EQ(Load("sizes.gif", BuildGif(FileOf(c.width, c.height, {image}))), 0);
        EXPECT_EQ(FrameIndices(layer.gifFrames[0]), image.indices);
    }
}

TEST_F(DecodeTest, GifLzwAgainstHandPackedCodes)
{
    // All cases use code size 2: literals 0 to 3, clear 4, end 5, first free entry 6, codes 3 bits
    // wide at first. Each code after the first literal adds one entry, and once entry 7 exists the
    // next code takes 4 bits. In the mid-line clear case the table must start afresh, or literal 3
    // would add entry 7 and the 0 after it would be read with 4 bits. Without a leading clear, 2,
    // 2 and 6 give four pixels, and the fourth has no place in the 3-pixel frame.
    struct Case {
        const char* what;
        uint16_t width, height;
        std::vector<std::pair<int, int>> codes;  // code and its width, as an encoder writes them
        std::vector<uint8_t> want;
    } cases[] = {
        // clear, literals 0 1 2: entries 6 and 7 take the width to 4 bits for the codes after them.
        {"width grows after the limit", 6, 1, {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {6, 4}, {5, 4}}, {0, 1, 2, 3, 0, 1}},
        // 6 is the next free code when it arrives: the previous string and its own first character.
        {"KwKwK", 5, 1, {{4, 3}, {1, 3}, {6, 3}, {6, 3}, {5, 4}}, {1, 1, 1, 1, 1}},
        // A string longer than the line carries into the next line; what the codes never reach is 0.
        {"carried into the next line", 3, 2, {{4, 3}, {1, 3}, {6, 3}, {6, 3}, {5, 4}}, {1, 1, 1, 1, 1, 0}},
        {"an early end code", 4, 1, {{4, 3}, {3, 3}, {5, 3}}, {3, 0, 0, 0}},
        {"a code past the table ends the line", 4, 2, {{4, 3}, {2, 3}, {7, 3}, {1, 3}}, {2, 0, 0, 0, 1, 0, 0, 0}},
        {"a clear code mid-line", 4, 1, {{4, 3}, {1, 3}, {2, 3}, {4, 3}, {3, 3}, {0, 3}, {5, 3}}, {1, 2, 3, 0}},
        {"no clear code first", 3, 1, {{2, 3}, {2, 3}, {6, 3}}, {2, 2, 2}},
        // The third code's last bit lies past the data: decoding stops before it, the rest reads 0.
        {"the data end inside a code", 4, 1, {{4, 3}, {1, 3}, {3, 2}}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GifImageSpec image = ImageOf(c.width, c.height, {}, 2);
        // Small sub-blocks make codes cross their boundaries. In the mid-line clear case the sixth
        // code takes bits 15 to 17, so its first bit ends one sub-block and the other two come
        // after the next length byte.
        image.rawData = WrapSubBlocks(PackLzwCodes(c.codes), 2);  // sub-blocks of 2 bytes
        ASSERT_EQ(Load("hand.gif", BuildGif(FileOf(c.width, c.height, {image}, 4))), 0);
        EXPECT_EQ(FrameIndices(layer.gifFrames[0]), c.want);
    }
}

TEST_F(DecodeTest, GifExtensionBlocksAreSkipped)
{
    Bytes blocks = {0x21, 0xFE, 3, 'a', 'b', 'c', 5, '1', '2', '3', '4', '5', 0};  // comment, two sub-blocks
    Bytes plainText = {0x21, 0x01, 12, 0, 0, 0, 0, 8, 0, 8, 0, 1, 1, 0, 0, 2, 'h', 'i', 1, '!', 0};
    // The data sub-block holds 1 and then the loop count, low byte first: 5, 0 is 5.
    Bytes loop = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 5, 0, 0};
    Bytes xmp = {0x21, 0xFF, 11, 'X', 'M', 'P', ' ', 'D', 'a', 't', 'a', 'X', 'M', 'P', 4, 'x', 'm', 'p', '!',
                 2, 'o', 'k', 0};
    Bytes emptyApp = {0x21, 0xFF, 11, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '.', '0', 0};
    // The loop block is followed by two more application blocks, so the count of 5 must survive
    // them. A length misjudged in any block would make the reader take the wrong byte for the
    // start of the image.
    for (const Bytes* b : {&plainText, &loop, &xmp, &emptyApp}) blocks.insert(blocks.end(), b->begin(), b->end());
    GifFile file = FileOf(2, 2, {ImageOf(2, 2, {1, 2, 3, 4})});
    file.beforeImages = blocks;
    ASSERT_EQ(Load("ext.gif", BuildGif(file)), 0);
    EXPECT_EQ(layer.gifFrames[0]->loopCount, 5);
    EXPECT_EQ(FrameIndices(layer.gifFrames[0]), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(DecodeTest, GifRefusals)
{
    GifFile good = FileOf(2, 2, {ImageOf(2, 2, {1, 2, 3, 4})});
    Bytes goodBytes = BuildGif(good);
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t firstReport;  // reported before 100215 (0: none)
    };
    // Each case changes its own copy of the good file, so a refusal comes from that one change
    // alone.
    auto with = [&](auto change) {
        GifFile f = good;
        change(f);
        return BuildGif(f);
    };
    // The 13 bytes of the header-only case are the 6-byte signature and the 7-byte screen
    // descriptor, with the promised palette missing. The four bytes cut off inside the image data
    // include the trailer and the zero that ends the sub-blocks.
    Case cases[] = {
        {"unknown extension label 0x02", with([](GifFile& f) { f.beforeImages = {0x21, 0x02, 0}; }), 0},
        {"no trailer", with([](GifFile& f) { f.trailer = false; }), 0},
        {"no image before the trailer", with([](GifFile& f) { f.images.clear(); }), 0},
        {"code size 12", with([](GifFile& f) { f.images[0].minCodeSize = 12; }), 0},
        {"an unknown block byte", with([](GifFile& f) { f.beforeImages = {0x99}; }), 0},
        {"cut inside the image data", Bytes(goodBytes.begin(), goodBytes.end() - 4), 0},
        {"header only", Bytes(goodBytes.begin(), goodBytes.begin() + 13), 0},
        {"empty file", {}, 0},
        {"screen 8193 wide", with([](GifFile& f) { f.width = 8193; }), 100091},
        {"screen 8193 high", with([](GifFile& f) { f.height = 8193; }), 100091},
        // Frame sides are refused before anything is allocated for them, whatever the screen.
        {"a frame 8193 wide", with([](GifFile& f) { f.images[0] = BareFrame(8193, 1); }), 0},
        {"a frame 8193 high", with([](GifFile& f) { f.images[0] = BareFrame(1, 8193); }), 0},
        {"a frame 65535 x 65535", with([](GifFile& f) { f.images[0] = BareFrame(65535, 65535); }), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearReports();
        // The shown flag and the recorded dialogs are reset for each case, so that dialogs[0]
        // below belongs to this load.
        g_errorShown = 0;
        HeadlessClearDialogs();
        EXPECT_EQ(Load("bad.gif", c.bytes), -1);
        // The general refusal is the last report in every case. With the dialog check below, which
        // looks at the first one, this fixes the order: an oversized screen reports 100091 and
        // then 100215.
        EXPECT_EQ(LastReportedCode(CODE_MARKER), 100215);
        EXPECT_EQ(g_quitRequested.load(), 1);
        std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
        ASSERT_FALSE(dialogs.empty());
        std::string first = "E" + std::to_string(c.firstReport ? c.firstReport : 100215);
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the text begins with the code.
        EXPECT_EQ(dialogs[0].text.rfind(first, 0), 0u) << dialogs[0].text;
    }
}

TEST_F(DecodeTest, GifFramesAreKeptAndReused)
{
    std::vector<GifImageSpec> images;
    // Widths run 2, 3, 4 and repeat, and the seed differs per frame, so a frame stored in the
    // wrong slot or with a neighbour's size is noticed.
    for (int i = 0; i < 30; i++) images.push_back(ImageOf(uint16_t(2 + i % 3), 2, Pattern(2 + i % 3, 2, 256, i)));
    GifFile thirty = FileOf(8, 8, images);
    ASSERT_EQ(Load("thirty.gif", BuildGif(thirty)), 0);
    for (int i = 0; i < 30; i++) {
        ASSERT_NE(layer.gifFrames[i], nullptr) << i;
        EXPECT_EQ(FrameIndices(layer.gifFrames[i]), images[i].indices) << i;
    }
    EXPECT_EQ(layer.gifFrames[30], nullptr);
    // Only the first frame is drawn.
    EXPECT_EQ(Pixel(0, 0), Opaque(thirty.globalPalette[images[0].indices[0]]));
    // Column 2 lies outside the 2-wide first frame but inside the 3-wide second one, so N here
    // shows that the second was not drawn.
    EXPECT_EQ(Pixel(2, 0), N);

    // A reload into the same record resizes the slots it fills and leaves the others as they were.
    GifFrame** table = layer.gifFrames;
    GifImageSpec big = ImageOf(8, 8, Pattern(8, 8, 256, 99));
    ASSERT_EQ(Load("two.gif", BuildGif(FileOf(8, 8, {big, big}))), 0);
    EXPECT_EQ(layer.gifFrames, table);
    EXPECT_EQ(FrameIndices(layer.gifFrames[0]), big.indices);
    EXPECT_EQ(FrameIndices(layer.gifFrames[1]), big.indices);
    // After a reload the first empty slot no longer marks the end of the current file's frames:
    // slots 2 to 29 still hold frames of the earlier one.
    EXPECT_EQ(FrameIndices(layer.gifFrames[2]), images[2].indices);
    EXPECT_EQ(FrameIndices(layer.gifFrames[29]), images[29].indices);
}

TEST_F(DecodeTest, GifFramesPastTheTableAreDropped)
{
    GifFile file = FileOf(1, 1, {});
    // One finished image block is repeated as raw bytes ahead of the empty image list, which gives
    // three images more than the table has slots.
    Bytes one = BuildGifImage(ImageOf(1, 1, {3}, 2));
    for (int i = 0; i < GIF_FRAME_SLOTS + 3; i++) file.beforeImages.insert(file.beforeImages.end(), one.begin(), one.end());
    ASSERT_EQ(Load("many.gif", BuildGif(file)), 0);
    // The last slot is filled and the load still succeeds: surplus images are read past without an
    // error, and the first frame is drawn as usual.
    EXPECT_NE(layer.gifFrames[GIF_FRAME_SLOTS - 1], nullptr);
    EXPECT_EQ(Pixel(0, 0), Opaque(file.globalPalette[3]));
}
