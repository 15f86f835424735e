// Loading JPEG-set containers: the mask's known answers, the writer's containers read back, and a table
// of damaged containers that must each be refused with 104010 before a byte changes, with nothing
// loaded and the header values of the last good load kept.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/jpeg_set_format.h"
#include "jpeg_set_test_support.h"

namespace {

// Two parts with alpha: a 16 x 16 picture stored after an 8 x 8 one, with a gap between them.
JpegSetSpec TwoPartsWithAlpha()
{
    JpegSetSpec spec;
    spec.alphaFlag = 1;
    spec.values[0] = 11;
    spec.values[1] = -22;
    spec.values[2] = 33;
    spec.parts.push_back({TestJpeg(16, 16, 3, 1), TestJpeg(16, 16, 1, 2), 0, {}, {}, {}});
    spec.parts.push_back({TestJpeg(8, 8, 3, 3), TestJpeg(8, 8, 1, 4), 0, {}, {}, {}});
    // Part 0 is stored last, so these five bytes lie between the end of part 1's alpha stream and
    // part 0's colour stream.
    spec.parts[0].gapBefore = 5;
    // File order is the reverse of table order, so the loader must compare the parts by offset and
    // not by index.
    spec.storeOrder = {1, 0};
    return spec;
}

// The range is not checked: offset + size must lie within the image.
Bytes Stored(const Bytes& image, uint32_t offset, size_t size) { return Bytes(image.begin() + offset, image.begin() + offset + long(size)); }

}  // namespace

TEST(JpegSetMaskTest, KnownAnswers)
{
    EXPECT_EQ(JPEG_SET_MASK[0], 0x16);
    EXPECT_EQ(JPEG_SET_MASK[1], 0x73);
    EXPECT_EQ(JPEG_SET_MASK[255], 0xC2);
    EXPECT_EQ(JPEG_SET_MASK[256], 0x75);
    EXPECT_EQ(JPEG_SET_MASK[1000], 0x08);
    // Position 5000 of a stream takes the mask byte of 5000 - 4093.
    Bytes run(5001, 0);
    // A run of zeros comes out as the mask bytes themselves, so the result can be compared with
    // the table directly; here 5000 - 4093 = 907.
    ApplyJpegSetMask(run.data(), run.size());
    EXPECT_EQ(run[5000], JPEG_SET_MASK[5000 - JPEG_SET_MASK_PERIOD]);
    EXPECT_EQ(run[0], 0x16);
}

TEST_F(JpegSetTest, TheWritersContainerLoadsWithEveryStreamUnscrambled)
{
    const JpegSetSpec spec = TwoPartsWithAlpha();
    const JpegSetFile file = BuildJpegSet(spec);
    // Proves that the input really is scrambled; otherwise the comparisons after the load would
    // pass even if nothing were unmasked.
    EXPECT_NE(Stored(file.bytes, file.offsets[0], 4), Bytes(spec.parts[0].colour.begin(), spec.parts[0].colour.begin() + 4))
        << "the stored stream is scrambled";
    ASSERT_EQ(LoadJpegSetImage(file.bytes, "set.dat"), 0);
    EXPECT_EQ(g_jpegSetCount, 2);
    EXPECT_EQ(g_jpegSetAlphaFlag, 1);
    EXPECT_EQ(g_jpegSetValues[0], 11);
    EXPECT_EQ(g_jpegSetValues[1], -22);
    EXPECT_EQ(g_jpegSetValues[2], 33);
    for (size_t i = 0; i < 2; i++) {
        const JpegSetPartSpec& part = spec.parts[i];
        // Offsets and sizes are asserted, not just expected, because the memory comparisons below
        // read through them and a wrong value could run off the buffer.
        ASSERT_EQ(g_jpegSetOffsets[i], file.offsets[i]);
        ASSERT_EQ(g_jpegSetColourSizes[i], int32_t(part.colour.size()));
        ASSERT_EQ(g_jpegSetAlphaSizes[i], int32_t(part.alpha.size()));
        EXPECT_EQ(0, std::memcmp(g_jpegSetData + file.offsets[i], part.colour.data(), part.colour.size()));
        // The alpha stream has no offset of its own in the table: it starts right where the colour
        // stream ends.
        EXPECT_EQ(0, std::memcmp(g_jpegSetData + file.offsets[i] + part.colour.size(), part.alpha.data(), part.alpha.size()))
            << "the alpha stream counts mask positions from its own first byte";
    }
    ReleaseJpegSet();
    EXPECT_EQ(g_jpegSetData, nullptr);
    EXPECT_EQ(g_jpegSetCount, 0);
    EXPECT_EQ(g_jpegSetValues[1], -22) << "the header values stay after a release";
}

TEST_F(JpegSetTest, DamagedContainersAreRefusedWithNothingLoaded)
{
    const JpegSetSpec base = TwoPartsWithAlpha();
    const size_t size = BuildJpegSet(base).bytes.size();
    // A damage function changes a copy of the good spec before the container is built, so each
    // case differs from a loadable file in one respect.
    struct Case {
        std::string name;
        std::function<void(JpegSetSpec&)> damage;
    };
    // The count 357913942 is chosen because 12 times it is 4294967304, which is 8 in 32 bits, so a
    // table check done in 32 bits would pass. For the stream cases the layout matters: part 0 lies
    // last, so one more byte of its alpha passes the end of the file, while part 1's alpha must
    // grow by the gap of 5 plus 1 to touch part 0's first byte.
    std::vector<Case> cases = {
        {"n = 357913942 (12n wraps in 32 bits)", [](JpegSetSpec& s) { s.count = 357913942; }},
        {"n = INT32_MAX", [](JpegSetSpec& s) { s.count = INT32_MAX; }},
        {"offset 0xFFFFFFFF", [](JpegSetSpec& s) { s.parts[1].offset = 0xFFFFFFFFu; }},
        {"offset at the size", [size](JpegSetSpec& s) { s.parts[0].offset = uint32_t(size); }},
        {"offset inside the tables", [](JpegSetSpec& s) { s.parts[1].offset = 40; }},
        {"offset at 0", [](JpegSetSpec& s) { s.parts[1].offset = 0; }},
        {"colour size INT32_MAX", [](JpegSetSpec& s) { s.parts[0].colourSize = INT32_MAX; }},
        {"alpha size INT32_MAX", [](JpegSetSpec& s) { s.parts[1].alphaSize = INT32_MAX; }},
        {"the last part ends a byte past the end",
         [](JpegSetSpec& s) { s.parts[0].alphaSize = int32_t(s.parts[0].alpha.size()) + 1; }},
        // Part 1 is stored first, right behind the tables.
        {"equal offsets", [](JpegSetSpec& s) { s.parts[0].offset = JPEG_SET_HEADER_BYTES + 2 * JPEG_SET_TABLE_ENTRY_BYTES; }},
        {"one shared byte",
         [](JpegSetSpec& s) { s.parts[1].alphaSize = int32_t(s.parts[1].alpha.size() + s.parts[0].gapBefore) + 1; }},
        {"an alpha stream over the next colour stream",
         [](JpegSetSpec& s) { s.parts[1].alphaSize = int32_t(s.parts[1].alpha.size() + 5 + 100); }},
    };
    // Tries every shorter length, from an empty file to one missing only its last byte. The
    // streams end exactly at the end of the file, so even that last cut must be refused. The
    // lambda captures cut by value because it runs after this loop has ended.
    for (size_t cut = 0; cut < size; cut++)
        cases.push_back({"cut at " + std::to_string(cut), [cut](JpegSetSpec& s) { s.cutAt = cut; }});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good load comes before every case, so that the refusal has a container to drop and
        // header values to keep.
        ASSERT_EQ(LoadJpegSetImage(BuildJpegSet(base).bytes, "good.dat"), 0);
        JpegSetSpec damaged = base;
        // These differ from the good container's 11, -22, 33 and flag 1, so a loader that stored
        // the header before checking the tables would be caught below.
        damaged.values[0] = 1;
        damaged.values[1] = 2;
        damaged.values[2] = 3;
        damaged.alphaFlag = 0;
        c.damage(damaged);
        ScriptWorld::ClearErrors();
        const JpegSetFile file = BuildJpegSet(damaged);
        EXPECT_EQ(LoadJpegSetImage(file.bytes, "bad.dat"), -1);
        EXPECT_TRUE(LastReportedUnreadable("bad.dat")) << "104010 naming the file, and no report after it";
        // The good container loaded above is gone too: a refused load does not fall back to the
        // previous one.
        EXPECT_EQ(g_jpegSetData, nullptr);
        EXPECT_EQ(g_jpegSetCount, 0);
        EXPECT_EQ(g_jpegSetAlphaFlag, 1);
        EXPECT_EQ(g_jpegSetValues[0], 11);
        EXPECT_EQ(g_jpegSetValues[2], 33);
    }
}

TEST_F(JpegSetTest, ContainersThatBendTheLayoutStillLoad)
{
    struct Case {
        std::string name;
        std::function<void(JpegSetSpec&)> change;
        int32_t count;
    };
    // A stream without bytes needs no place in the file, so its offset is not held against the
    // container: both 0xFFFFFFFF and 3, inside the header, load once the part's sizes are 0 or
    // negative.
    const std::vector<Case> cases = {
        {"the streams end exactly at the end", [](JpegSetSpec&) {}, 2},
        {"an empty part at offset 0xFFFFFFFF",
         [](JpegSetSpec& s) {
             s.parts[1].offset = 0xFFFFFFFFu;
             s.parts[1].colourSize = 0;
             s.parts[1].alphaSize = 0;
         },
         2},
        {"negative sizes are empty streams",
         [](JpegSetSpec& s) {
             s.parts[1].offset = 3;
             s.parts[1].colourSize = -1;
             s.parts[1].alphaSize = INT32_MIN;
         },
         2},
        {"n = 0", [](JpegSetSpec& s) { s.count = 0; }, 0},
        {"n = -3", [](JpegSetSpec& s) { s.count = -3; }, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegSetSpec spec = TwoPartsWithAlpha();
        c.change(spec);
        ScriptWorld::ClearErrors();
        EXPECT_EQ(LoadJpegSetImage(BuildJpegSet(spec).bytes, "set.dat"), 0);
        // The data pointer, not the count, tells whether a container is loaded: it is set even for
        // n = 0 and n = -3.
        EXPECT_NE(g_jpegSetData, nullptr);
        // A negative count is kept as stored and not raised to 0, so code that loops over the
        // parts must cope with it.
        EXPECT_EQ(g_jpegSetCount, c.count);
        EXPECT_EQ(ScriptWorld::LastError(), 0);
    }
}

TEST_F(JpegSetTest, AShortFileIsRefusedAndAMissingOneReportsTheLoaderFirst)
{
    EXPECT_EQ(LoadJpegSetImage(Bytes(31, 0), "short.dat"), -1);
    EXPECT_TRUE(LastReportedUnreadable("short.dat"));
    // The dialogs and the shown flag are reset so that the count below covers the second load
    // alone.
    HeadlessClearDialogs();
    g_errorShown = 0;
    EXPECT_EQ(LoadJpegSet("missing.dat"), -1);
    EXPECT_TRUE(LastReportedUnreadable("missing.dat"));
    const std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
    // Two reports, one dialog: the loader's text is in the dialog, while the later 104010 is in
    // the last error text.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].rawText.find("[missing.dat]ファイルが"), std::string::npos) << "the loader's own report comes first";
}
