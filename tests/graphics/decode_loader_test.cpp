// The image loader: the empty result, dispatch by file type, the refused types, and what every loaded
// image gets afterwards (neutral transparent pixels, the frame clock restarted).
#include <string>
#include <vector>

#include "shell/frame.h"
#include "platform/clock.h"
#include "resource/loader.h"
#include "resource/pack_index.h"
#include "script/types.h"
#include "tests/graphics/decode_test_support.h"
#include "tests/support/pack_writer.h"

namespace {

// Middle grey with alpha 0, the value that the loader gives to every fully transparent pixel.
constexpr uint32_t N = 0x00808080;

void ExpectEmptyImage(const DecodeTest& t)
{
    EXPECT_EQ(t.layer.width, 1);
    EXPECT_EQ(t.layer.height, 1);
    EXPECT_EQ(t.layer.hasAlpha, 0);
    EXPECT_EQ(t.Pixel(0, 0), N);
}

// Pixel 5 of a row of four is (1, 1), the only one with alpha. It is in the middle of three rows,
// so it stays there whichever way the rows are stored. The others have a colour other than N,
// which shows whether they were made neutral.
BmpImage TransparentBmp()
{
    BmpImage image;
    image.width = 4;
    image.height = 3;
    image.bitsPerPixel = 32;
    image.pixels.assign(12, 0x00FF00FF);
    image.pixels[5] = 0x80123456;
    return image;
}

}  // namespace

TEST_F(DecodeTest, LoaderEmptyResult)
{
    for (const char* name : {"", "nothing/here", "absent.png"}) {
        SCOPED_TRACE(name);
        // A larger image with alpha goes in first, so the size and the alpha flag checked below
        // cannot be left over from an empty layer.
        ASSERT_EQ(Load("other.bmp", BuildBmp(TransparentBmp())), 0);
        ASSERT_EQ(layer.hasAlpha, 1);
        // The reference is zeroed and the clock moved on, so that a reference left alone does not
        // pass for a restarted one.
        g_frameClockRef = 0;
        HeadlessAdvanceClock(250);
        // A name that finds no file is not an error: the load succeeds with a one-pixel image.
        EXPECT_EQ(LoadImageIntoLayer(&layer, name), 0);
        ExpectEmptyImage(*this);
        EXPECT_EQ(g_frameClockRef, ClockNowMs());
        EXPECT_EQ(g_errorMessageText[0], '\0');
    }
    EXPECT_EQ(LoadImageIntoLayer(&layer, nullptr), 0);
    ExpectEmptyImage(*this);
}

TEST_F(DecodeTest, LoaderFindsByOrderAndNormalises)
{
    GifFile gif;
    gif.width = gif.height = 1;
    gif.globalPalette = {0x010203, 0x040506};
    GifImageSpec image;
    image.width = image.height = 1;
    image.minCodeSize = 2;
    // Index 1 is the second palette entry, 0x040506, which comes out opaque.
    image.indices = {1};
    gif.images = {image};
    // The file is asked for below with other case, the other slash and no extension, so the loader
    // has to supply .gif itself.
    folder.Write("cg\\only.gif", BuildGif(gif));
    g_frameClockRef = 0;
    HeadlessAdvanceClock(40);
    ASSERT_EQ(LoadImageIntoLayer(&layer, "CG/only"), 0);
    EXPECT_EQ(Pixel(0, 0), 0xFF040506u);
    EXPECT_EQ(g_frameClockRef, ClockNowMs());

    // Fully transparent pixels become neutral; the others keep their colour and alpha.
    ASSERT_EQ(Load("cg\\alpha.bmp", BuildBmp(TransparentBmp())), 0);
    EXPECT_EQ(layer.hasAlpha, 1);
    EXPECT_EQ(Pixel(0, 0), N);
    EXPECT_EQ(Pixel(1, 1), 0x80123456u);
}

TEST_F(DecodeTest, LoaderRefusesUnknownTypesAndPsd)
{
    InitUnscrambleTables();
    g_commandNames = {"zero", "layerset"};
    // Both entries are named .png, so the refusals below do not come from the extension.
    PackSpec pack = SimplePack({{"cg\\odd.png", "RIFF"}, {"cg\\face.png", "8BPS"}});
    pack.entries[0].fileType = FILE_TYPE_WAV;
    pack.entries[1].fileType = FILE_TYPE_PSD;
    WritePack(folder, "data.opf", pack);
    // The index is built after the pack is written, since it has to find the entries there.
    ASSERT_EQ(BuildPackIndex(), 0);

    EXPECT_EQ(LoadImageIntoLayer(&layer, "cg/odd"), -1);
    EXPECT_STREQ(g_errorMessageText, "E100030 [layerset] [cg/odd]");
    EXPECT_EQ(g_quitRequested.load(), 1);

    ClearReports();
    EXPECT_EQ(LoadImageIntoLayer(&layer, "cg/face"), -1);
    EXPECT_EQ(LastReportedCode(CODE_MARKER), 100220);
    EXPECT_EQ(g_quitRequested.load(), 1);
}
