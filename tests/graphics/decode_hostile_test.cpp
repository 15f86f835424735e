// Damaged files of every format: bytes changed at random places and files cut short end in success or
// in a failure, never in a read or write outside a buffer (the tests run under ASan and UBSan).
#include <random>
#include <string>
#include <vector>

#include "tests/graphics/decode_test_support.h"

namespace {

// Deterministic filler, three bytes a pixel. The i / 7 term shifts the pattern as it goes on: byte
// 7 is 7 * 31 + 1 = 218.
Bytes Rgb(uint32_t width, uint32_t height)
{
    Bytes data;
    for (uint32_t i = 0; i < width * height * 3; i++) data.push_back(uint8_t(i * 31 + i / 7));
    return data;
}

Bytes SampleGif() { return BuildSampleGif(2); }

// The odd width of 13 makes rows that BMP has to pad to four bytes at every depth here but 32: at
// 24 bits, 39 bytes become 40.
Bytes SampleBmp(uint16_t bits)
{
    BmpImage image;
    image.width = 13;
    image.height = 9;
    image.bitsPerPixel = bits;
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); i++) image.palette.push_back(uint32_t(i * 0x010203));
    // Indices stay inside the palette through the modulo. For the deeper formats the largest
    // product, 116 * 0x01020304, still fits an int.
    for (int i = 0; i < 13 * 9; i++) image.pixels.push_back(bits <= 8 ? uint32_t(i % (1 << bits)) : uint32_t(i * 0x01020304));
    return BuildBmp(image);
}

Bytes SamplePng(bool interlaced)
{
    PngImage png;
    png.width = 21;
    png.height = 14;
    png.interlaced = interlaced;
    png.data = Rgb(21, 14);
    return BuildPng(png);
}

}  // namespace

TEST_F(DecodeTest, DamagedFilesOfEveryFormat)
{
    struct Case {
        const char* name;
        Bytes file;
    };
    Case cases[] = {
        {"a.gif", SampleGif()},        {"a.bmp", SampleBmp(1)},        {"b.bmp", SampleBmp(4)},
        {"c.bmp", SampleBmp(8)},       {"d.bmp", SampleBmp(24)},       {"e.bmp", SampleBmp(32)},
        {"a.png", SamplePng(false)},   {"b.png", SamplePng(true)},
        {"a.jpg", BuildJpeg(21, 14, 3, Rgb(21, 14))},
    };
    // The fixed seed gives the same damage on each run, so the round number printed on a failure
    // is enough to reproduce it.
    std::mt19937 rng(12345);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The intact file has to load first, or the rounds below would only exercise a file that
        // was already bad.
        ASSERT_EQ(Load(c.name, c.file), 0);
        for (int round = 0; round < 150; round++) {
            Bytes damaged = c.file;
            if (round % 3 == 0) {
                // The remainder is below the old size, so the file always gets shorter and may
                // become empty.
                damaged.resize(rng() % damaged.size());
            } else {
                int changes = 1 + int(rng() % 4);
                // A position can be drawn twice and a byte can get its old value back, so a round
                // may change nothing. That is one reason success is accepted too.
                for (int k = 0; k < changes; k++) damaged[rng() % damaged.size()] = uint8_t(rng());
            }
            ClearReports();
            int result = Load(c.name, damaged);
            ASSERT_TRUE(result == 0 || result == -1) << round;
            if (result == 0) {
                EXPECT_LE(layer.width, MAX_IMAGE_SIDE);
                EXPECT_LE(layer.height, MAX_IMAGE_SIDE);
            } else {
                EXPECT_EQ(g_quitRequested.load(), 1) << round;
            }
        }
    }
}
