// The scripts' generator against std::mt19937 and the published MT19937 values, and its one seeding at
// start-up from the clock.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "graphics/pixel_filters.h"
#include "platform/headless/control.h"
#include "script/random_numbers.h"
#include "shell/process_shell.h"
#include "tests/support/headless.h"

namespace {

// Checks the scripts' random generator against known first outputs and against std::mt19937, then
// checks how start-up seeds it. Seeding fills the shared state g_mtState and sets g_mtIndex, and
// each draw moves on from there, so every test seeds before it draws.
TEST(RandomNumbers, PublishedValues)
{
    SeedMersenneTwister(5489);
    EXPECT_EQ(GenerateRandom32(), 3499211612u);
    EXPECT_EQ(GenerateRandom32(), 581869302u);
    EXPECT_EQ(GenerateRandom32(), 3890346734u);
    // Three outputs are read above and 9996 are discarded here, so the next is the 10000th, the
    // one the C++ standard gives for std::mt19937.
    for (int k = 4; k < 10000; k++) GenerateRandom32();
    EXPECT_EQ(GenerateRandom32(), 4123659995u);
    const struct {
        uint32_t seed, first;
    } firsts[] = {{0, 2357136044u}, {1, 1791095845u}, {0xFFFFFFFFu, 419326371u}};
    for (const auto& f : firsts) {
        SeedMersenneTwister(f.seed);
        EXPECT_EQ(GenerateRandom32(), f.first) << f.seed;
    }
}

TEST(RandomNumbers, SameAsTheStandardGeneratorAcrossRegenerations)
{
    for (uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu}) {
        SeedMersenneTwister(seed);
        EXPECT_EQ(g_mtIndex, MT_STATE_WORDS);
        std::mt19937 reference(seed);
        // The state is generated anew every MT_STATE_WORDS outputs; the two extra draws reach past
        // the fourth generation.
        for (int k = 0; k < 3 * MT_STATE_WORDS + 2; k++)
            ASSERT_EQ(GenerateRandom32(), reference()) << "seed " << seed << " output " << k + 1;
    }
}

TEST(RandomNumbers, StartUpSeedsFromTheClockOnce)
{
    HeadlessPlatform platform;
    HeadlessSetClock(12345);
    InitEngineTables();
    uint32_t seeded[MT_STATE_WORDS];
    std::memcpy(seeded, g_mtState, sizeof seeded);
    SeedMersenneTwister(12345);
    EXPECT_EQ(std::memcmp(seeded, g_mtState, sizeof seeded), 0);
    // A second set-up seeds nothing; the diffusion filter's generator is its own.
    HeadlessSetClock(99999);
    InitEngineTables();
    for (int k = 0; k < 100; k++) NextDiffusionRandom();
    EXPECT_EQ(std::memcmp(seeded, g_mtState, sizeof seeded), 0);
    // The index still stands at the end of the state, as seeding left it, so nothing has been
    // drawn.
    EXPECT_EQ(g_mtIndex, MT_STATE_WORDS);
    std::mt19937 reference(12345);
    EXPECT_EQ(GenerateRandom32(), reference());
}

}  // namespace
