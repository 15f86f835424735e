// Showing parts of a JPEG set: which part an index shows, the pixels against a reference decode by
// libjpeg alone, alpha by the flag, pictures and alpha pictures of other sizes than the layer, the marks
// a show leaves, refused streams, and the one decompressor coming back whole after every kind of failure.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "jpeg_set_test_support.h"

namespace {

// Builds containers in memory, loads them, shows parts into a layer and checks the layer's size,
// pixels and the marks left on the window's layer W0. The container and the decompressor are
// globals shared by successive shows, so a bad stream can be followed by a good one to see whether
// decoding still works. Where a test needs the result code of a failure, it calls the colour and
// alpha decode functions directly. The helpers work on node, which some tests replace with a layer
// that already has an image; marks must be cleared right before the show they are meant to judge.
struct JpegSetShowTest : JpegSetTest {
    ObjectNode* node = nullptr;
    void SetUp() override
    {
        JpegSetTest::SetUp();
        node = MakeLayer("pic");
        // A fatal failure in SetUp keeps the test body from running, so the tests may use node
        // without checking it.
        ASSERT_NE(node, nullptr);
    }
    LayerRecord* Layer() const { return RecordOfNode(node); }
    LayerRecord* W0() const { return Rec("W0", 1); }
    void ForgetMarks() const
    {
        W0()->changed = 0;
        // An old rectangle left valid could mix earlier areas into the corners the tests compare.
        W0()->dirtyRectValid = 0;
        W0()->dirtyCount = 0;
    }
    // A failed assertion leaves only this helper; the test itself goes on and fails at its later
    // checks.
    void Load(const JpegSetSpec& spec) { ASSERT_EQ(LoadJpegSetImage(BuildJpegSet(spec).bytes, "set.dat"), 0); }

    // The layer shows the colour stream with the alpha stream's grey levels (or 255 where it has none)
    // over the part of the layer it overlaps.
    void ExpectShown(const Bytes& colour, const Bytes* alpha) const
    {
        const JpegReference c = DecodeJpegReference(colour);
        // Without this, two empty pictures would compare as equal.
        ASSERT_GT(c.width, 0u);
        ASSERT_EQ(Layer()->width, int32_t(c.width));
        ASSERT_EQ(Layer()->height, int32_t(c.height));
        std::vector<uint32_t> expected = ExpectedColourPixels(c);
        if (alpha) {
            const JpegReference a = DecodeJpegReference(*alpha);
            // Only a one-component alpha picture changes anything, and only where both pictures
            // have pixels. With a 12 x 10 colour picture and a 30 x 3 alpha picture, rows 0 to 2
            // take alpha over all 12 columns and rows 3 to 9 stay at 255.
            for (uint32_t y = 0; a.components == 1 && y < std::min(a.height, c.height); y++)
                for (uint32_t x = 0; x < std::min(a.width, c.width); x++) {
                    // Each picture is indexed with its own width, since their rows differ in
                    // length.
                    uint32_t& p = expected[size_t(y) * c.width + x];
                    p = (p & 0x00FFFFFFu) | uint32_t(a.samples[size_t(y) * a.width + x]) << 24;
                }
        }
        EXPECT_EQ(LayerPixels(Layer()), expected);
    }
};

Bytes Garbage(size_t n)
{
    Bytes b(n);
    // The bytes start 3, 10, 17 instead of the FF D8 that opens every JPEG stream, so decoding
    // stops at the header.
    for (size_t i = 0; i < n; i++) b[i] = uint8_t(i * 7 + 3);
    return b;
}

// A good stream with a bad quantisation table behind its image data: every row decodes, then
// jpeg_finish_decompress meets the table and fails.
Bytes BadTableAtTheEnd(const Bytes& good)
{
    // Takes off the closing end-of-image marker, FF D9, to make room for the bad segment.
    Bytes b(good.begin(), good.end() - 2);
    // FF DB opens a quantisation table segment. Its length of 3 covers the two length bytes and
    // the single byte 0F, which asks for table 15 where only 0 to 3 exist. FF D9 then closes the
    // stream again.
    b.insert(b.end(), {0xFF, 0xDB, 0x00, 0x03, 0x0F, 0xFF, 0xD9});
    return b;
}

}  // namespace

TEST_F(JpegSetShowTest, TheIndexPicksAPartAndTheFlagDecidesAlpha)
{
    const Bytes rgb = TestJpeg(16, 16, 3, 1), rgbAlpha = TestJpeg(16, 16, 1, 2);
    const Bytes grey = TestJpeg(8, 12, 1, 3), greyAlpha = TestJpeg(8, 12, 1, 4);
    const Bytes last = TestJpeg(24, 8, 3, 5), threeComponentAlpha = TestJpeg(24, 8, 3, 6);
    struct Case {
        const char* name;
        int32_t flag;
        int32_t index;
        const Bytes* colour;
        const Bytes* alpha;  // the alpha shown, NULL for none
    };
    // With three parts the index is clamped to 0 to 2, so 3 and INT32_MAX both show part 2. The
    // alpha column is the picture expected in the layer, not the stream stored, so it is null both
    // for the three-component alpha and for flag 0.
    const Case cases[] = {
        {"index -5 shows part 0", 1, -5, &rgb, &rgbAlpha},
        {"INT32_MIN shows part 0", 1, INT32_MIN, &rgb, &rgbAlpha},
        {"index n shows the last part; a 3-component alpha stream leaves 255", 1, 3, &last, nullptr},
        {"INT32_MAX shows the last part", 1, INT32_MAX, &last, nullptr},
        {"a grey stream gives grey opaque pixels with its alpha", 1, 1, &grey, &greyAlpha},
        {"flag 0: opaque, no alpha decoded", 0, 0, &rgb, nullptr},
        {"flag 2: alpha decoded, the layer not marked as having it", 2, 0, &rgb, &rgbAlpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegSetSpec spec;
        spec.alphaFlag = c.flag;
        spec.parts = {{rgb, rgbAlpha, 0, {}, {}, {}}, {grey, greyAlpha, 3, {}, {}, {}}, {last, threeComponentAlpha, 0, {}, {}, {}}};
        Load(spec);
        ShowJpegSetPart(node, c.index);
        ExpectShown(*c.colour, c.alpha);
        // All cases show into the same layer, so after the flag 1 cases a show with flag 0 or 2
        // must also clear hasAlpha.
        EXPECT_EQ(Layer()->hasAlpha, c.flag == 1 ? 1 : 0);
        EXPECT_EQ(ScriptWorld::LastError(), 0);
    }
}

TEST_F(JpegSetShowTest, AlphaPicturesOfAnotherSizeWriteOnlyTheOverlap)
{
    const Bytes colour = TestJpeg(12, 10, 3, 1);
    // Larger both ways, smaller both ways, and wider but shorter than the colour picture: the
    // overlaps are 12 x 10, 5 x 4 and 12 x 3.
    for (const Bytes& alpha : {TestJpeg(20, 30, 1, 2), TestJpeg(5, 4, 1, 3), TestJpeg(30, 3, 1, 4)}) {
        JpegSetSpec spec;
        spec.alphaFlag = 1;
        spec.parts = {{colour, alpha, 0, {}, {}, {}}};
        Load(spec);
        ShowJpegSetPart(node, 0);
        ExpectShown(colour, &alpha);
        EXPECT_EQ(ScriptWorld::LastError(), 0);
    }
}

TEST_F(JpegSetShowTest, ProgressiveAndFourComponentStreams)
{
    // A progressive stream spreads each row over several scans, so its rows are complete only
    // after the later scans have been read.
    const Bytes progressive = TestJpeg(40, 24, 3, 1, true);
    const Bytes cmyk = TestJpeg(16, 8, 4, 2);
    for (const Bytes* colour : {&progressive, &cmyk}) {
        JpegSetSpec spec;
        spec.parts = {{*colour, {}, 0, {}, {}, {}}};
        Load(spec);
        ShowJpegSetPart(node, 0);
        // Four components show their first component as grey.
        ExpectShown(*colour, nullptr);
    }
}

TEST_F(JpegSetShowTest, NothingHappensWithoutAContainer)
{
    // A sized layer with a known fill replaces the empty one, so any write or resize would be
    // visible.
    node = MakeLayer("sized", 4, 4, 0x01020304u);
    ForgetMarks();
    // The show must do nothing in three states: before any load, after a release, and with a
    // container that is loaded but has a count of 0.
    ShowJpegSetPart(node, 0);
    JpegSetSpec spec;
    spec.parts = {{TestJpeg(8, 8, 3, 1), {}, 0, {}, {}, {}}};
    Load(spec);
    ReleaseJpegSet();
    ShowJpegSetPart(node, 0);
    spec.count = 0;
    Load(spec);
    ShowJpegSetPart(node, 0);
    EXPECT_EQ(Layer()->width, 4);
    EXPECT_EQ(LayerPixels(Layer()), std::vector<uint32_t>(16, 0x01020304u));
    EXPECT_EQ(W0()->changed, 0) << "the layer is not marked";
    EXPECT_EQ(g_jpegSetDecoderReady, 0) << "no decode ran";
}

namespace {
int g_refusedAllocations = 0;
// Allocation hook: returning true refuses the request, so while it is installed every image
// allocation fails and is counted.
bool RefuseAll(int32_t, int32_t)
{
    g_refusedAllocations++;
    return true;
}
}  // namespace

TEST_F(JpegSetShowTest, APartOfTheLayersSizeReusesItsBufferAndAnotherSizeMarksBothAreas)
{
    node = MakeLayer("sized", 16, 16);
    Layer()->x = 10;
    Layer()->y = 10;
    const Bytes same = TestJpeg(16, 16, 3, 1), wide = TestJpeg(30, 2, 3, 2);
    JpegSetSpec spec;
    // The third part is empty with an offset far outside the file; it loads because empty streams
    // need no valid offset, and gives the test a part whose decode cannot succeed.
    spec.parts = {{same, {}, 0, {}, {}, {}}, {wide, {}, 0, {}, {}, {}}, {{}, {}, 0, 0xFFFFFFFFu, {}, {}}};
    Load(spec);
    // The address is kept because equal pixels alone would not prove that the buffer was reused.
    const uint8_t* buffer = Layer()->pixels.get();
    SetLayerPixelsAllocRefusal(RefuseAll);
    ForgetMarks();
    ShowJpegSetPart(node, 0);
    // The hook has to go before the next show, which needs a new buffer for 30 x 2 pixels.
    SetLayerPixelsAllocRefusal(nullptr);
    EXPECT_EQ(g_refusedAllocations, 0) << "no allocation";
    EXPECT_EQ(Layer()->pixels.get(), buffer);
    ExpectShown(same, nullptr);
    EXPECT_EQ(W0()->dirtyRect.left, 10);
    // The rectangle's right and bottom are inclusive: 10 + 16 - 1 = 25.
    EXPECT_EQ(W0()->dirtyRect.bottom, 25);

    ForgetMarks();
    ShowJpegSetPart(node, 1);
    ExpectShown(wide, nullptr);
    ASSERT_EQ(W0()->dirtyRectValid, 1);
    EXPECT_EQ(W0()->dirtyRect.left, 10);
    EXPECT_EQ(W0()->dirtyRect.top, 10);
    // The rectangle covers the layer before and after the change. The new picture reaches 10 + 30
    // - 1 = 39 to the right but only row 11 at the bottom, so 25 comes from the old one; without
    // it the rows the layer gave up would not be redrawn.
    EXPECT_EQ(W0()->dirtyRect.right, 39) << "the new area";
    EXPECT_EQ(W0()->dirtyRect.bottom, 25) << "the old area";

    // An empty part: the decode fails at once, the pixels stay, the layer is marked.
    const std::vector<uint32_t> before = LayerPixels(Layer());
    ForgetMarks();
    ShowJpegSetPart(node, 2);
    EXPECT_EQ(LayerPixels(Layer()), before);
    EXPECT_EQ(W0()->changed, 1);
}

TEST_F(JpegSetShowTest, ASideAbove8192IsRefusedNamingTheContainer)
{
    node = MakeLayer("sized", 4, 4, 0x01020304u);
    JpegSetSpec spec;
    // One side at 8193, a single pixel above the limit, is enough for the refusal, even though the
    // other is only 8.
    spec.parts = {{TestJpeg(8193, 8, 1, 1), {}, 0, {}, {}, {}}, {TestJpeg(8, 8, 3, 2), {}, 0, {}, {}, {}}};
    Load(spec);
    ShowJpegSetPart(node, 0);
    // The streams have no names of their own, so the message carries the name the container was
    // loaded under.
    EXPECT_EQ(LastMessage(), "#100091 [set.dat]");
    EXPECT_EQ(LayerPixels(Layer()), std::vector<uint32_t>(16, 0x01020304u));
    // A good part of the same container must still show after the refusal.
    ShowJpegSetPart(node, 1);
    ExpectShown(spec.parts[1].colour, nullptr);
}

TEST_F(JpegSetShowTest, TheDecompressorRecoversFromEveryFailure)
{
    const Bytes good = TestJpeg(16, 16, 3, 1), goodAlpha = TestJpeg(16, 16, 1, 2);
    struct Bad {
        const char* name;
        JpegSetPartSpec part;
        // What the colour decode returns: 0 when it completes, -2 when the stream fails. Running
        // out of memory is told apart as -1, in the test below.
        int colourResult;
    };
    const Bad bads[] = {
        {"a stream failing at its header", {Garbage(300), {}, 0, {}, {}, {}}, -2},
        {"a stream failing at its end", {BadTableAtTheEnd(TestJpeg(8, 8, 3, 3)), {}, 0, {}, {}, {}}, -2},
        {"a damaged alpha stream", {TestJpeg(8, 8, 3, 3), Garbage(200), 0, {}, {}, {}}, 0},
    };
    for (bool first : {true, false})
        for (const Bad& bad : bads) {
            SCOPED_TRACE(std::string(bad.name) + (first ? ", first decode" : ", later decode"));
            JpegSetSpec spec;
            spec.alphaFlag = 1;
            spec.parts = {bad.part, {good, goodAlpha, 0, {}, {}, {}}};
            Load(spec);
            // In the second round a good picture is decoded right before the bad one, so the
            // failure also meets a layer that already holds an image.
            if (!first) ShowJpegSetPart(node, 1);
            const uint8_t* colour = g_jpegSetData + g_jpegSetOffsets[0];
            EXPECT_EQ(DecodeJpegToLayer(colour, g_jpegSetColourSizes[0], node), bad.colourResult);
            if (bad.colourResult == 0) {
                // Reached only when the colour stream decoded, so the failure is that of the alpha
                // stream alone.
                EXPECT_EQ(DecodeAlphaJpegToLayer(colour + g_jpegSetColourSizes[0], g_jpegSetAlphaSizes[0], node), -2);
            }
            // The garbage stream is 300 bytes long, so this leaves only the stream with the bad
            // table at its end; the garbage never yields a row to compare.
            if (bad.colourResult == -2 && bad.part.colour.size() != 300) {
                // Every row was written before the end failed.
                const JpegReference ref = DecodeJpegReference(TestJpeg(8, 8, 3, 3));
                EXPECT_EQ(LayerPixels(Layer()), ExpectedColourPixels(ref));
            }
            // The good part follows without a reload, so it can only appear if the failure left
            // the decompressor usable.
            ShowJpegSetPart(node, 1);
            ExpectShown(good, &goodAlpha);
        }
}

TEST_F(JpegSetShowTest, NoMemoryForTheImageMidDecodeLeavesTheLayerAndTheDecompressorWhole)
{
    node = MakeLayer("sized", 4, 4, 0x01020304u);
    // The size must differ from the layer's 4 x 4: a picture of the same size would reuse the
    // buffer and never reach the refused allocation.
    const Bytes big = TestJpeg(16, 16, 3, 1);
    JpegSetSpec spec;
    spec.parts = {{big, {}, 0, {}, {}, {}}};
    Load(spec);
    SetLayerPixelsAllocRefusal(RefuseAll);
    EXPECT_EQ(DecodeJpegToLayer(g_jpegSetData + g_jpegSetOffsets[0], g_jpegSetColourSizes[0], node), -1);
    // Lifted before the last show, which needs the 16 x 16 buffer that was just refused.
    SetLayerPixelsAllocRefusal(nullptr);
    const std::string text = g_errorMessageText;
    EXPECT_NE(text.find("メモリ不足のため[%s]ファイルを"), std::string::npos) << "reported without a file name";
    // The old size and pixels must survive together, since a new size over the old 4 x 4 buffer
    // would make later reads run past its end.
    EXPECT_EQ(Layer()->width, 4);
    EXPECT_EQ(LayerPixels(Layer()), std::vector<uint32_t>(16, 0x01020304u));
    ShowJpegSetPart(node, 0);
    ExpectShown(big, nullptr);
}
