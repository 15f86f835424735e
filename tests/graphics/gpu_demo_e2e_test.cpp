// The real program on the demo game drawn with drawing method 0 (the GPU device at level 3, llvmpipe),
// headless: it runs without a box about GPU drawing, and each captured present is within 6 per channel
// of the same present of the processor-drawn demo (level 3's cubic weights sharpen by about 1 %).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/game_folder.h"
#include "tests/support/ppm_frame.h"

namespace {

namespace fs = std::filesystem;

// Runs the demo of `source` in a copy; the captured presents are <folder>present<n>.ppm.
int RunDemo(const std::string& source, GameFolder& folder)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(source))
        fs::copy(entry.path(), fs::path(folder.native) / entry.path().filename(), fs::copy_options::recursive);
    const std::string program = CopyProgramInto(folder, ORVANE_BINARY);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("LP_NUM_THREADS", "2", 1);
    setenv("ORVANE_HEADLESS_CAPTURE", (folder.native + "present").c_str(), 1);
    setenv("ORVANE_HEADLESS_CAPTURE_AT", "2,30", 1);
    setenv("ORVANE_HEADLESS_REPORT", (folder.native + "report.txt").c_str(), 1);
    UseOwnInstanceNamespace("gpudemo");
    const int pid = StartChild({program});
    const int status = pid > 0 ? WaitChild(pid, 120000) : -2;
    if (status == -1) KillChild(pid);
    unsetenv("ORVANE_HEADLESS_CAPTURE");
    unsetenv("ORVANE_HEADLESS_CAPTURE_AT");
    unsetenv("ORVANE_HEADLESS_REPORT");
    return status;
}

TEST(GpuDemoEndToEnd, MethodZeroDrawsTheSceneWithoutABoxCloseToTheProcessorFrames)
{
    GameFolder gpu{false}, processor{false};
    ASSERT_EQ(RunDemo(std::string(ORVANE_DEMO_GAME) + "-gpu", gpu), 0);
    ASSERT_EQ(RunDemo(ORVANE_DEMO_GAME, processor), 0);
    std::ifstream in(gpu.native + "report.txt");
    std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(report.find("GPU"), std::string::npos) << report;
    EXPECT_EQ(report.find("[DX]"), std::string::npos) << report;
    for (int n : {2, 30}) {
        SCOPED_TRACE(n);
        PpmFrame a, b;
        ASSERT_TRUE(ReadPpm(gpu.native + "present" + std::to_string(n) + ".ppm", &a));
        ASSERT_TRUE(ReadPpm(processor.native + "present" + std::to_string(n) + ".ppm", &b));
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        int worst = 0;
        for (size_t i = 0; i < a.rgb.size(); i++) worst = std::max(worst, std::abs(int(a.rgb[i]) - int(b.rgb[i])));
        EXPECT_LE(worst, 6);
    }
}

}  // namespace
