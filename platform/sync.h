// Threads and the auto-reset event.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// An event that releases one waiter and resets itself, or stays set until a waiter takes it. A waiter that
// takes part in the headless clock counts as blocked while it waits; the set that releases it counts it
// awake again at once.
struct AutoResetEvent {
    std::mutex mutex;
    std::condition_variable cond;
    bool signalled = false;
    int blockedWaiters = 0;   // waiters counted blocked by the clock
    int releasedWaiters = 0;  // of those, released by a set and counted awake already
};

void EventSet(AutoResetEvent& event);
// Waits until the event is set and resets it. On the main thread, main-thread requests are served while
// waiting. Returns 0.
int EventWait(AutoResetEvent& event);
// As EventWait with a limit in real milliseconds: 0 when taken, 1 on time-out.
int EventWaitFor(AutoResetEvent& event, uint32_t ms);

using ThreadProc = void (*)(void* arg);
struct ThreadHandle {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
    std::shared_ptr<AutoResetEvent> ended;  // set once when proc has returned
};
// Starts proc(arg) on a new thread. 0, or -1 when no thread can be made.
int ThreadStart(ThreadHandle& handle, ThreadProc proc, void* arg);
// As ThreadStart, and the new thread takes part in the headless clock from before it is made until proc
// returns (see ClockTakePart).
int ThreadStartTakingPart(ThreadHandle& handle, ThreadProc proc, void* arg);
// Waits for the thread to end. On the main thread, main-thread requests are served while waiting. A
// waiter taking part in the headless clock counts as blocked until proc has returned.
void ThreadJoin(ThreadHandle& handle);

// Runs fn on the main thread and waits for it; on the main thread it runs at once. The main thread serves
// these requests in every event pump and inside every wait of its own.
void RunOnMainThread(void (*fn)(void* ctx), void* ctx);
// Serves pending main-thread requests; called by the pump and the waits. Returns the number served.
int ServeMainThreadRequests();
