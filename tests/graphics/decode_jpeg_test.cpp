// The JPEG reader: colour and grey files against libjpeg's own decode of the same bytes (the reader's
// B, G, R, 255 pixels against libjpeg's R, G, B samples), the size limit, truncated and empty files.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "tests/graphics/decode_test_support.h"

namespace {

// Rows are packed without padding: the sample c of pixel (x, y) is at (y * width + x) * components
// + c.
struct Reference {
    uint32_t width = 0, height = 0;
    int components = 0;
    Bytes samples;
};

// libjpeg's default decode of the bytes (RGB or grey samples).
Reference DecodeWithLibjpeg(const Bytes& jpeg)
{
    Reference out;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    // The error manager has to be in place before the decompressor is created, because creation
    // already reports through it. The standard one exits the process on a fatal error, so pass
    // only well-formed files.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output fields are read after jpeg_start_decompress, which settles them for the chosen
    // colour space and scale.
    out.width = cinfo.output_width;
    out.height = cinfo.output_height;
    out.components = cinfo.output_components;
    // The cast widens the product before it can overflow 32 bits. A 33 x 17 colour image takes
    // 1683 bytes.
    out.samples.resize(size_t(out.width) * out.height * out.components);
    while (cinfo.output_scanline < cinfo.output_height) {
        // libjpeg advances output_scanline by the rows it delivered, so the row pointer is worked
        // out anew from it on each turn.
        JSAMPROW row = out.samples.data() + size_t(cinfo.output_scanline) * out.width * out.components;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Finishing is valid only once all scanlines were read, which the loop guarantees. Destroying
    // then releases the decompressor's memory; the samples are in the vector and survive.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// The sum wraps at 256 and differs by channel, so swapped channels show up: x = 2, y = 1 gives 75,
// 155 and 235.
Bytes Gradient(uint32_t width, uint32_t height, int components)
{
    Bytes data;
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++)
            for (int c = 0; c < components; c++) data.push_back(uint8_t(x * 29 + y * 17 + c * 80));
    return data;
}

// The sizes are asserted first because Pixel indexes by the layer's width. A failed ASSERT leaves
// only this helper, and the calling test goes on.
void ExpectMatchesReference(const DecodeTest& t, const Reference& ref)
{
    ASSERT_EQ(t.layer.width, int32_t(ref.width));
    ASSERT_EQ(t.layer.height, int32_t(ref.height));
    for (uint32_t y = 0; y < ref.height; y++)
        for (uint32_t x = 0; x < ref.width; x++) {
            const uint8_t* s = ref.samples.data() + (size_t(y) * ref.width + x) * ref.components;
            // Pixel puts the blue byte lowest, so samples 0x10, 0x20, 0x30 must read as
            // 0xFF102030. A grey sample is repeated by the multiplication: 0x40 becomes
            // 0xFF404040.
            uint32_t want = ref.components == 3 ? 0xFF000000u | s[0] << 16 | s[1] << 8 | s[2]
                                                : 0xFF000000u | s[0] * 0x010101u;
            ASSERT_EQ(t.Pixel(int32_t(x), int32_t(y)), want) << x << "," << y;
        }
}

}  // namespace

TEST_F(DecodeTest, JpegAgainstLibjpeg)
{
    struct Case {
        // JPEG codes blocks of 8 x 8, so the sizes include a width just under a block, exact
        // multiples, and ones such as 33 x 17 that use only part of the last block.
        uint32_t width, height;
        int components;
    } cases[] = {{7, 5, 3}, {8, 5, 3}, {1, 1, 3}, {4, 2, 3}, {33, 17, 3}, {64, 9, 3}, {7, 3, 1}, {16, 16, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.components));
        Bytes jpeg = BuildJpeg(c.width, c.height, c.components, Gradient(c.width, c.height, c.components));
        Reference reference = DecodeWithLibjpeg(jpeg);
        // The second load goes into pixels left transparent black: the reader writes every byte itself,
        // alpha included, with no pass after it to find transparent pixels.
        for (int load = 0; load < 2; load++) {
            if (load == 1) std::memset(layer.pixels.get(), 0, size_t(layer.width) * size_t(layer.height) * 4);
            ASSERT_EQ(Load("a.jpg", jpeg), 0);
            EXPECT_EQ(g_errorMessageText[0], '\0');
            EXPECT_EQ(layer.hasAlpha, 0);
            ExpectMatchesReference(*this, reference);
        }
    }
}

TEST_F(DecodeTest, JpegTruncatedShowsWhatWasDecoded)
{
    Bytes jpeg = BuildJpeg(64, 64, 3, Gradient(64, 64, 3), 95);
    Reference whole = DecodeWithLibjpeg(jpeg);
    // Taking off two bytes removes just the end marker; the other cuts lose image data as well.
    for (size_t keep : {jpeg.size() - 2, jpeg.size() * 3 / 4, jpeg.size() / 2}) {
        SCOPED_TRACE(keep);
        ClearReports();
        // A cut file is a success without any message, and the layer still has the full size that
        // the header gives.
        ASSERT_EQ(Load("cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + keep)), 0);
        EXPECT_EQ(g_errorMessageText[0], '\0');
        ASSERT_EQ(layer.width, 64);
        ASSERT_EQ(layer.height, 64);
        // The first rows were in the data that remained.
        for (int32_t x = 0; x < 64; x++) {
            // This is row 0 of the reference, hence no y term. Later rows are not compared, since
            // the shorter cuts may not contain them.
            const uint8_t* s = whole.samples.data() + size_t(x) * 3;
            EXPECT_EQ(Pixel(x, 0), 0xFF000000u | s[0] << 16 | s[1] << 8 | s[2]);
        }
    }
}

TEST_F(DecodeTest, JpegEmptyOrHeaderlessFilesFail)
{
    Bytes jpeg = BuildJpeg(8, 8, 3, Gradient(8, 8, 3));
    // No bytes at all, half of the two-byte start marker, a real file cut to 30 bytes, and the
    // letters of another format: all must end in the same code.
    for (const Bytes& bytes : {Bytes{}, Bytes{0xFF}, Bytes(jpeg.begin(), jpeg.begin() + 30), Bytes{'G', 'I', 'F'}}) {
        SCOPED_TRACE(bytes.size());
        ClearReports();
        EXPECT_EQ(Load("bad.jpg", bytes), -1);
        EXPECT_EQ(LastReportedCode(CODE_MARKER), 100210);
        EXPECT_EQ(g_quitRequested.load(), 1);
    }
}

TEST_F(DecodeTest, JpegTooWideReportsTheSizeThenTheFailure)
{
    // One column over the 8192 that the PNG reader's test accepts, with a height well within the
    // limit.
    Bytes jpeg = BuildJpeg(8193, 10, 1, Bytes(8193 * 10, 0x40), 50);
    EXPECT_EQ(Load("wide.jpg", jpeg), -1);
    EXPECT_EQ(LastReportedCode(CODE_MARKER), 100210);
    // Two errors are reported and LastReportedCode shows only the later one, so the size error is
    // looked for in the first dialog.
    std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_NE(dialogs[0].text.find("E100091 [wide.jpg]"), std::string::npos) << dialogs[0].text;
}

TEST_F(DecodeTest, JpegSourceHandsTheDataOnceThenAnEndMarker)
{
    const uint8_t data[3] = {1, 2, 3};
    // The structure is only zeroed, not created by libjpeg, so it has no memory or error manager.
    // The source's functions are called directly and have to manage without them.
    jpeg_decompress_struct cinfo{};
    JpegMemorySource* source = InstallJpegMemorySource(&cinfo, data, sizeof data);
    ASSERT_NE(source, nullptr);
    jpeg_source_mgr* manager = cinfo.src;
    ASSERT_NE(manager, nullptr);
    manager->init_source(&cinfo);
    // Starting with nothing buffered makes the decoder ask for input, and the first fill then
    // hands over the whole block.
    EXPECT_EQ(manager->bytes_in_buffer, 0u);
    ASSERT_TRUE(manager->fill_input_buffer(&cinfo));
    // The same address means that the source reads the caller's bytes in place, so they must
    // outlive it.
    EXPECT_EQ(manager->next_input_byte, data);
    EXPECT_EQ(manager->bytes_in_buffer, 3u);
    manager->skip_input_data(&cinfo, 2);
    EXPECT_EQ(manager->bytes_in_buffer, 1u);
    manager->skip_input_data(&cinfo, 50);  // never past the buffer
    EXPECT_EQ(manager->bytes_in_buffer, 0u);
    // The marker must come again on every further request, so a decoder that keeps asking for data
    // always finds an end.
    for (int call = 0; call < 2; call++) {
        ASSERT_TRUE(manager->fill_input_buffer(&cinfo));
        ASSERT_EQ(manager->bytes_in_buffer, 2u);
        EXPECT_EQ(manager->next_input_byte[0], 0xFF);
        EXPECT_EQ(manager->next_input_byte[1], JPEG_EOI);
    }
    // The test owns the source and releases it with free; nothing here destroys cinfo.
    std::free(source);
}

// Both sources are installed and initialised before either is filled. State shared between them
// would give the first decompressor the second one's data, and the different lengths, 3 and 5,
// show that in the count too.
TEST_F(DecodeTest, JpegSourcesOfTwoDecompressorsKeepTheirOwnData)
{
    const uint8_t first[3] = {1, 2, 3}, second[5] = {4, 5, 6, 7, 8};
    jpeg_decompress_struct a{}, b{};
    JpegMemorySource* sourceA = InstallJpegMemorySource(&a, first, sizeof first);
    JpegMemorySource* sourceB = InstallJpegMemorySource(&b, second, sizeof second);
    ASSERT_NE(sourceA, nullptr);
    ASSERT_NE(sourceB, nullptr);
    a.src->init_source(&a);
    b.src->init_source(&b);
    ASSERT_TRUE(a.src->fill_input_buffer(&a));
    ASSERT_TRUE(b.src->fill_input_buffer(&b));
    EXPECT_EQ(a.src->next_input_byte, first);
    EXPECT_EQ(a.src->bytes_in_buffer, 3u);
    EXPECT_EQ(b.src->next_input_byte, second);
    EXPECT_EQ(b.src->bytes_in_buffer, 5u);
    std::free(sourceA);
    std::free(sourceB);
}
