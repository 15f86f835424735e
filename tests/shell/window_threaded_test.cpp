// The drag map while the engine thread runs the frames: a thread standing in for it reloads the map
// layer's pixels (freeing the old ones) and refreshes the copy after each reload, as the frame does after
// the script threads, while the main thread's hit test answers presses. The test reads only the copy, so
// no press reads freed pixels (ASan) or pixels being written (ThreadSanitizer), and every press on a
// pixel that is red in every version of the map hits.
#include "tests/shell/window_commands_test_support.h"

#include <atomic>
#include <thread>

namespace {

using ThreadedDragMap = WindowCmdTest;

TEST_F(ThreadedDragMap, PressesWhileTheMapIsReloadedAndFreed)
{
    LayerRecord* map = Leaf("W0/map", 64, 64, 0xFF000000u);
    SetPixel(map, 10, 10, 0xFF0000FFu);
    g_engineThreadState = 0;
    ASSERT_EQ(Window({Int(0, 0), Str(24, "map")}), 0);
    std::atomic<bool> done{false};
    std::thread frames([&] {
        for (int i = 0; i < 400; i++) {
            const int32_t side = i % 2 ? 64 : 96;
            map->width = map->height = side;
            uint8_t* p = AllocLayerPixels(map->pixels, side, side, "map");
            for (int64_t k = 0; k < int64_t(side) * side; k++) {
                const uint32_t black = 0xFF000000u;
                std::memcpy(p + k * 4, &black, 4);
            }
            SetPixel(map, 10, 10, 0xFF0000FFu);
            RefreshDragMapCopy();
        }
        done = true;
    });
    int presses = 0, misses = 0;
    while (!done || presses < 100) {
        presses++;
        misses += DragMapTest(main->hwnd, 10, 10, main) != 1;
        EXPECT_EQ(DragMapTest(main->hwnd, 11, 10, main), 0);
    }
    frames.join();
    g_engineThreadState = -1;
    EXPECT_EQ(misses, 0) << "of " << presses << " presses";
}

}  // namespace
