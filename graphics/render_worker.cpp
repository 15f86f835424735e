// The render worker threads and the post that hands them a job.
#include "graphics/render_worker.h"

#include <algorithm>

#include "core/startup.h"
#include "graphics/compositor.h"
#include "graphics/scale_images.h"

ThreadHandle g_workerThreads[MAX_RENDER_WORKERS];
AutoResetEvent g_workerStartEvent[MAX_RENDER_WORKERS];
AutoResetEvent g_workerDoneEvent[MAX_RENDER_WORKERS];
RenderJob g_renderJobs[MAX_RENDER_WORKERS];

std::atomic<uint8_t> g_renderWorkerStop{0};
std::recursive_mutex g_renderPostLock;

// Per worker: set once the worker has woken for a start and reset its done event.
AutoResetEvent g_workerAckEvent[MAX_RENDER_WORKERS];

namespace {

using JobRoutine = int (*)(const RenderJob& job);

int RunGroupJob(const RenderJob& job);

struct JobEntry {
    int32_t kind;
    JobRoutine routine;
};

const JobEntry kJobRoutines[] = {
    {JOB_SCALE_NEAREST, RunNearestScaleJob},
    {JOB_SCALE_BILINEAR, RunBilinearScaleJob},
    {JOB_SHRINK_BOX, RunBoxShrinkJob},
    {JOB_CLEAR_AREA, ClearRows},
    {JOB_COMPOSE_OPAQUE, ComposeRowsOpaque},
    {JOB_COMPOSE_OPAQUE_MASK, ComposeRowsOpaqueMask},
    {JOB_COMPOSE_ALPHA, ComposeRowsAlpha},
    {JOB_COMPOSE_ALPHA_MASK, ComposeRowsAlphaMask},
    {JOB_COMPOSE_GROUP, RunGroupJob},
};

void RunJob(const RenderJob& job)
{
    for (const JobEntry& entry : kJobRoutines)
        if (entry.kind == job.kind) entry.routine(job);
}

int RunGroupJob(const RenderJob& job)
{
    for (int32_t top = job.firstRow; top < job.endRow; top += GROUP_STRIP_ROWS) {
        const int32_t bottom = std::min(top + GROUP_STRIP_ROWS, job.endRow);
        for (int32_t i = 0; i < job.stepCount; i++) {
            const RenderJob& step = job.steps[i];
            const int32_t first = std::max(top, step.dstY) - step.dstY;
            const int32_t end = std::min(bottom, step.dstY + step.endRow) - step.dstY;
            if (first >= end) continue;
            RenderJob strip = step;
            strip.firstRow = first;
            strip.endRow = end;
            RunJob(strip);
        }
    }
    return 0;
}

// Workers that run: the leading ones of g_workerThreadCount whose thread was made, none once shutdown
// has asked them to stop.
int RunningWorkers()
{
    if (g_renderWorkerStop) return 0;
    int n = 0;
    while (n < g_workerThreadCount && n < MAX_RENDER_WORKERS && g_workerThreads[n].thread.joinable()) n++;
    return n;
}

// Copies the job into a worker's record, keeping the record's own index.
void FillJobRecord(int32_t index, const RenderJob& job, int32_t firstRow, int32_t endRow)
{
    RenderJob& record = g_renderJobs[index];
    record = job;
    record.workerIndex = index;
    record.firstRow = firstRow;
    record.endRow = endRow;
}

}  // namespace

void RunRenderJob(int32_t workerIndex) { RunJob(g_renderJobs[workerIndex]); }

void RenderWorkerThreadMain(void* job)
{
    // The record's place in the table: the worker reads nothing of its record before its first start,
    // while a dispatcher may already be filling it.
    int32_t index = int32_t(static_cast<RenderJob*>(job) - g_renderJobs);
    for (;;) {
        EventWaitSpinning(g_workerStartEvent[index], RENDER_WORKER_IDLE_SPIN_US);
        EventWaitFor(g_workerDoneEvent[index], 0);  // reset: the new job is not done yet
        EventSet(g_workerAckEvent[index]);
        if (g_renderWorkerStop) {
            EventSet(g_workerDoneEvent[index]);
            return;
        }
        RunRenderJob(index);
        EventSet(g_workerDoneEvent[index]);
    }
}

void RunRenderJobOnCaller(const RenderJob& job, int32_t firstRow, int32_t rows)
{
    // Under the lock worker 0 is between jobs and reads nothing of its record until its next start.
    std::lock_guard<std::recursive_mutex> lock(g_renderPostLock);
    FillJobRecord(0, job, firstRow, firstRow + rows);
    RunRenderJob(0);
}

void PostRenderJob(const RenderJob& job, int32_t firstRow, int32_t rows)
{
    std::lock_guard<std::recursive_mutex> lock(g_renderPostLock);
    int n = RunningWorkers();
    if (n == 0) {
        RunRenderJobOnCaller(job, firstRow, rows);
        return;
    }
    for (int i = 0; i < n; i++) {
        int32_t first = i == 0 ? 0 : rows / n;
        int32_t end = i == n - 1 ? rows : rows / n;
        FillJobRecord(i, job, firstRow + first, firstRow + end);
        EventSet(g_workerStartEvent[i]);
        EventWaitSpinning(g_workerAckEvent[i], RENDER_HAND_OFF_SPIN_US);
    }
    EventWait(g_workerDoneEvent[0]);
    for (int i = 1; i < n; i++) EventWaitSpinning(g_workerDoneEvent[i], RENDER_HAND_OFF_SPIN_US);
}
