#include "sync.h"

#include <chrono>
#include <deque>

#include "clock.h"
#include "platform.h"

namespace {

struct MainThreadRequest {
    void (*fn)(void*);
    void* ctx;
    bool done = false;
};

std::mutex g_requestMutex;
std::condition_variable g_requestDone;
std::deque<MainThreadRequest*> g_requests;

// One short real wait of the main thread between looks at its requests.
constexpr auto MAIN_THREAD_SLICE = std::chrono::milliseconds(2);

}  // namespace

void EventSet(AutoResetEvent& event)
{
    {
        std::lock_guard<std::mutex> lock(event.mutex);
        event.signalled = true;
    }
    event.cond.notify_one();
}

int EventWaitFor(AutoResetEvent& event, uint32_t ms)
{
    std::unique_lock<std::mutex> lock(event.mutex);
    if (!event.cond.wait_for(lock, std::chrono::milliseconds(ms), [&] { return event.signalled; })) return 1;
    event.signalled = false;
    return 0;
}

int EventWait(AutoResetEvent& event)
{
    if (PlatformIsMainThread()) {
        for (;;) {
            ServeMainThreadRequests();
            std::unique_lock<std::mutex> lock(event.mutex);
            if (event.cond.wait_for(lock, MAIN_THREAD_SLICE, [&] { return event.signalled; })) break;
        }
        std::lock_guard<std::mutex> lock(event.mutex);
        event.signalled = false;
        return 0;
    }
    std::unique_lock<std::mutex> lock(event.mutex);
    event.cond.wait(lock, [&] { return event.signalled; });
    event.signalled = false;
    return 0;
}

namespace {
struct ThreadStartArgs {
    ThreadProc proc;
    void* arg;
    std::shared_ptr<std::atomic<bool>> finished;
};
void ThreadTrampoline(ThreadStartArgs args)
{
    args.proc(args.arg);
    args.finished->store(true);
}
}  // namespace

int ThreadStart(ThreadHandle& handle, ThreadProc proc, void* arg)
{
    handle.finished = std::make_shared<std::atomic<bool>>(false);
    try {
        handle.thread = std::thread(ThreadTrampoline, ThreadStartArgs{proc, arg, handle.finished});
    } catch (...) {
        handle.finished.reset();
        return -1;
    }
    return 0;
}

void ThreadJoin(ThreadHandle& handle)
{
    if (!handle.thread.joinable()) return;
    if (PlatformIsMainThread()) {
        while (!handle.finished->load()) {
            ServeMainThreadRequests();
            std::this_thread::sleep_for(MAIN_THREAD_SLICE);
        }
    }
    handle.thread.join();
}

void RunOnMainThread(void (*fn)(void* ctx), void* ctx)
{
    if (PlatformIsMainThread()) {
        fn(ctx);
        return;
    }
    MainThreadRequest request{fn, ctx};
    std::unique_lock<std::mutex> lock(g_requestMutex);
    g_requests.push_back(&request);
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
