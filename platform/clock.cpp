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
//
// Threads take part in it: those started with ThreadStartTakingPart, a thread that calls ClockTakePart,
// and any thread from its first sleep on the clock, until it ends. Each is awake, asleep on the clock
// until a wake time, or blocked in a platform wait (an event, a join). The clock moves only when no
// participant is awake, and then to the earliest wake time, so a sleep of N ms ends exactly N ms later;
// the sleepers due then count as awake from that moment, before they get the processor.
//
// A participant that stays awake while the others sleep is waited for. If it waits for them in a way the
// clock cannot see (a spin on a flag, a join of a thread that does not end), that would deadlock: when
// nothing changes for the grace of real time, the clock moves on regardless and counts one grace.
constexpr std::chrono::milliseconds STALL_GRACE{1000};
std::mutex g_virtualMutex;
std::condition_variable g_virtualChanged;
uint64_t g_virtualNow = 0;
std::multiset<uint64_t> g_wakes;  // wake times of the participants asleep on the clock
int g_awake = 0;                  // participants neither asleep on the clock nor blocked
uint64_t g_changes = 0;           // counts every change of a participant's state
uint32_t g_graces = 0;
bool g_mainRequestPosted = false;
uint32_t g_generation = 1;  // a reset forgets the participants of earlier runs

struct ClockParticipant {
    uint32_t generation = 0;  // the run it takes part in; 0 none
    bool leaveAtExit = false;
    ~ClockParticipant();
};
thread_local ClockParticipant t_participant;

bool TakesPartLocked() { return t_participant.generation == g_generation; }

// Wakes the sleepers whose time has come: they count as awake from now on.
void ReleaseDueSleepers()
{
    while (!g_wakes.empty() && *g_wakes.begin() <= g_virtualNow) {
        g_wakes.erase(g_wakes.begin());
        g_awake++;
    }
}

void Changed()
{
    g_changes++;
    g_virtualChanged.notify_all();
}

// Moves the clock to the earliest wake time when no participant is awake.
void AdvanceIfSettled()
{
    if (g_awake > 0 || g_wakes.empty()) return;
    g_virtualNow = std::max(g_virtualNow, *g_wakes.begin());
    ReleaseDueSleepers();
    Changed();
}

// One participant fewer is awake; the clock moves when that was the last.
void OneFewerAwake()
{
    g_awake--;
    Changed();
    AdvanceIfSettled();
}

void JoinLocked()
{
    if (TakesPartLocked()) return;
    t_participant.generation = g_generation;
    t_participant.leaveAtExit = true;
    g_awake++;
    Changed();
}

void LeaveLocked()
{
    if (!TakesPartLocked()) return;
    t_participant.generation = 0;
    OneFewerAwake();
}

ClockParticipant::~ClockParticipant()
{
    if (!leaveAtExit) return;
    std::lock_guard<std::mutex> lock(g_virtualMutex);
    LeaveLocked();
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
    const bool main = PlatformIsMainThread();
    if (main) ServeMainThreadRequests();
    std::unique_lock<std::mutex> lock(g_virtualMutex);
    JoinLocked();
    if (ms == 0) {
        lock.unlock();
        std::this_thread::yield();
        return;
    }
    const uint64_t wake = g_virtualNow + ms;
    g_wakes.insert(wake);
    OneFewerAwake();
    for (;;) {
        const uint64_t seen = g_changes;
        if (g_virtualChanged.wait_for(lock, STALL_GRACE, [&] {
                return g_virtualNow >= wake || (main && g_mainRequestPosted) || g_changes != seen;
            })) {
            if (g_virtualNow >= wake) return;  // counted awake by the thread that moved the clock
            if (main && g_mainRequestPosted) {
                // Still asleep: the thread that asked waits awake, so the clock stands still meanwhile.
                g_mainRequestPosted = false;
                lock.unlock();
                ServeMainThreadRequests();
                lock.lock();
            }
            continue;
        }
        // Nothing changed for the whole grace while some participant stayed awake.
        if (g_wakes.empty() || g_awake == 0) continue;
        g_graces++;
        g_virtualNow = std::max(g_virtualNow, *g_wakes.begin());
        ReleaseDueSleepers();
        Changed();
    }
}

// Runs change inside the clock's lock, on the headless backend only.
template <class Change>
void OnHeadlessClock(Change change)
{
    if (PlatformGetBackend() != PLATFORM_HEADLESS) return;
    std::lock_guard<std::mutex> lock(g_virtualMutex);
    change();
}

}  // namespace

void ClockBlockBegin()
{
    OnHeadlessClock([] {
        if (!TakesPartLocked()) return;
        OneFewerAwake();
    });
}

void ClockBlockEnd()
{
    OnHeadlessClock([] {
        g_awake++;
        Changed();
    });
}

bool ClockThreadTakesPart()
{
    if (PlatformGetBackend() != PLATFORM_HEADLESS) return false;
    std::lock_guard<std::mutex> lock(g_virtualMutex);
    return TakesPartLocked();
}

void ClockExpectParticipant() { ClockBlockEnd(); }

void ClockAdoptParticipant()
{
    OnHeadlessClock([] {
        if (TakesPartLocked()) return;
        t_participant.generation = g_generation;
        t_participant.leaveAtExit = false;
    });
}

void ClockDropExpectedParticipant()
{
    OnHeadlessClock([] { OneFewerAwake(); });
}

void ClockNoteMainThreadRequest()
{
    OnHeadlessClock([] {
        g_mainRequestPosted = true;
        g_virtualChanged.notify_all();
    });
}

void ClockResetForBackend()
{
    std::lock_guard<std::mutex> lock(g_virtualMutex);
    g_virtualNow = 0;
    g_wakes.clear();
    g_awake = 0;
    g_graces = 0;
    g_mainRequestPosted = false;
    g_generation++;
    Changed();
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

void ClockTakePart()
{
    OnHeadlessClock([] { JoinLocked(); });
}

void ClockLeave()
{
    OnHeadlessClock([] { LeaveLocked(); });
}

uint32_t HeadlessClockGraces()
{
    std::lock_guard<std::mutex> lock(g_virtualMutex);
    return g_graces;
}

void HeadlessAdvanceClock(uint32_t ms)
{
    {
        std::lock_guard<std::mutex> lock(g_virtualMutex);
        g_virtualNow += ms;
        ReleaseDueSleepers();
        Changed();
    }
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
        ReleaseDueSleepers();
        Changed();
    }
}
