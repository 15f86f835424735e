// Threads and the auto-reset event.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// An event that releases one waiter and resets itself, or stays set until a waiter takes it. A waiter
// first spins a short while on the flag (awake all along, for the headless clock too), then sleeps on the
// condition variable; one that takes part in the headless clock counts as blocked while it sleeps, and
// the set that releases it counts it awake again at once. A set with no sleeper touches only the flag.
struct AutoResetEvent {
    std::mutex mutex;
    std::condition_variable cond;
    std::atomic<bool> signalled{false};
    std::atomic<int> sleepers{0};  // waiters past their spin, inside the mutex or asleep on cond
    int blockedWaiters = 0;        // of those, counted blocked by the clock (inside the mutex)
    int releasedWaiters = 0;       // of those, released by a set and counted awake already
};

void EventSet(AutoResetEvent& event);
// Waits until the event is set and resets it: spins for a few microseconds, then sleeps without limit. On
// the main thread, main-thread requests are served while waiting. Returns 0.
int EventWait(AutoResetEvent& event);
// As EventWait with a spin of its own length before the sleep, for a wait whose set is expected within
// that time; on a process that may run on two processors or fewer, a spin longer than EventWait's yields
// the processor between looks at the flag.
int EventWaitSpinning(AutoResetEvent& event, uint32_t spinMicroseconds);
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
