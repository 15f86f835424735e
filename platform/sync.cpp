#include "sync.h"

#include <sched.h>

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

namespace {

// How long a waiter spins on the flag before it sleeps: about as long as a worker's hand-off takes when
// the other side is running, far below a sleep's wake-up on a loaded machine.
constexpr uint32_t EVENT_SPIN_US = 30;

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Takes the event when it is set.
bool TakeSignal(AutoResetEvent& event) { return event.signalled.exchange(false, std::memory_order_acq_rel); }

// True when the process may run on two processors or fewer: a spinner there may hold the processor that
// the thread it waits for (or a third one) needs. Where there are more, an offer of the processor only
// costs a context switch whenever anything else is runnable.
bool FewProcessors()
{
    static const bool few = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) <= 2;
    }();
    return few;
}

// Spins on the flag for `us` microseconds; true when it took the event. On few processors a spin longer
// than EVENT_SPIN_US offers the processor between looks, so that a thread waiting for one (the setter
// itself) runs at once instead of after the spin.
bool SpinForSignal(AutoResetEvent& event, uint32_t us)
{
    const bool yields = us > EVENT_SPIN_US && FewProcessors();
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    for (;;) {
        for (int i = 0; i < 64; i++) {
            if (event.signalled.load(std::memory_order_relaxed) && TakeSignal(event)) return true;
            CpuRelax();
        }
        if (std::chrono::steady_clock::now() >= until) return false;
        if (yields) std::this_thread::yield();
    }
}

// Counts the caller a sleeper while it holds the mutex or sleeps on the event, and blocked for the clock
// (when it takes part) unless the event is set already; undoes both on the way out, the clock's count
// only unless a set has done it already, and before it stops counting a sleeper. A set that sees no
// sleeper after raising the flag leaves the mutex alone: the sleeper raised its count before it looked
// at the flag, and lowers it only once it counts awake again, so the clock cannot move between. A set
// counts a blocked waiter awake only while its flag is still up inside the mutex: once a waiter has taken
// it, that waiter counted itself awake on its way out, and the blocked one there now is a later wait that
// this set does not end.
struct SleepOnEvent {
    AutoResetEvent& event;
    bool counted = false;
    SleepOnEvent(AutoResetEvent& e, bool takesPart) : event(e)
    {
        event.sleepers.fetch_add(1, std::memory_order_seq_cst);
        if (!takesPart || event.signalled.load(std::memory_order_seq_cst)) return;
        counted = true;
        event.blockedWaiters++;
        ClockBlockBegin();
    }
    ~SleepOnEvent()
    {
        if (counted) {
            event.blockedWaiters--;
            if (event.releasedWaiters > 0) event.releasedWaiters--;
            else ClockBlockEnd();
        }
        // Last: a set that finds no sleeper passes the mutex by, so the waiter counts awake before.
        event.sleepers.fetch_sub(1, std::memory_order_seq_cst);
    }
};

}  // namespace

void EventSet(AutoResetEvent& event)
{
    if (event.signalled.exchange(true, std::memory_order_seq_cst)) return;
    if (event.sleepers.load(std::memory_order_seq_cst) == 0) return;
    {
        std::lock_guard<std::mutex> lock(event.mutex);
        if (event.signalled.load(std::memory_order_seq_cst) && event.blockedWaiters > event.releasedWaiters) {
            event.releasedWaiters++;
            ClockBlockEnd();
        }
    }
    event.cond.notify_one();
}

int EventWaitFor(AutoResetEvent& event, uint32_t ms)
{
    if (TakeSignal(event)) return 0;
    if (ms == 0) return 1;
    const bool takesPart = ClockThreadTakesPart();
    std::unique_lock<std::mutex> lock(event.mutex);
    SleepOnEvent sleeping(event, takesPart);
    return event.cond.wait_for(lock, std::chrono::milliseconds(ms), [&] { return TakeSignal(event); }) ? 0 : 1;
}

int EventWait(AutoResetEvent& event) { return EventWaitSpinning(event, EVENT_SPIN_US); }

int EventWaitSpinning(AutoResetEvent& event, uint32_t spinMicroseconds)
{
    if (SpinForSignal(event, spinMicroseconds)) return 0;
    const bool takesPart = ClockThreadTakesPart();
    if (PlatformIsMainThread()) {
        for (;;) {
            ServeMainThreadRequests();
            std::unique_lock<std::mutex> lock(event.mutex);
            SleepOnEvent sleeping(event, takesPart);
            if (event.cond.wait_for(lock, MAIN_THREAD_SLICE, [&] { return TakeSignal(event); })) return 0;
        }
    }
    std::unique_lock<std::mutex> lock(event.mutex);
    SleepOnEvent sleeping(event, takesPart);
    event.cond.wait(lock, [&] { return TakeSignal(event); });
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
