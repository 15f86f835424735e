#include "clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>

#include "events.h"
#include "headless/control.h"
#include "platform.h"
#include "platform_internal.h"
#include "sync.h"

namespace {

// The headless clock: a 64-bit count of virtual milliseconds, shown cut to 32 bits.
//
// Threads take part in it: those started with ThreadStartTakingPart, a thread that calls ClockTakePart,
// and any thread from its first sleep on the clock, until it ends. Each is awake, asleep on the clock
// until a wake time, or blocked in a platform wait (an event, a join). Only when no participant is awake
// is one sleeper woken: the one with the earliest wake time, among equal times the one that went to
// sleep first; the clock moves to its wake time, so a sleep of N ms ends exactly N ms later. It counts
// as awake from that moment, before it gets the processor. So participants take turns, one at a time, in
// an order that depends only on what they do, apart from a waiter that a set event or an ended thread
// releases: that one runs beside the thread that released it. A thread started to take part waits for
// its first turn as a sleeper due at once.
//
// A participant that stays awake while the others sleep is waited for. If it waits for them in a way the
// clock cannot see (a spin on a flag, a join of a thread that does not end), that would deadlock: when
// nothing changes while the process uses a second of processor time, or for ten seconds of real time,
// the next sleeper is woken regardless, counted as a grace. Processor time, so that a process kept off
// the processors by a loaded machine is still waited for.
constexpr int64_t STALL_GRACE_CPU_MS = 1000;
constexpr std::chrono::seconds STALL_GRACE_REAL{10};
constexpr std::chrono::milliseconds STALL_LOOK{50};

}  // namespace

struct ClockSleeper {
    uint64_t wake = 0, order = 0;
    bool released = false;
    bool blocked = false;  // a wait without a wake time: not among the sleepers, only a wake ends it
};

namespace {

struct SleeperOrder {
    bool operator()(const ClockSleeper* a, const ClockSleeper* b) const
    {
        return a->wake != b->wake ? a->wake < b->wake : a->order < b->order;
    }
};

std::mutex g_virtualMutex;
std::condition_variable g_virtualChanged;
uint64_t g_virtualNow = 0;
std::set<ClockSleeper*, SleeperOrder> g_sleepers;  // the participants asleep on the clock
uint64_t g_sleepOrder = 0;
int g_awake = 0;                  // participants neither asleep on the clock nor blocked
uint64_t g_changes = 0;           // counts every change of a participant's state
uint32_t g_graces = 0;
bool g_mainRequestPosted = false;
// The main thread's wait that ClockWakeMain ends (ClockWaitWakeable), while it lasts; a wake that comes
// while there is none is kept for the next.
ClockSleeper* g_wakeableWait = nullptr;
bool g_wakeKept = false;
uint32_t g_generation = 1;  // a reset forgets the participants of earlier runs

struct ClockParticipant {
    uint32_t generation = 0;  // the run it takes part in; 0 none
    bool leaveAtExit = false;
    ~ClockParticipant();
};
thread_local ClockParticipant t_participant;

bool TakesPartLocked() { return t_participant.generation == g_generation; }

void Changed()
{
    g_changes++;
    g_virtualChanged.notify_all();
}

void WakeFirstSleeper()
{
    ClockSleeper* first = *g_sleepers.begin();
    g_sleepers.erase(g_sleepers.begin());
    g_virtualNow = std::max(g_virtualNow, first->wake);
    first->released = true;
    g_awake++;
    Changed();
}

// Wakes the next sleeper when no participant is awake.
void AdvanceIfSettled()
{
    if (g_awake == 0 && !g_sleepers.empty()) WakeFirstSleeper();
}

void AddSleeper(ClockSleeper& sleeper, uint64_t wake)
{
    sleeper.wake = wake;
    sleeper.order = ++g_sleepOrder;
    sleeper.released = false;
    g_sleepers.insert(&sleeper);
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

// Whole milliseconds of CLOCK_MONOTONIC; the clock shows them cut to 32 bits.
uint64_t RealNowMs64()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

uint32_t RealNowMs() { return uint32_t(RealNowMs64()); }

int64_t ProcessCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The instant at which the millisecond clock reads `deadline`, when that is still ahead.
bool RealInstantOf(uint32_t deadline, std::chrono::steady_clock::time_point* at)
{
    const uint64_t nowMs = RealNowMs64();
    const int32_t ahead = int32_t(deadline - uint32_t(nowMs));
    if (ahead <= 0) return false;
    // steady_clock is CLOCK_MONOTONIC.
    *at = std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs + uint64_t(ahead)));
    return true;
}

// The main thread keeps serving the requests of other threads (dialogs, window calls) while it sleeps.
void RealSleepUntil(std::chrono::steady_clock::time_point at)
{
    if (PlatformIsMainThread()) MainThreadSleepUntil(at);
    else std::this_thread::sleep_until(at);
}

// Waits until the sleeper is woken (it then counts awake), serving the main thread's requests meanwhile.
void WaitForTurn(std::unique_lock<std::mutex>& lock, ClockSleeper& sleeper, bool main)
{
    uint64_t seen = 0;
    int64_t cpuFrom = 0;
    std::chrono::steady_clock::time_point realFrom;
    auto lookFromNow = [&] {
        seen = g_changes;
        cpuFrom = ProcessCpuMs();
        realFrom = std::chrono::steady_clock::now();
    };
    lookFromNow();
    for (;;) {
        if (g_virtualChanged.wait_for(lock, STALL_LOOK, [&] {
                return sleeper.released || (main && g_mainRequestPosted) || g_changes != seen;
            })) {
            if (sleeper.released) return;
            if (main && g_mainRequestPosted) {
                // Still asleep: the thread that asked waits awake, so the clock stands still meanwhile.
                g_mainRequestPosted = false;
                lock.unlock();
                ServeMainThreadRequests();
                lock.lock();
            }
            lookFromNow();
            continue;
        }
        if (ProcessCpuMs() - cpuFrom < STALL_GRACE_CPU_MS && std::chrono::steady_clock::now() - realFrom < STALL_GRACE_REAL)
            continue;
        // Nothing changed for the whole grace while some participant stayed awake.
        if (!g_sleepers.empty() && g_awake > 0) {
            g_graces++;
            WakeFirstSleeper();
        }
        lookFromNow();
    }
}

void VirtualSleep(uint32_t ms)
{
    const bool main = PlatformIsMainThread();
    if (main) ServeMainThreadRequests();
    std::unique_lock<std::mutex> lock(g_virtualMutex);
    JoinLocked();
    ClockSleeper sleeper;
    AddSleeper(sleeper, g_virtualNow + ms);
    OneFewerAwake();
    WaitForTurn(lock, sleeper, main);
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

ClockSleeper* ClockExpectParticipant()
{
    if (PlatformGetBackend() != PLATFORM_HEADLESS) return nullptr;
    std::lock_guard<std::mutex> lock(g_virtualMutex);
    ClockSleeper* sleeper = new ClockSleeper;
    AddSleeper(*sleeper, g_virtualNow);
    Changed();
    AdvanceIfSettled();
    return sleeper;
}

void ClockAdoptParticipant(ClockSleeper* sleeper)
{
    if (!sleeper) return;
    std::unique_lock<std::mutex> lock(g_virtualMutex);
    WaitForTurn(lock, *sleeper, false);
    delete sleeper;
    if (TakesPartLocked()) return;
    t_participant.generation = g_generation;
    t_participant.leaveAtExit = false;
}

void ClockDropExpectedParticipant(ClockSleeper* sleeper)
{
    if (!sleeper) return;
    std::lock_guard<std::mutex> lock(g_virtualMutex);
    if (sleeper->released) OneFewerAwake();
    else g_sleepers.erase(sleeper);
    delete sleeper;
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
    g_sleepers.clear();
    g_awake = 0;
    g_graces = 0;
    g_mainRequestPosted = false;
    g_wakeableWait = nullptr;
    g_wakeKept = false;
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
    else RealSleepUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

void ClockSleepUntil(uint32_t deadline)
{
    if (PlatformGetBackend() == PLATFORM_HEADLESS) {
        const int32_t ahead = int32_t(deadline - ClockNowMs());
        if (ahead > 0) VirtualSleep(uint32_t(ahead));
        return;
    }
    std::chrono::steady_clock::time_point at;
    if (RealInstantOf(deadline, &at)) RealSleepUntil(at);
}

void ClockWaitWakeable(uint32_t ms)
{
    ServeMainThreadRequests();
    std::unique_lock<std::mutex> lock(g_virtualMutex);
    if (g_wakeKept) {
        g_wakeKept = false;
        return;
    }
    JoinLocked();
    ClockSleeper sleeper;
    if (ms == EVENTS_WAIT_FOREVER) sleeper.blocked = true;
    else AddSleeper(sleeper, g_virtualNow + ms);
    g_wakeableWait = &sleeper;
    OneFewerAwake();
    WaitForTurn(lock, sleeper, true);
    g_wakeableWait = nullptr;
}

void ClockWakeMain()
{
    OnHeadlessClock([] {
        ClockSleeper* wait = g_wakeableWait;
        if (!wait || wait->released) {
            g_wakeKept = true;
            return;
        }
        // The main thread counts awake from now, as a waiter released by an event does.
        if (!wait->blocked) g_sleepers.erase(wait);
        wait->released = true;
        g_awake++;
        Changed();
    });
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
        Changed();
    }
}
