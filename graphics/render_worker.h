// The render workers: threads that compose and scale bands of rows for the frame's thread.
#pragma once
#include <cstdint>

// The job record handed to one worker. The compositor adds the job words; until then a worker knows only
// its own index.
struct RenderJob {
    int32_t workerIndex = 0;
    int32_t kind = 0;
};

// The worker's thread procedure; its argument is the worker's job record.
void RenderWorkerThreadMain(void* job);
