// The render workers of a benchmark program: two run for the whole program, and a benchmark uses the
// first `count` of them; they are stopped before the figures are printed.
#pragma once
#include "core/startup.h"
#include "graphics/render_worker.h"

inline void UseWorkers(int count)
{
    static bool started = false;
    if (!started) {
        for (int i = 0; i < MAX_RENDER_WORKERS; i++) {
            EventSet(g_workerDoneEvent[i]);
            g_renderJobs[i].workerIndex = i;
            ThreadStart(g_workerThreads[i], RenderWorkerThreadMain, &g_renderJobs[i]);
        }
        started = true;
    }
    g_workerThreadCount = int8_t(count);
}

inline void StopWorkers()
{
    g_renderWorkerStop = 1;
    for (int i = 0; i < MAX_RENDER_WORKERS; i++) EventSet(g_workerStartEvent[i]);
    for (int i = 0; i < MAX_RENDER_WORKERS; i++)
        if (g_workerThreads[i].thread.joinable()) ThreadJoin(g_workerThreads[i]);
}
