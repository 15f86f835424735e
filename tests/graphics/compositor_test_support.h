// Shared by the layer, compositor and render-worker tests: a layer world as start-up leaves it (window 0
// of 64 x 48 showing the group "W0", tables and plain span kernels ready), image layers made with their
// pixels, render workers started and stopped as start-up and shutdown do, and marker error texts.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "core/errors.h"
#include "core/object_tree.h"
#include "graphics/compositor.h"
#include "graphics/span_kernels.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "graphics/layer.h"
#include "graphics/render_worker.h"
#include "tests/support/error_checks.h"
#include "tests/support/headless.h"
#include "tests/support/watchdog.h"
#include "shell/root_objects.h"

// Starts `count` render workers as start-up does (done events signalled, start and acknowledge not);
// the destructor stops and joins them as shutdown does. The events outlive the workers: a worker that
// ends on the stop signal leaves its acknowledge set, which the next workers' first post would take
// for theirs, so the start and acknowledge events are taken back first.
// Every compose job goes to the workers while this stands, however small its images.
struct TestRenderWorkers {
    int count = 0;
    int64_t handOffPixels = g_composeHandOffPixels;
    explicit TestRenderWorkers(int n) : count(n)
    {
        g_composeHandOffPixels = 0;
        g_renderWorkerStop = 0;
        g_workerThreadCount = int8_t(n);
        for (int i = 0; i < n; i++) {
            EventWaitFor(g_workerStartEvent[i], 0);
            EventWaitFor(g_workerAckEvent[i], 0);
            EventSet(g_workerDoneEvent[i]);
        }
        for (int i = 0; i < n; i++) {
            g_renderJobs[i].workerIndex = i;
            EXPECT_EQ(ThreadStart(g_workerThreads[i], RenderWorkerThreadMain, &g_renderJobs[i]), 0);
        }
    }
    ~TestRenderWorkers()
    {
        g_renderWorkerStop = 1;
        for (int i = 0; i < count; i++) EventSet(g_workerStartEvent[i]);
        Watchdog watchdog("the render workers' ends after the stop signal");
        for (int i = 0; i < count; i++) ThreadJoin(g_workerThreads[i]);
        g_composeHandOffPixels = handOffPixels;
    }
    TestRenderWorkers(const TestRenderWorkers&) = delete;
    TestRenderWorkers& operator=(const TestRenderWorkers&) = delete;
};

struct LayerWorld : ::testing::Test {
    HeadlessPlatform platform;
    static constexpr int32_t GAME_WIDTH = 64;
    static constexpr int32_t GAME_HEIGHT = 48;

    void SetUp() override
    {
        InitEngineTables();
        // The plain kernels give the same bytes wherever a row starts; the faster levels may differ in the
        // first pixels before an 8-byte boundary, which would tell composition paths apart by alignment.
        FillSpanKernels(1);
        ASSERT_EQ(AllocWindowRecords(), 0);
        g_windowRecords[0]->width = GAME_WIDTH;
        g_windowRecords[0]->height = GAME_HEIGHT;
        g_windowRecords[0]->visible = 1;
        ASSERT_EQ(CreateRootObjects(), 0);
        static const int32_t codes[] = {100230, 100242, 900020, 100310};
        static const char* texts[] = {"marker 100230 [%s]", "marker 100242 [%s]", "marker 900020 [%s]",
                                      "marker 100310 [%s %d %d %s %d %d]"};
        for (size_t n = 0; n < std::size(codes); n++) {
            g_errorCodes[n] = codes[n];
            g_errorTexts[n] = texts[n];
        }
        g_errorTextCount = int32_t(std::size(codes));
    }

    static ObjectNode* W0() { return g_windowRecords[0]->rootLayer; }
    static LayerRecord* Rec(const ObjectNode* node) { return static_cast<LayerRecord*>(node->payload); }

    // An image layer at path (resolved from the root of the layer tree) with a zeroed image.
    static ObjectNode* AddImage(const char* path, int32_t width, int32_t height, int64_t x, int64_t y,
                                int64_t priority = 0)
    {
        ObjectNode* node = CreateNode(g_treeRoots[TREE_LAYERS], path, priority, 0);
        EXPECT_NE(node, nullptr) << path;
        if (!node) return nullptr;
        LayerRecord* r = CreateLayerRecord(node);
        r->width = width;
        r->height = height;
        r->x = x;
        r->y = y;
        EXPECT_NE(AllocLayerPixels(r->pixels, width, height, path), nullptr);
        std::memset(r->pixels.get(), 0, size_t(PixelBufferBytes(width, height)));
        return node;
    }

    static ObjectNode* AddGroup(const char* path, int32_t width, int32_t height, int64_t x, int64_t y,
                                int64_t priority = 0)
    {
        LayerRecord* r = CreateGroupLayer(path, width, height, priority);
        EXPECT_NE(r, nullptr) << path;
        ObjectNode* node = FindNodeByPath(g_treeRoots[TREE_LAYERS], path, 1);
        if (r) {
            r->x = x;
            r->y = y;
        }
        return node;
    }

    static void Fill(LayerRecord* r, uint32_t bgra)
    {
        for (int64_t i = 0; i < int64_t(r->width) * r->height; i++) std::memcpy(r->pixels.get() + 4 * i, &bgra, 4);
    }

    static uint32_t PixelAt(const LayerRecord* r, int32_t x, int32_t y)
    {
        uint32_t v;
        std::memcpy(&v, r->pixels.get() + (size_t(y) * size_t(r->width) + size_t(x)) * 4, 4);
        return v;
    }
};
