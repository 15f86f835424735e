// Diffusion with a scripted sequence of numbers against a reference that walks both sweeps, the colours
// it keeps, and the owned generator's recurrence.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "tests/graphics/pixel_filter_test_support.h"

namespace {

// The scripted numbers: a fixed pseudo-random walk of 0..32767 that the engine and the reference read in
// the same order.
uint32_t g_scriptState = 0;
int32_t ScriptedNumber()
{
    // Unsigned arithmetic wraps at 32 bits, which keeps the walk well defined. The shift drops the
    // 9 lowest bits and the remainder keeps the next 15: from state 0 the states 1 and 69070 give
    // the numbers 0 and 134.
    g_scriptState = g_scriptState * 69069u + 1u;
    return int32_t((g_scriptState >> 9) % 32768u);
}

// B, G, R of every pixel, sorted; and the alpha bytes in place.
std::vector<uint32_t> SortedColours(const ref::Image& im)
{
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < im.px.size(); i += 4)
        colours.push_back(uint32_t(im.px[i]) | uint32_t(im.px[i + 1]) << 8 | uint32_t(im.px[i + 2]) << 16);
    // Sorting removes the positions but keeps duplicates, so two equal lists mean the same
    // colours, each as often as before.
    std::sort(colours.begin(), colours.end());
    return colours;
}
std::vector<uint8_t> Alphas(const ref::Image& im)
{
    std::vector<uint8_t> alphas;
    for (size_t i = 3; i < im.px.size(); i += 4) alphas.push_back(im.px[i]);
    return alphas;
}

TEST_F(PixelFilterWorld, DiffusionWithAScriptedSequenceMatchesTheReference)
{
    // The source stays installed across all the cases below and is taken out again at the end of
    // the test.
    SetDiffusionRandomSource(ScriptedNumber);
    const ImageSize sizes[] = {{5, 4}, {6, 7}, {1, 9}, {25, 25}};
    uint32_t seed = 50;
    for (const ImageSize& size : sizes)
        for (const auto& [regionName, region] : FilterRegions(size.w, size.h))
            for (int32_t v : {0, 1, 2, 3, 4, 9, 40})
                for (int32_t mode : {0, 1}) {
                    SCOPED_TRACE(testing::Message() << size.w << " x " << size.h << ", " << regionName << ", value "
                                                    << v << ", layer mode " << mode);
                    const ref::Image image = ref::RandomImage(size.w, size.h, seed++);
                    // The state is set to the same seed before the reference and again before the
                    // engine. Both draw from this one global, so without the second reset the
                    // engine would continue where the reference stopped.
                    g_scriptState = seed;
                    const ref::Image want = ref::Diffuse(image, region, v, [] { return int64_t(ScriptedNumber()); });
                    g_scriptState = seed;
                    ObjectNode* src = AddPictureLayer("W0/src", image, 1);
                    // Layer mode 1 writes to a separate output layer; mode 0 gets no output and
                    // changes the source itself, which decides where the result is read from
                    // below.
                    ObjectNode* out = mode ? AddEmptyLayer("W0/out") : nullptr;
                    ASSERT_EQ(ApplyPixelFilter(FILTER_DIFFUSE, src, out, region.x1, region.y1, region.x2, region.y2,
                                               v, mode, 0),
                              0);
                    const ref::Image got = ImageOf(Rec(mode ? out : src));
                    EXPECT_EQ(FirstDifference(got, want), "");
                    const ref::Image before = ref::Copy(image, region);
                    // Diffusion only moves colours about, so none may be lost, mixed or doubled.
                    // The alpha bytes don't travel with them.
                    EXPECT_EQ(SortedColours(got), SortedColours(before)) << "colours counted with multiplicity";
                    EXPECT_EQ(Alphas(got), Alphas(before)) << "alpha bytes in place";
                    // Values 0 and 1 must leave the pixels as they were.
                    if (v < 2) {
                        EXPECT_EQ(FirstDifference(got, before), "");
                    }
                    if (out) FreeLayerNode(out);
                    FreeLayerNode(src);
                }
    // Null hands the filter back to its own generator, which later tests rely on.
    SetDiffusionRandomSource(nullptr);
}

TEST_F(PixelFilterWorld, DiffusionGeneratorFollowsTheStandardsRecurrence)
{
    for (uint32_t seed : {0u, 1u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        SeedDiffusionRandom(seed);
        // 64 bits hold the largest product, 4294967295 * 1103515245, so the remainder is exact.
        // Seed 1 gives 1103527590 first, and 1103527590 / 65536 = 16838 is the first number.
        uint64_t next = seed;
        for (int i = 0; i < 1000; ++i) {
            next = (next * 1103515245u + 12345u) % 4294967296u;
            EXPECT_EQ(NextDiffusionRandom(), int32_t((next / 65536) % 32768)) << "number " << i;
        }
    }
}

TEST_F(PixelFilterWorld, DiffusionGeneratorDrivesTheFilterWhenNoSequenceIsScripted)
{
    const ref::Image image = ref::RandomImage(6, 6, 99);
    const ref::Region whole{0, 0, 5, 5};
    uint64_t next = 12345;
    // The lambda holds next by reference, so the recurrence moves on with each draw the reference
    // makes.
    const ref::Image want = ref::Diffuse(image, whole, 4, [&next] {
        next = (next * 1103515245u + 12345u) % 4294967296u;
        return int64_t((next / 65536) % 32768);
    });
    // This must be the value next started from, and it must come before the filter runs, or the
    // two sequences differ.
    SeedDiffusionRandom(12345);
    ObjectNode* src = AddPictureLayer("W0/src", image, 0);
    ASSERT_EQ(ApplyPixelFilter(FILTER_DIFFUSE, src, nullptr, 0, 0, 5, 5, 4, 0, 0), 0);
    EXPECT_EQ(FirstDifference(ImageOf(Rec(src)), want), "");
}

}  // namespace

namespace {

// The engine tables' set-up seeds the generator with the calendar seconds cut to 32 bits: its first
// number is the recurrence's first from one of the seconds read around the set-up.
TEST(PixelFilterSeed, EngineTablesSeedTheGeneratorWithTheWallClock)
{
    HeadlessPlatform platform;
    // The clock may tick during the set-up, so it is read on both sides and a match with any
    // second in between counts.
    const int64_t before = ClockWallSeconds();
    InitEngineTables();
    const int64_t after = ClockWallSeconds();
    // This has to be the first draw after the set-up, since each draw moves the generator on.
    const int32_t first = NextDiffusionRandom();
    bool matched = false;
    for (int64_t seconds = before; seconds <= after; ++seconds) {
        // The inner cast cuts the seconds to 32 bits before they are widened for the product.
        const uint64_t next = (uint64_t(uint32_t(seconds)) * 1103515245u + 12345u) % 4294967296u;
        if (int32_t((next / 65536) % 32768) == first) matched = true;
    }
    EXPECT_TRUE(matched) << "first number " << first << " from seconds " << before << " to " << after;
}

}  // namespace

namespace {

int32_t g_numbersDrawn = 0;
int32_t CountedNumber()
{
    // The count is the point here; the constant 7 makes the engine and the reference see equal
    // numbers however many they draw.
    ++g_numbersDrawn;
    return 7;
}

// Passes past the image's last cell draw no numbers, however many the value asks for.
TEST_F(PixelFilterWorld, DiffusionPassesBeyondTheImageDrawNothing)
{
    SetDiffusionRandomSource(CountedNumber);
    const ref::Image image = ref::RandomImage(5, 4, 77);
    int64_t drawn = 0;
    // The reference runs with 12 while the engine gets INT32_MAX. On a 5 x 4 image both must give
    // the same picture from the same number of draws, so the passes beyond add nothing. The comma
    // expression counts a draw, then yields 7.
    const ref::Image want = ref::Diffuse(image, {0, 0, 4, 3}, 12, [&drawn] { return ++drawn, int64_t(7); });
    ObjectNode* src = AddPictureLayer("W0/src", image, 0);
    ASSERT_EQ(ApplyPixelFilter(FILTER_DIFFUSE, src, nullptr, 0, 0, 4, 3, INT32_MAX, 0, 0), 0);
    EXPECT_EQ(FirstDifference(ImageOf(Rec(src)), want), "");
    EXPECT_EQ(g_numbersDrawn, drawn);
    SetDiffusionRandomSource(nullptr);
}

}  // namespace
