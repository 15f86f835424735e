#include "clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>

#include "headless/control.h"
#include "platform.h"
#include "platform_internal.h"
#include "sync.h"

namespace {

// The headless clock: a 64-bit count of virtual milliseconds, shown cut to 32 bits.
std::mutex g_virtualMutex;
std::condition_variable g_virtualAdvanced;
uint64_t g_virtualNow = 0;
std::thread::id g_frameThread;

// Other threads that sleep on the virtual clock. A thread the clock has woken counts as awake until it
// sleeps again or ends; the frame thread lets awake threads run before it moves the clock on, so a
// frame-thread loop waiting for such a thread (1 ms at a time) cannot race the clock ahead while that
// thread waits for the processor. The wait is bounded: an awake thread may be blocked on something else.
constexpr std::chrono::milliseconds AWAKE_SLEEPER_GRACE{10};
std::condition_variable g_sleepersSettled;
std::multiset<uint64_t> g_pendingWakes;
int g_awakeSleepers = 0;

struct ClockSleeper {
    bool known = false;
    ~ClockSleeper()
    {
        if (!known) return;
        {
            std::lock_guard<std::mutex> lock(g_virtualMutex);
            g_awakeSleepers--;
        }
        g_sleepersSettled.notify_all();
    }
};
thread_local ClockSleeper t_sleeper;

bool SleepersSettled()
{
    return g_awakeSleepers == 0 && (g_pendingWakes.empty() || *g_pendingWakes.begin() > g_virtualNow);
}

uint32_t RealNowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

void RealSleep(uint32_t ms)
{
    if (!PlatformIsMainThread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // The main thread keeps serving dialogs that other threads asked for.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        ServeMainThreadRequests();
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) break;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(2)));
    } while (std::chrono::steady_clock::now() < deadline);
}

void VirtualSleep(uint32_t ms)
{
    if (PlatformIsMainThread()) ServeMainThreadRequests();
    std::unique_lock<std::mutex> lock(g_virtualMutex);
    if (std::this_thread::get_id() == g_frameThread) {
        // A thread that slept on the clock before it became the frame thread is no longer waited for.
        if (t_sleeper.known) g_awakeSleepers--;
        t_sleeper.known = false;
        g_sleepersSettled.wait_for(lock, AWAKE_SLEEPER_GRACE, SleepersSettled);
        g_virtualNow += ms;
        lock.unlock();
        g_virtualAdvanced.notify_all();
        return;
    }
    if (ms == 0) {
        lock.unlock();
        std::this_thread::yield();
        return;
    }
    if (t_sleeper.known) g_awakeSleepers--;
    t_sleeper.known = true;
    uint64_t wake = g_virtualNow + ms;
    auto pending = g_pendingWakes.insert(wake);
    g_sleepersSettled.notify_all();
    g_virtualAdvanced.wait(lock, [&] { return g_virtualNow >= wake; });
    g_pendingWakes.erase(pending);
    g_awakeSleepers++;
}

}  // namespace

void ClockResetForBackend()
{
    std::lock_guard<std::mutex> lock(g_virtualMutex);
    g_virtualNow = 0;
    g_frameThread = std::this_thread::get_id();
}

uint32_t ClockNowMs()
{
    if (PlatformGetBackend() != PLATFORM_HEADLESS) return RealNowMs();
    std::lock_guard<std::mutex> lock(g_virtualMutex);
    return uint32_t(g_virtualNow);
}

void ClockSleep(uint32_t ms)
{
    if (PlatformGetBackend() == PLATFORM_HEADLESS) VirtualSleep(ms);
    else RealSleep(ms);
}

void ClockSetFrameThread()
{
    std::lock_guard<std::mutex> lock(g_virtualMutex);
    g_frameThread = std::this_thread::get_id();
}

void HeadlessAdvanceClock(uint32_t ms)
{
    {
        std::lock_guard<std::mutex> lock(g_virtualMutex);
        g_virtualNow += ms;
    }
    g_virtualAdvanced.notify_all();
}

void HeadlessSetClock(uint32_t now)
{
    {
        std::lock_guard<std::mutex> lock(g_virtualMutex);
        // Keep the count rising: only the low 32 bits change to the value asked for.
        uint64_t high = g_virtualNow & ~uint64_t(0xffffffffu);
        uint64_t next = high | now;
        if (next < g_virtualNow) next += uint64_t(1) << 32;
        g_virtualNow = next;
    }
    g_virtualAdvanced.notify_all();
}
