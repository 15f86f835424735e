// The post-and-wait protocol with the render workers: the band split, a group job's steps on the bands,
// many posts from two threads at once with a quit request in between, and the stop signal of shutdown.
// Run under ThreadSanitizer too.
#include <atomic>
#include <thread>
#include <vector>

#include "graphics/compositor.h"
#include "tests/graphics/compositor_test_support.h"
#include "tests/support/watchdog.h"

namespace {

// Named for the ThreadSanitizer set of `make tsan`.
using ThreadedRenderWorkers = LayerWorld;

struct BandRow {
    int workers;
    int32_t rows;
    int32_t first0, end0, first1, end1;
};

TEST_F(ThreadedRenderWorkers, BandsSplitTheRowsBetweenTheWorkers)
{
    const BandRow rows[] = {
        {2, 5, 0, 2, 2, 5},
        {2, 1, 0, 0, 0, 1},
        {2, 0, 0, 0, 0, 0},
        {1, 5, 0, 5, -1, -1},
    };
    for (const BandRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.workers) + " workers, " + std::to_string(row.rows) + " rows");
        TestRenderWorkers workers(row.workers);
        g_renderJobs[1].firstRow = g_renderJobs[1].endRow = -1;
        RenderJob job;
        job.kind = JOB_SCALE_NEAREST;  // no images and no columns: the workers only take their bands
        PostRenderJob(job, 0, row.rows);
        EXPECT_EQ(g_renderJobs[0].firstRow, row.first0);
        EXPECT_EQ(g_renderJobs[0].endRow, row.end0);
        EXPECT_EQ(g_renderJobs[1].firstRow, row.first1);
        EXPECT_EQ(g_renderJobs[1].endRow, row.end1);
        EXPECT_EQ(g_renderJobs[0].workerIndex, 0);
        EXPECT_EQ(g_renderJobs[0].kind, JOB_SCALE_NEAREST);
    }
}

// Two workers draw one opaque child of 5 rows: each row lands once, in the right place.
TEST_F(ThreadedRenderWorkers, ABandedComposeJobWritesEveryRowOnce)
{
    TestRenderWorkers workers(2);
    ObjectNode* a = AddImage("W0/a", 3, 5, 0, 0);
    LayerRecord* child = Rec(a);
    for (int32_t y = 0; y < 5; y++)
        for (int32_t x = 0; x < 3; x++) {
            uint32_t v = 0xFF000000u | uint32_t(y << 8 | x);
            std::memcpy(child->pixels.get() + (y * 3 + x) * 4, &v, 4);
        }
    LayerRecord* canvas = Rec(W0());
    Fill(canvas, 0x11111111u);
    RenderJob job;
    job.kind = JOB_COMPOSE_OPAQUE;
    job.spanWidth = 2;
    job.srcX = 1, job.srcY = 0, job.dstX = 10, job.dstY = 20;
    job.dstLayer = canvas;
    job.srcLayer = child;
    PostRenderJob(job, 0, 5);
    for (int32_t y = 19; y <= 25; y++)
        for (int32_t x = 9; x <= 12; x++) {
            bool inside = x >= 10 && x <= 11 && y >= 20 && y <= 24;
            uint32_t want = inside ? 0xFF000000u | uint32_t((y - 20) << 8 | (x - 9)) : 0x11111111u;
            EXPECT_EQ(PixelAt(canvas, x, y), want) << x << ", " << y;
        }
}

// A group job over canvas rows 3..42 with three steps: a clear of columns 2..9, then two opaque
// children, the second over part of the first. The children cross the workers' band boundary (row 23)
// and the strips' boundaries: each worker must run every step on its own rows only, in step order.
TEST_F(ThreadedRenderWorkers, AGroupJobRunsItsStepsInOrderOnEachWorkersBand)
{
    TestRenderWorkers workers(2);
    LayerRecord* canvas = Rec(W0());
    Fill(canvas, 0x11111111u);
    LayerRecord* first = Rec(AddImage("W0/first", 4, 20, 0, 0));
    LayerRecord* second = Rec(AddImage("W0/second", 3, 6, 0, 0));
    Fill(first, 0xFF0000AAu);
    Fill(second, 0xFF00BB00u);
    RenderJob steps[3];
    steps[0].kind = JOB_CLEAR_AREA;
    steps[0].spanWidth = 8, steps[0].dstX = 2, steps[0].dstY = 3, steps[0].endRow = 40;
    steps[0].dstLayer = canvas;
    steps[1].kind = JOB_COMPOSE_OPAQUE;
    steps[1].spanWidth = 4, steps[1].dstX = 4, steps[1].dstY = 12, steps[1].endRow = 20;
    steps[1].dstLayer = canvas, steps[1].srcLayer = first;
    steps[2].kind = JOB_COMPOSE_OPAQUE;
    steps[2].spanWidth = 3, steps[2].srcX = 0, steps[2].dstX = 6, steps[2].dstY = 20, steps[2].endRow = 6;
    steps[2].dstLayer = canvas, steps[2].srcLayer = second;
    RenderJob job;
    job.kind = JOB_COMPOSE_GROUP;
    job.dstLayer = canvas;
    job.steps = steps;
    job.stepCount = 3;
    PostRenderJob(job, 3, 40);
    EXPECT_EQ(g_renderJobs[0].firstRow, 3);
    EXPECT_EQ(g_renderJobs[0].endRow, 23);
    EXPECT_EQ(g_renderJobs[1].firstRow, 23);
    EXPECT_EQ(g_renderJobs[1].endRow, 43);
    for (int32_t y = 0; y < 48; y++)
        for (int32_t x = 0; x < 12; x++) {
            uint32_t want = 0x11111111u;
            if (x >= 6 && x < 9 && y >= 20 && y < 26) want = 0xFF00BB00u;
            else if (x >= 4 && x < 8 && y >= 12 && y < 32) want = 0xFF0000AAu;
            else if (x >= 2 && x < 10 && y >= 3 && y < 43) want = 0u;
            ASSERT_EQ(PixelAt(canvas, x, y), want) << x << ", " << y;
        }
}

// The frame's thread and the main thread's redraws post at the same time; the post lock keeps their
// jobs apart. A quit request comes in the middle: the workers go on serving every post (ending there
// would leave the next post waiting for an acknowledge for ever), and end on shutdown's stop signal.
TEST_F(ThreadedRenderWorkers, ManyPostsFromTwoThreadsWithAQuitRequestInBetween)
{
    TestRenderWorkers workers(2);
    constexpr int POSTS = 400;
    std::vector<LayerRecord*> canvases;
    LayerRecord* child = Rec(AddImage("W0/src", 8, 8, 0, 0));
    Fill(child, 0xFF336699u);
    for (int t = 0; t < 2; t++) {
        std::string path = "W0/canvas" + std::to_string(t);
        canvases.push_back(Rec(AddImage(path.c_str(), 8, 8, 0, 0)));
    }
    auto poster = [&](int t) {
        for (int n = 0; n < POSTS; n++) {
            if (t == 0 && n == POSTS / 2) g_quitRequested = 1;
            RenderJob job;
            job.kind = JOB_COMPOSE_OPAQUE;
            job.spanWidth = 8;
            job.dstLayer = canvases[size_t(t)];
            job.srcLayer = child;
            PostRenderJob(job, 0, 8);
        }
    };
    // A post that waits for an acknowledge no worker sends never returns: the watchdog ends the test.
    FinishWithin("800 posts from two threads with a quit request in between", [&] {
        std::thread other(poster, 1);
        poster(0);
        other.join();
    });
    EXPECT_EQ(g_quitRequested.load(), 1);
    for (LayerRecord* canvas : canvases)
        for (int32_t y = 0; y < 8; y++)
            for (int32_t x = 0; x < 8; x++) ASSERT_EQ(PixelAt(canvas, x, y), 0xFF336699u);
}

TEST_F(ThreadedRenderWorkers, AfterTheStopSignalTheCallerRunsItsOwnJobs)
{
    auto workers = std::make_unique<TestRenderWorkers>(2);
    workers.reset();  // shutdown: stop signal, wake, join
    LayerRecord* child = Rec(AddImage("W0/a", 2, 2, 0, 0));
    Fill(child, 0xFFABCDEFu);
    RenderJob job;
    job.kind = JOB_COMPOSE_OPAQUE;
    job.spanWidth = 2;
    job.dstLayer = Rec(W0());
    job.srcLayer = child;
    PostRenderJob(job, 0, 2);  // must not wait for workers that have ended
    EXPECT_EQ(PixelAt(Rec(W0()), 1, 1), 0xFFABCDEFu);
    EXPECT_EQ(PixelAt(Rec(W0()), 2, 1), 0u);
}

}  // namespace
