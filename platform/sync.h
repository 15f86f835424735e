// Threads and the auto-reset event.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// An event that releases one waiter and resets itself, or stays set until a waiter takes it.
struct AutoResetEvent {
    std::mutex mutex;
    std::condition_variable cond;
    bool signalled = false;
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
};
// Starts proc(arg) on a new thread. 0, or -1 when no thread can be made.
int ThreadStart(ThreadHandle& handle, ThreadProc proc, void* arg);
// Waits for the thread to end. On the main thread, main-thread requests are served while waiting.
void ThreadJoin(ThreadHandle& handle);

// Runs fn on the main thread and waits for it; on the main thread it runs at once. The main thread serves
// these requests in every event pump and inside every wait of its own.
void RunOnMainThread(void (*fn)(void* ctx), void* ctx);
// Serves pending main-thread requests; called by the pump and the waits. Returns the number served.
int ServeMainThreadRequests();
