// The sdl audio output on SDL's dummy drivers: the callback mixes in real time, so playing buffers move
// their cursors, and calls from this thread race the callback (run under TSan too).
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include <unistd.h>

#include "platform/audio.h"
#include "platform/platform.h"

namespace {

struct ThreadedSdlAudio : ::testing::Test {
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (PlatformInitWith(PLATFORM_SDL) != 0) GTEST_SKIP() << "SDL's dummy video driver does not start";
        if (AudioOpen() != 0) GTEST_SKIP() << "SDL's dummy audio driver does not start";
    }
    void TearDown() override
    {
        AudioClose();
        PlatformShutdown();
    }
};

TEST_F(ThreadedSdlAudio, CallbackMovesCursorsWhileCallsRaceIt)
{
    int id = AudioBufferCreate({2, 16, 44100, 4}, 44100 * 4);
    ASSERT_GT(id, 0);
    ASSERT_EQ(AudioBufferPlay(id), 0);
    std::vector<int16_t> block(4410 * 2, 300);
    uint32_t first = 0, cursor = 0;
    AudioBufferGetCursor(id, &first);
    bool moved = false;
    for (int i = 0; i < 400 && !moved; i++) {
        AudioBufferWrite(id, uint32_t(i % 40) * 4410, block.data(), 4410 * 4);
        AudioBufferSetVolume(id, -(i % 30) * 100);
        AudioBufferSetPan(id, (i % 21 - 10) * 500);
        AudioBufferSetFrequency(id, 22050 + uint32_t(i) * 50);
        ASSERT_EQ(AudioBufferGetCursor(id, &cursor), 0);
        ASSERT_LT(cursor, 44100u * 4);
        ASSERT_EQ(cursor % 4, 0u);
        moved = cursor != first;
        usleep(5000);
    }
    EXPECT_TRUE(moved) << "the callback never mixed";
    AudioBufferRelease(id);
}

}  // namespace
