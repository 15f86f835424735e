// The PNG reader: every colour type and depth the transforms turn into B, G, R, A, interlacing, gamma,
// the size limit and damaged files.
#include <png.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/graphics/decode_test_support.h"

namespace {

constexpr uint32_t N = 0x00808080;

// Builds the value that Pixel returns: red 0x44, green 0x55, blue 0x66 and alpha 128 give
// 0x80445566. With alpha 0 the colour is dropped, as the loader does.
uint32_t Bgra(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (a == 0) return N;
    return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24;
}

// Grey samples of `depth` bits packed most significant first, one row of `width` samples per row.
Bytes PackGrey(const std::vector<uint8_t>& samples, uint32_t width, int depth)
{
    Bytes out;
    size_t rows = samples.size() / width;
    for (size_t y = 0; y < rows; y++) {
        uint32_t bits = 0, count = 0;
        for (uint32_t x = 0; x < width; x++) {
            // Each sample enters from the right and pushes the earlier ones up: at depth 2, the
            // samples 0, 1, 2, 3 become 0x1B. Samples must be below 1 << depth, or they would
            // spill into their neighbours.
            bits = bits << depth | samples[y * width + x];
            count += uint32_t(depth);
            // The count meets 8 exactly only for the depths 1, 2, 4 and 8; the function is not
            // meant for 16.
            if (count == 8) out.push_back(uint8_t(bits)), bits = 0, count = 0;
        }
        // A row starts on a new byte in PNG, so the rest is moved to the top bits: the ninth
        // sample of a 1-bit row ends up in bit 7.
        if (count) out.push_back(uint8_t(bits << (8 - count)));
    }
    return out;
}

// Sets only the shape. The caller adds the samples, and a palette, transparency or gamma where the
// case needs them.
PngImage Png(uint32_t width, uint32_t height, int colourType, int bitDepth)
{
    PngImage p;
    p.width = width;
    p.height = height;
    p.colourType = colourType;
    p.bitDepth = bitDepth;
    return p;
}

// Row by row from the top, the order in which the expected lists are written.
std::vector<uint32_t> LayerPixels(const DecodeTest& t)
{
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < t.layer.height; y++)
        for (int32_t x = 0; x < t.layer.width; x++) out.push_back(t.Pixel(x, y));
    return out;
}

}  // namespace

TEST_F(DecodeTest, PngColourTypes)
{
    struct Case {
        const char* what;
        PngImage image;
        std::vector<uint32_t> want;
        uint8_t hasAlpha;
    };
    std::vector<Case> cases;
    {
        PngImage p = Png(4, 2, PNG_COLOR_TYPE_PALETTE, 8);
        p.palette = {0x112233, 0x445566, 0x778899, 0xAABBCC};
        // Entry 0 has alpha 0, so N is expected in place of its colour 0x112233.
        p.trns = {0, 128, 255};  // entry 3 has none: opaque
        p.data = {0, 1, 2, 3, 3, 2, 1, 0};
        cases.push_back({"palette with tRNS", p,
                         {N, Bgra(0x44, 0x55, 0x66, 128), Bgra(0x77, 0x88, 0x99, 255), Bgra(0xAA, 0xBB, 0xCC, 255),
                          Bgra(0xAA, 0xBB, 0xCC, 255), Bgra(0x77, 0x88, 0x99, 255), Bgra(0x44, 0x55, 0x66, 128), N},
                         1});
        // The same palette without transparency: entry 0 must now show its own colour, and the
        // alpha flag must be 0.
        PngImage q = p;
        q.trns.clear();
        q.bitDepth = 2;
        q.data = {0x1B, 0xE4};  // 0 1 2 3 / 3 2 1 0
        cases.push_back({"2-bit palette", q,
                         {Bgra(0x11, 0x22, 0x33, 255), Bgra(0x44, 0x55, 0x66, 255), Bgra(0x77, 0x88, 0x99, 255),
                          Bgra(0xAA, 0xBB, 0xCC, 255), Bgra(0xAA, 0xBB, 0xCC, 255), Bgra(0x77, 0x88, 0x99, 255),
                          Bgra(0x44, 0x55, 0x66, 255), Bgra(0x11, 0x22, 0x33, 255)},
                         0});
    }
    for (int depth : {1, 2, 4, 8}) {
        std::vector<uint8_t> samples;
        // Nine samples end partway through a byte at the depths below 8, so the padding of each
        // row is tested: at depth 4 a row takes 36 bits, stored in 5 bytes.
        uint32_t width = 9;
        // The step of 5 is odd, so it passes through all values of the small depths: at depth 2
        // the samples run 1, 2, 3, 0.
        for (uint32_t i = 0; i < width * 2; i++) samples.push_back(uint8_t((i * 5 + 1) % (1 << depth)));
        PngImage p = Png(width, 2, PNG_COLOR_TYPE_GRAY, depth);
        p.data = PackGrey(samples, width, depth);
        std::vector<uint32_t> want;
        for (uint8_t s : samples) {
            // Stretches the range to 0 to 255. The division is exact, as 1, 3, 15 and 255 all
            // divide 255: at depth 2 a sample of 2 gives 170.
            uint8_t v = uint8_t(s * 255 / ((1 << depth) - 1));
            want.push_back(Bgra(v, v, v, 255));
        }
        cases.push_back({depth == 1 ? "grey 1" : depth == 2 ? "grey 2" : depth == 4 ? "grey 4" : "grey 8", p, want, 0});
    }
    {
        PngImage p = Png(3, 1, PNG_COLOR_TYPE_GRAY, 8);
        // Only the exact value is transparent. The neighbour 0x41 has to stay opaque.
        p.trnsGrey = 0x40;
        p.data = {0x40, 0x41, 0xFF};
        cases.push_back({"grey with a tRNS value", p, {N, Bgra(0x41, 0x41, 0x41, 255), Bgra(0xFF, 0xFF, 0xFF, 255)}, 1});
        PngImage ga = Png(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8);
        ga.data = {0x30, 0x80, 0x90, 0x00};
        cases.push_back({"grey and alpha", ga, {Bgra(0x30, 0x30, 0x30, 0x80), N}, 1});
        PngImage rgb = Png(2, 1, PNG_COLOR_TYPE_RGB, 8);
        rgb.data = {1, 2, 3, 250, 251, 252};
        cases.push_back({"rgb", rgb, {Bgra(1, 2, 3, 255), Bgra(250, 251, 252, 255)}, 0});
        PngImage rgb16 = Png(2, 1, PNG_COLOR_TYPE_RGB, 16);
        // Samples are stored high byte first, and the low byte is cut off without rounding: 0x12FF
        // gives 0x12 and 0x00FF gives 0, where rounding would give 0x13 and 1.
        rgb16.data = {0x12, 0xFF, 0x34, 0x00, 0x56, 0x80, 0xFE, 0x01, 0x00, 0xFF, 0x7F, 0x7F};
        cases.push_back({"16-bit rgb", rgb16, {Bgra(0x12, 0x34, 0x56, 255), Bgra(0xFE, 0x00, 0x7F, 255)}, 0});
        PngImage rgba16 = Png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16);
        rgba16.data = {0xA0, 0x01, 0xB0, 0x02, 0xC0, 0x03, 0x40, 0xFF};
        cases.push_back({"16-bit rgba", rgba16, {Bgra(0xA0, 0xB0, 0xC0, 0x40)}, 1});
        PngImage grey16 = Png(1, 1, PNG_COLOR_TYPE_GRAY, 16);
        grey16.data = {0x9C, 0x55};
        cases.push_back({"16-bit grey", grey16, {Bgra(0x9C, 0x9C, 0x9C, 255)}, 0});
    }
    // Every case compares the whole image, so a wrong row order, channel order or alpha shows in
    // the pixel list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes png = BuildPng(c.image);
        ASSERT_FALSE(png.empty());
        // The second load goes into pixels left transparent black: an image without alpha or a
        // transparent colour is written whole by the reader, with no pass after it to find transparent
        // pixels; one with them still has those made neutral.
        for (int load = 0; load < 2; load++) {
            if (load == 1) std::memset(layer.pixels.get(), 0, size_t(layer.width) * size_t(layer.height) * 4);
            ASSERT_EQ(Load("a.png", png), 0);
            EXPECT_EQ(g_errorMessageText[0], '\0');
            EXPECT_EQ(layer.width, int32_t(c.image.width));
            EXPECT_EQ(layer.height, int32_t(c.image.height));
            EXPECT_EQ(layer.hasAlpha, c.hasAlpha);
            EXPECT_EQ(LayerPixels(*this), c.want);
        }
    }
}

TEST_F(DecodeTest, PngInterlacedEqualsPlain)
{
    PngImage p = Png(13, 11, PNG_COLOR_TYPE_RGB_ALPHA, 8);
    // Neither 13 nor 11 is a multiple of 8, so the 8 x 8 pattern of Adam7 is cut off at the right
    // and bottom edges.
    for (uint32_t i = 0; i < 13 * 11 * 4; i++) p.data.push_back(uint8_t(i * 37 + i / 5));
    ASSERT_EQ(Load("plain.png", BuildPng(p)), 0);
    std::vector<uint32_t> plain = LayerPixels(*this);
    p.interlaced = true;
    Bytes interlaced = BuildPng(p);
    ASSERT_EQ(Load("adam7.png", interlaced), 0);
    EXPECT_EQ(LayerPixels(*this), plain);
    // The two loads could agree and both be wrong, so one pixel is checked against the input:
    // pixel 5 starts at byte 5 * 4 = 20.
    EXPECT_EQ(plain[5], Bgra(p.data[20], p.data[21], p.data[22], p.data[23]));
}

TEST_F(DecodeTest, PngGammaAgainstTheScreen)
{
    std::vector<uint8_t> samples = {0, 16, 64, 128, 200, 255};
    PngImage p = Png(uint32_t(samples.size()), 1, PNG_COLOR_TYPE_GRAY, 8);
    p.data = samples;
    p.gamma = 1.0;  // linear samples shown on a 2.2 screen
    ASSERT_EQ(Load("linear.png", BuildPng(p)), 0);
    for (size_t i = 0; i < samples.size(); i++) {
        // A linear sample is raised to 1 / 2.2 for the screen: 64 becomes about 136, while 0 and
        // 255 stay. The tolerance of 1 leaves room for rounding.
        double want = 255.0 * std::pow(samples[i] / 255.0, 1.0 / 2.2);
        uint32_t got = Pixel(int32_t(i), 0);
        EXPECT_NEAR(double(got & 0xFF), want, 1.0) << "sample " << int(samples[i]);
        // The correction applies to the colour only; alpha stays full.
        EXPECT_EQ(got >> 24, 0xFFu);
    }
    // A file gamma that matches the screen leaves the samples as they are.
    p.gamma = 1.0 / 2.2;
    ASSERT_EQ(Load("matched.png", BuildPng(p)), 0);
    for (size_t i = 0; i < samples.size(); i++) EXPECT_NEAR(double(Pixel(int32_t(i), 0) & 0xFF), samples[i], 1.0);
}

TEST_F(DecodeTest, PngTooWideIsRefusedBeforeTheLayerChanges)
{
    PngImage p = Png(8193, 1, PNG_COLOR_TYPE_GRAY, 8);
    p.data.assign(8193, 7);
    PngImage tiny = Png(1, 1, PNG_COLOR_TYPE_GRAY, 8);
    tiny.data = {9};
    // The layer gets a known width of 1 first. Finding it unchanged after the refusal shows that
    // the size is checked before the layer is resized.
    ASSERT_EQ(Load("small.png", BuildPng(tiny)), 0);
    EXPECT_EQ(Load("wide.png", BuildPng(p)), -1);
    // Unlike the JPEG reader, this one leaves the size error as the last report, so the text still
    // names the file.
    EXPECT_EQ(LastReportedCode(CODE_MARKER), 100091);
    EXPECT_NE(std::strstr(g_errorMessageText, "wide.png"), nullptr);
    EXPECT_EQ(layer.width, 1);
    // The largest width allowed. The samples are cut along with it so that they still fill exactly
    // one row.
    p.width = 8192;
    p.data.resize(8192);
    ClearReports();
    EXPECT_EQ(Load("widest.png", BuildPng(p)), 0);
    EXPECT_EQ(layer.width, 8192);
}

TEST_F(DecodeTest, PngDamagedFilesFail)
{
    PngImage p = Png(20, 20, PNG_COLOR_TYPE_RGB, 8);
    for (uint32_t i = 0; i < 20 * 20 * 3; i++) p.data.push_back(uint8_t(i * 13));
    Bytes good = BuildPng(p);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The length must not exceed the good file's, since the iterator would run past its end.
    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + n); };
    Bytes flipped = good;
    // XOR with a nonzero value changes every one of the 20 bytes, which their chunk's checksum no
    // longer matches.
    for (size_t i = 60; i < 80; i++) flipped[i] ^= 0x5A;  // inside the image data
    Bytes notPng = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    // The signature is 8 bytes and the header chunk runs to byte 33, so 20 falls inside it. The
    // end chunk is the last 12 bytes; without it the file is refused even though all image data is
    // there, whereas a cut JPEG still loads.
    Case cases[] = {
        {"empty file", {}},
        {"signature only", cut(8)},
        {"cut inside the header", cut(20)},
        {"cut inside the image data", cut(good.size() / 2)},
        {"cut before the end chunk", cut(good.size() - 12)},
        {"corrupt image data", flipped},
        {"not a png", notPng},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearReports();
        EXPECT_EQ(Load("bad.png", c.bytes), -1);
        EXPECT_EQ(LastReportedCode(CODE_MARKER), 100200);
        EXPECT_EQ(g_quitRequested.load(), 1);
    }
}
