#include "sync.h"

#include <chrono>
#include <deque>

#include "clock.h"
#include "platform.h"
#include "platform_internal.h"

namespace {

struct MainThreadRequest {
    void (*fn)(void*);
    void* ctx;
    bool done = false;
};

std::mutex g_requestMutex;
std::condition_variable g_requestDone;
std::condition_variable g_requestQueued;  // the main thread's MainThreadSleepUntil waits on it
std::deque<MainThreadRequest*> g_requests;

// One short real wait of the main thread between looks at its requests.
constexpr auto MAIN_THREAD_SLICE = std::chrono::milliseconds(2);

}  // namespace

void EventSet(AutoResetEvent& event)
{
    {
        std::lock_guard<std::mutex> lock(event.mutex);
        if (!event.signalled && event.blockedWaiters > event.releasedWaiters) {
            event.releasedWaiters++;
            ClockBlockEnd();
        }
        event.signalled = true;
    }
    event.cond.notify_one();
}

namespace {

// Counts the caller blocked while it waits for the event (when it takes part in the clock), and undoes
// that on the way out unless a set has done it already.
struct BlockedOnEvent {
    AutoResetEvent& event;
    bool counted = false;
    BlockedOnEvent(AutoResetEvent& e, bool takesPart) : event(e)
    {
        if (!takesPart || event.signalled) return;
        counted = true;
        event.blockedWaiters++;
        ClockBlockBegin();
    }
    void Done()
    {
        if (!counted) return;
        counted = false;
        event.blockedWaiters--;
        if (event.releasedWaiters > 0) event.releasedWaiters--;
        else ClockBlockEnd();
    }
};

}  // namespace

int EventWaitFor(AutoResetEvent& event, uint32_t ms)
{
    const bool takesPart = ms > 0 && ClockThreadTakesPart();
    std::unique_lock<std::mutex> lock(event.mutex);
    BlockedOnEvent blocked(event, takesPart);
    const bool taken = event.cond.wait_for(lock, std::chrono::milliseconds(ms), [&] { return event.signalled; });
    blocked.Done();
    if (!taken) return 1;
    event.signalled = false;
    return 0;
}

int EventWait(AutoResetEvent& event)
{
    const bool takesPart = ClockThreadTakesPart();
    if (PlatformIsMainThread()) {
        for (;;) {
            ServeMainThreadRequests();
            std::unique_lock<std::mutex> lock(event.mutex);
            BlockedOnEvent blocked(event, takesPart);
            const bool taken = event.cond.wait_for(lock, MAIN_THREAD_SLICE, [&] { return event.signalled; });
            blocked.Done();
            if (taken) {
                event.signalled = false;
                return 0;
            }
        }
    }
    std::unique_lock<std::mutex> lock(event.mutex);
    BlockedOnEvent blocked(event, takesPart);
    event.cond.wait(lock, [&] { return event.signalled; });
    blocked.Done();
    event.signalled = false;
    return 0;
}

namespace {
struct ThreadStartArgs {
    ThreadProc proc;
    void* arg;
    std::shared_ptr<std::atomic<bool>> finished;
    std::shared_ptr<AutoResetEvent> ended;
    ClockSleeper* firstTurn;  // null when the thread takes no part in the clock
};
void ThreadTrampoline(ThreadStartArgs args)
{
    const bool takesPart = args.firstTurn != nullptr;
    ClockAdoptParticipant(args.firstTurn);
    args.proc(args.arg);
    args.finished->store(true);
    // The joiner counts awake before this thread stops counting, so the clock cannot move between.
    EventSet(*args.ended);
    if (takesPart) ClockLeave();
}

int StartThread(ThreadHandle& handle, ThreadProc proc, void* arg, bool takesPart)
{
    handle.finished = std::make_shared<std::atomic<bool>>(false);
    handle.ended = std::make_shared<AutoResetEvent>();
    ClockSleeper* firstTurn = takesPart ? ClockExpectParticipant() : nullptr;
    try {
        handle.thread = std::thread(ThreadTrampoline, ThreadStartArgs{proc, arg, handle.finished, handle.ended, firstTurn});
    } catch (...) {
        ClockDropExpectedParticipant(firstTurn);
        handle.finished.reset();
        handle.ended.reset();
        return -1;
    }
    return 0;
}
}  // namespace

int ThreadStart(ThreadHandle& handle, ThreadProc proc, void* arg) { return StartThread(handle, proc, arg, false); }

int ThreadStartTakingPart(ThreadHandle& handle, ThreadProc proc, void* arg)
{
    return StartThread(handle, proc, arg, true);
}

void ThreadJoin(ThreadHandle& handle)
{
    if (!handle.thread.joinable()) return;
    EventWait(*handle.ended);
    handle.thread.join();
}

void RunOnMainThread(void (*fn)(void* ctx), void* ctx)
{
    if (PlatformIsMainThread()) {
        fn(ctx);
        return;
    }
    MainThreadRequest request{fn, ctx};
    {
        std::lock_guard<std::mutex> lock(g_requestMutex);
        g_requests.push_back(&request);
    }
    g_requestQueued.notify_all();
    ClockNoteMainThreadRequest();
    EventsNoteMainThreadRequest();
    std::unique_lock<std::mutex> lock(g_requestMutex);
    g_requestDone.wait(lock, [&] { return request.done; });
}

int ServeMainThreadRequests()
{
    if (!PlatformIsMainThread()) return 0;
    int served = 0;
    for (;;) {
        MainThreadRequest* request;
        {
            std::lock_guard<std::mutex> lock(g_requestMutex);
            if (g_requests.empty()) break;
            request = g_requests.front();
            g_requests.pop_front();
        }
        request->fn(request->ctx);
        {
            std::lock_guard<std::mutex> lock(g_requestMutex);
            request->done = true;
        }
        g_requestDone.notify_all();
        served++;
    }
    return served;
}

void MainThreadSleepUntil(std::chrono::steady_clock::time_point at)
{
    std::unique_lock<std::mutex> lock(g_requestMutex);
    while (g_requestQueued.wait_until(lock, at, [] { return !g_requests.empty(); })) {
        lock.unlock();
        ServeMainThreadRequests();
        lock.lock();
    }
}
