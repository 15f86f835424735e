// The render workers: one or two threads that compose and scale bands of rows for the thread that runs
// the frames. A dispatcher fills each worker's job record in turn, starts it and waits for its
// acknowledge before filling the next, then waits until every worker is done; workers write disjoint row
// bands. Only one post runs at a time (g_renderPostLock), so each worker holds at most one job.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/startup.h"
#include "platform/sync.h"

struct LayerRecord;

// Job kinds.
constexpr int32_t JOB_SCALE_NEAREST = 11;
constexpr int32_t JOB_SCALE_BILINEAR = 21;
constexpr int32_t JOB_SHRINK_BOX = 41;
constexpr int32_t JOB_CLEAR_AREA = 100;           // a group's dirty area cleared to transparent black
constexpr int32_t JOB_COMPOSE_OPAQUE = 101;       // child without alpha, no active mask
constexpr int32_t JOB_COMPOSE_OPAQUE_MASK = 102;  // child without alpha, through its mask layer
constexpr int32_t JOB_COMPOSE_ALPHA = 103;        // child with alpha, no active mask
constexpr int32_t JOB_COMPOSE_ALPHA_MASK = 104;   // child with alpha, through its mask layer
constexpr int32_t JOB_COMPOSE_GROUP = 110;        // a run of the kinds above on one group's canvas rows

// The job record of one worker (g_renderJobs). A field a kind does not use keeps what an earlier job
// left in it.
struct RenderJob {
    int32_t workerIndex = 0;  // the worker that owns the record, set once at start-up
    int32_t kind = 0;
    int32_t firstRow = 0;     // band of output rows [firstRow, endRow), set by the post
    int32_t endRow = 0;
    // Compose kinds (and the clear, which uses spanWidth, dstX, dstY and dstLayer): the blit rectangle (spanWidth pixels wide) at (srcX, srcY) in the child's image and
    // at (dstX, dstY) in the group's canvas; rows are counted within it.
    int32_t spanWidth = 0;
    int32_t srcX = 0, srcY = 0;
    int32_t dstX = 0, dstY = 0;
    LayerRecord* dstLayer = nullptr;  // the group
    LayerRecord* srcLayer = nullptr;  // the child
    LayerRecord* maskLayer = nullptr; // the masked kinds: the mask layer and its image
    const uint8_t* maskPixels = nullptr;
    // Scaling kinds: the target columns [firstColumn, endColumn) whose source column lies inside the
    // source; the source rectangle (pixels, 1/100 pixel for kind 21; kind 11 uses no right and bottom);
    // the source's size; the target size (pixels, 1/100 pixel for kind 21); the two images.
    int32_t firstColumn = 0, endColumn = 0;
    int64_t scaleLeft = 0, scaleTop = 0, scaleRight = 0, scaleBottom = 0;
    int32_t sourceWidth = 0, sourceHeight = 0;
    int32_t targetWidth = 0, targetHeight = 0;
    uint8_t* targetImage = nullptr;
    const uint8_t* sourceImage = nullptr;
    // The group kind: its rows are the group's canvas rows; the steps (clear and compose kinds, each
    // with its own rectangle and endRow its row count) run in order over one strip of those rows after
    // another, each step on its rows inside the strip. A step reads nothing an earlier one writes
    // outside the rows it shares with it, so the canvas gets what the steps one by one would give it.
    const RenderJob* steps = nullptr;
    int32_t stepCount = 0;
};

// Set by shutdown once no frame runs any more: each worker ends when it next wakes. Workers end on this
// signal only (a quit request leaves them serving the rest of the frame).
extern std::atomic<uint8_t> g_renderWorkerStop;
// Serialises posts from the thread that runs the frames and the main thread's redraws.
// Recursive: the presentation holds it across a whole scaler call (whose bands are posted under it again)
// and the screen-buffer blit, and the size handler's reallocation of the screen buffer takes it too.
extern std::recursive_mutex g_renderPostLock;

// The worker's thread procedure; its argument is the worker's job record.
void RenderWorkerThreadMain(void* job);

// Posts `job` (its kind and the kind's fields) to the workers, split into bands of the `rows` output rows
// from firstRow on: worker 0 gets rows / n of them, worker 1 the rest (integer division). Returns when
// every band is done. When no worker runs (before start-up made them, after shutdown stopped them) the
// caller runs the whole job itself.
void PostRenderJob(const RenderJob& job, int32_t firstRow, int32_t rows);

// Runs `job` over the `rows` output rows from firstRow on the calling thread, in worker 0's record,
// under the post lock like a post; for work so small that waking the workers would cost more than it.
void RunRenderJobOnCaller(const RenderJob& job, int32_t firstRow, int32_t rows);

// The render workers: per worker its thread, its start, acknowledge and done events, and its job record.
extern ThreadHandle g_workerThreads[MAX_RENDER_WORKERS];
extern AutoResetEvent g_workerStartEvent[MAX_RENDER_WORKERS];
extern AutoResetEvent g_workerAckEvent[MAX_RENDER_WORKERS];
extern AutoResetEvent g_workerDoneEvent[MAX_RENDER_WORKERS];
extern RenderJob g_renderJobs[MAX_RENDER_WORKERS];

// Runs the job in g_renderJobs[workerIndex] on the calling thread; a kind without a routine does nothing.
void RunRenderJob(int32_t workerIndex);

// How long a worker spins for its next start before it sleeps: a frame posts its groups and its scaling
// bands one after another, and a worker still spinning takes the next job at once, where one asleep
// costs a wake-up (tens of microseconds, more on a virtual machine or a loaded one) before it starts.
constexpr uint32_t RENDER_WORKER_IDLE_SPIN_US = 300;
// How long the dispatcher spins for an answer that comes soon: a worker's acknowledge, which comes as soon
// as the worker is awake and which the next worker's start waits for, and, once the first band is done,
// the end of each later one (the bands are of a size and end close together). A dispatcher asleep by then
// would add its own wake-up to the start of the later bands or to the end of the post.
constexpr uint32_t RENDER_HAND_OFF_SPIN_US = 200;

// Canvas rows of a group job's strip: all steps pass over a strip while its rows stay in the cache.
constexpr int32_t GROUP_STRIP_ROWS = 16;
