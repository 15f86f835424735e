// The scalers' rows on the render workers: one worker and two give the reference's image for target
// heights 1 (worker 0 gets no row of two), 3 and 8191, and a job routine writes its own band of rows and
// nothing else.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/startup.h"
#include "shell/process_shell.h"
#include "graphics/render_worker.h"
#include "graphics/scale_images.h"
#include "tests/graphics/compositor_test_support.h"
#include "tests/graphics/scale_reference.h"

namespace {

constexpr int32_t SRC_W = 5, SRC_H = 3, DST_W = 7;
constexpr uint8_t MARKER = 0xCD;

struct WorkerCase {
    int workers;
    int32_t dstH;
};

class ThreadedScaleOnWorkers : public ::testing::TestWithParam<WorkerCase> {};

TEST_P(ThreadedScaleOnWorkers, NearestAndBilinearMatchTheReference)
{
    const WorkerCase c = GetParam();
    TestRenderWorkers workers(c.workers);
    const std::vector<uint8_t> src = PatternedSource(SRC_W, SRC_H);
    // One row above the source, so that the outside rows are cleared around the posted band.
    std::vector<uint8_t> out(size_t(DST_W) * size_t(c.dstH) * 4, MARKER);
    const ReferenceNearest nearest{-1, -1, 4, 2, DST_W, c.dstH};
    ScaleImageNearest(out.data(), src.data(), nearest.x1, nearest.y1, nearest.x2, nearest.y2, SRC_W, SRC_H,
                      DST_W, c.dstH);
    EXPECT_TRUE(out == ReferenceScaleNearest(src, SRC_W, SRC_H, nearest)) << "nearest";

    const ReferenceBilinear bilinear{-120, -30, 400, 200, DST_W * 100, c.dstH * 100};
    std::fill(out.begin(), out.end(), MARKER);
    ScaleImageBilinearSimd(out.data(), src.data(), bilinear.x1c, bilinear.y1c, bilinear.x2c, bilinear.y2c,
                           SRC_W, SRC_H, bilinear.w100, bilinear.h100);
    EXPECT_TRUE(out == ReferenceScaleBilinear(src, SRC_W, SRC_H, bilinear, true)) << "bilinear";
}

INSTANTIATE_TEST_SUITE_P(Heights, ThreadedScaleOnWorkers,
                         ::testing::Values(WorkerCase{1, 1}, WorkerCase{2, 1}, WorkerCase{1, 3}, WorkerCase{2, 3},
                                           WorkerCase{1, 8191}, WorkerCase{2, 8191}),
                         [](const ::testing::TestParamInfo<WorkerCase>& info) {
                             return std::to_string(info.param.workers) + "Workers_Height" +
                                    std::to_string(info.param.dstH);
                         });

// The record of worker 1 with the band [2, 5) of a 7-row target: only those rows are written, and in each
// only the inside columns [1, 6) are computed; the others are cleared.
TEST(ScaleJobRoutines, WriteTheirBandOnly)
{
    const std::vector<uint8_t> src = PatternedSource(SRC_W, SRC_H);
    const int32_t dstH = 7;
    for (int32_t kind : {JOB_SCALE_NEAREST, JOB_SCALE_BILINEAR}) {
        SCOPED_TRACE(kind);
        // A full scale on the calling thread builds the tables and gives the expected rows.
        std::vector<uint8_t> want(size_t(DST_W) * dstH * 4, MARKER);
        if (kind == JOB_SCALE_NEAREST)
            ScaleImageNearest(want.data(), src.data(), 0, 0, 4, 2, SRC_W, SRC_H, DST_W, dstH);
        else
            ScaleImageBilinearSimd(want.data(), src.data(), 0, 0, 400, 200, SRC_W, SRC_H, DST_W * 100, dstH * 100);

        std::vector<uint8_t> out(want.size(), MARKER);
        RenderJob& job = g_renderJobs[1];
        job.workerIndex = 1;
        job.kind = kind;
        job.firstRow = 2;
        job.endRow = 5;
        job.firstColumn = 1;
        job.endColumn = 6;
        job.scaleLeft = 0;
        job.scaleTop = 0;
        job.scaleRight = kind == JOB_SCALE_NEAREST ? 4 : 400;
        job.scaleBottom = kind == JOB_SCALE_NEAREST ? 2 : 200;
        job.sourceWidth = SRC_W;
        job.sourceHeight = SRC_H;
        job.targetWidth = kind == JOB_SCALE_NEAREST ? DST_W : DST_W * 100;
        job.targetHeight = kind == JOB_SCALE_NEAREST ? dstH : dstH * 100;
        job.targetImage = out.data();
        job.sourceImage = src.data();
        RunRenderJob(1);
        for (int32_t y = 0; y < dstH; y++)
            for (int32_t x = 0; x < DST_W; x++) {
                const uint8_t* got = &out[(size_t(y) * DST_W + x) * 4];
                uint8_t expected[4] = {MARKER, MARKER, MARKER, MARKER};
                if (y >= 2 && y < 5) {
                    if (x >= 1 && x < 6) std::memcpy(expected, &want[(size_t(y) * DST_W + x) * 4], 4);
                    else std::memset(expected, 0, 4);
                }
                EXPECT_EQ(std::memcmp(got, expected, 4), 0) << "(" << x << ", " << y << ")";
            }
    }
}

}  // namespace
