// The BMP reader: every depth it reads, the header checks in their order, and short or damaged files.
#include <optional>
#include <vector>

#include "tests/graphics/decode_test_support.h"

namespace {

constexpr uint32_t N = 0x00808080;  // the neutral transparent pixel

std::vector<uint32_t> Indices(int32_t width, int32_t height, int modulo)
{
    std::vector<uint32_t> v(size_t(width) * size_t(height));
    for (size_t i = 0; i < v.size(); i++) v[i] = uint32_t((i * 7 + i / 3) % modulo);
    return v;
}

std::vector<uint32_t> Palette(int count)
{
    std::vector<uint32_t> p;
    for (int i = 0; i < count; i++) p.push_back(uint32_t(0x102030 * (i + 1)) & 0xFFFFFF);
    return p;
}

// What the layer should hold: palette colours opaque (indices past the colours used opaque black),
// 24-bit colours opaque, 32-bit pixels as stored with fully transparent ones neutral.
std::vector<uint32_t> Expected(const BmpImage& image, size_t paletteEntries)
{
    std::vector<uint32_t> out;
    for (uint32_t v : image.pixels) {
        uint32_t p;
        if (image.bitsPerPixel <= 8) p = 0xFF000000u | (v < paletteEntries ? image.palette[v] : 0);
        else if (image.bitsPerPixel == 24) p = 0xFF000000u | (v & 0xFFFFFF);
        else p = v;
        out.push_back(p >> 24 ? p : N);
    }
    return out;
}

BmpImage Image(int32_t width, int32_t height, uint16_t bits)
{
    BmpImage image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bits;
    if (bits <= 8) {
        image.palette = Palette(1 << bits);
        image.pixels = Indices(width, height, 1 << bits);
    } else {
        image.pixels = Indices(width, height, 251);
        for (uint32_t& p : image.pixels) p = p * 0x01030507u;
    }
    return image;
}

}  // namespace

TEST_F(DecodeTest, BmpDepths)
{
    struct Case {
        const char* what;
        BmpImage image;
        size_t paletteEntries;  // entries the reader takes
        uint8_t hasAlpha;
    };
    BmpImage alphaZero = Image(3, 2, 32);
    for (uint32_t& p : alphaZero.pixels) p &= 0x00FFFFFF;
    BmpImage fewColours = Image(6, 3, 8);
    fewColours.coloursUsed = 16;
    fewColours.pixels = {0, 15, 16, 200, 255, 3, 1, 2, 3, 4, 5, 6, 17, 18, 19, 20, 21, 22};
    BmpImage bitFields = Image(4, 2, 32);
    bitFields.compression = 3;
    BmpImage compressed24 = Image(3, 3, 24);
    compressed24.compression = 1;
    BmpImage widePalette = Image(5, 2, 1);
    widePalette.coloursUsed = 200;  // more than a 1-bit table holds: two are read
    // The palette lies behind the larger info headers that current tools write.
    BmpImage v4 = Image(3, 4, 8);
    v4.infoHeaderBytes = 108;
    BmpImage v5 = Image(3, 4, 8);
    v5.infoHeaderBytes = 124;
    BmpImage v5FewColours = fewColours;
    v5FewColours.infoHeaderBytes = 124;
    BmpImage v5FourBits = Image(5, 3, 4);
    v5FourBits.infoHeaderBytes = 124;
    BmpImage v5TrueColour = Image(5, 3, 24);
    v5TrueColour.infoHeaderBytes = 124;
    Case cases[] = {
        {"1 bit, width 13", Image(13, 3, 1), 2, 0},
        {"1 bit, width 32", Image(32, 2, 1), 2, 0},
        {"1 bit, 200 colours used", widePalette, 2, 0},
        {"4 bits, width 5", Image(5, 3, 4), 16, 0},
        {"4 bits, width 8", Image(8, 2, 4), 16, 0},
        {"8 bits, width 3", Image(3, 4, 8), 256, 0},
        {"8 bits, 16 colours used", fewColours, 16, 0},
        {"8 bits, 108-byte info header", v4, 256, 0},
        {"8 bits, 124-byte info header", v5, 256, 0},
        {"8 bits, 16 colours used, 124-byte info header", v5FewColours, 16, 0},
        {"4 bits, 124-byte info header", v5FourBits, 16, 0},
        {"24 bits, 124-byte info header", v5TrueColour, 0, 0},
        {"24 bits, width 5", Image(5, 3, 24), 0, 0},
        {"24 bits, compression not checked", compressed24, 0, 0},
        {"32 bits", Image(3, 3, 32), 0, 1},
        {"32 bits, all alpha 0", alphaZero, 0, 1},
        {"32 bits, bit fields read as B, G, R, A", bitFields, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Load("a.bmp", BuildBmp(c.image)), 0);
        EXPECT_EQ(g_errorMessageText[0], '\0');
        ASSERT_EQ(layer.width, c.image.width);
        ASSERT_EQ(layer.height, c.image.height);
        EXPECT_EQ(layer.hasAlpha, c.hasAlpha);
        std::vector<uint32_t> want = Expected(c.image, c.paletteEntries), got;
        for (int32_t y = 0; y < layer.height; y++)
            for (int32_t x = 0; x < layer.width; x++) got.push_back(Pixel(x, y));
        EXPECT_EQ(got, want);
    }
}

TEST_F(DecodeTest, BmpRefusals)
{
    struct Case {
        const char* what;
        BmpImage image;
        size_t keepBytes;  // the file is cut to this many bytes (0: whole)
        int32_t error;
    };
    auto with = [](BmpImage image, auto change) {
        change(image);
        return image;
    };
    Case cases[] = {
        {"wrong magic", with(Image(2, 2, 24), [](BmpImage& i) { i.magic = 0x4D43; }), 0, 100070},
        {"shorter than its headers", Image(2, 2, 24), 40, 100070},
        {"pixel offset 10", with(Image(2, 2, 24), [](BmpImage& i) { i.pixelOffset = 10; }), 0, 100080},
        {"pixel offset past the end", with(Image(2, 2, 24), [](BmpImage& i) { i.pixelOffset = 4000; }), 0, 100080},
        {"width 8193", with(Image(1, 1, 24), [](BmpImage& i) { i.width = 8193; }), 0, 100091},
        {"height 8193", with(Image(1, 1, 24), [](BmpImage& i) { i.height = 8193; }), 0, 100091},
        {"negative width", with(Image(1, 1, 24), [](BmpImage& i) { i.width = -4; }), 0, 100091},
        {"negative height", with(Image(1, 1, 24), [](BmpImage& i) { i.height = -10; }), 0, 100092},
        {"wide and top-down: the size check first",
         with(Image(1, 1, 24), [](BmpImage& i) { i.width = 9000, i.height = -2; }), 0, 100091},
        {"4-bit run-length", with(Image(2, 2, 4), [](BmpImage& i) { i.compression = 2; }), 0, 100090},
        {"8-bit run-length", with(Image(2, 2, 8), [](BmpImage& i) { i.compression = 1; }), 0, 100090},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearReports();
        Bytes bytes = BuildBmp(c.image);
        // A negative or oversized side is only a header value: the writer wrote no rows for it.
        if (c.keepBytes) bytes.resize(c.keepBytes);
        EXPECT_EQ(Load("a.bmp", bytes), -1);
        EXPECT_EQ(LastReportedCode(CODE_MARKER), c.error);
        EXPECT_EQ(g_quitRequested.load(), 1);
    }
}

TEST_F(DecodeTest, BmpShortFilesReadNothingPastTheirEnd)
{
    BmpImage image = Image(7, 5, 8);
    Bytes whole = BuildBmp(image);
    // Cut before the pixel data (inside the palette, right after the headers): no pixels to read.
    for (size_t keep : {size_t(54), size_t(60), size_t(54 + 1024 - 1)}) {
        SCOPED_TRACE(keep);
        ClearReports();
        EXPECT_EQ(Load("a.bmp", Bytes(whole.begin(), whole.begin() + keep)), -1);
        EXPECT_EQ(LastReportedCode(CODE_MARKER), 100080);
    }
    // Cut inside the rows: what is missing reads as 0.
    for (size_t keep : {size_t(54 + 1024), whole.size() - 20, whole.size() - 1}) {
        SCOPED_TRACE(keep);
        ClearReports();
        ASSERT_EQ(Load("a.bmp", Bytes(whole.begin(), whole.begin() + keep)), 0);
        EXPECT_EQ(g_errorMessageText[0], '\0');
        EXPECT_EQ(layer.width, 7);
        EXPECT_EQ(layer.height, 5);
    }
    // The bottom stored row survives a cut near the end: it is layer row 4.
    for (int32_t x = 0; x < 7; x++) EXPECT_EQ(Pixel(x, 4), Expected(image, 256)[4 * 7 + x]);

    BmpImage wide = Image(40, 40, 32);
    Bytes cut = BuildBmp(wide);
    cut.resize(54 + 40 * 4 * 3 + 2);  // three rows and two bytes
    ASSERT_EQ(Load("b.bmp", cut), 0);
    EXPECT_EQ(Pixel(0, 39), Expected(wide, 0)[39 * 40]);
    EXPECT_EQ(Pixel(0, 0), N);  // never stored: transparent
}

TEST_F(DecodeTest, BmpEmptySidesAndUnreadDepths)
{
    ASSERT_EQ(Load("zero.bmp", BuildBmp(Image(0, 5, 24))), 0);
    EXPECT_EQ(layer.width, 0);
    EXPECT_EQ(layer.height, 5);
    ASSERT_EQ(Load("flat.bmp", BuildBmp(Image(6, 0, 8))), 0);
    EXPECT_EQ(layer.height, 0);

    // 16 bits per pixel is not read: the image is transparent, so every pixel is neutral.
    BmpImage deep = Image(3, 2, 16);
    ASSERT_EQ(Load("deep.bmp", BuildBmp(deep)), 0);
    EXPECT_EQ(layer.width, 3);
    EXPECT_EQ(layer.hasAlpha, 0);
    for (int32_t y = 0; y < 2; y++)
        for (int32_t x = 0; x < 3; x++) EXPECT_EQ(Pixel(x, y), N);
    EXPECT_EQ(g_errorMessageText[0], '\0');
}
