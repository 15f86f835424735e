// System integers and floating values (ids 0..999) by sub-index n: the engine's clocks, machine facts,
// settings, window pointers, key slots and the current thread's start parameters. Ids that no row names
// read 0 or 0.0; a sub-index outside the table a row selects from reads 0 as well.
#include "core/config.h"
#include "core/input_state.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "script/pause_gate.h"
#include "script/system_key_slots.h"
#include "script/system_value_calls.h"
#include "script/system_values_flow.h"
#include "script/types.h"
#include "script/variables.h"

// Read in place of the clock while a timer is not running; timer n sits at index n - 1.
uint32_t g_scriptTimerStopTime[SCRIPT_TIMER_COUNT] = {};

namespace {

// The pointers are null until a registration. SetSystemValueCalls replaces the whole set, so a
// later call drops any pointer it leaves null.
SystemValueCalls g_calls;

// Field n (0..7) of a local time: year, month, day, day of week, hour, minute, second, millisecond.
int64_t TimeField(int year, int month, int day, int dayOfWeek, int hour, int minute, int second, int ms, int32_t n)
{
    const int fields[8] = {year, month, day, dayOfWeek, hour, minute, second, ms};
    return n >= 0 && n < 8 ? fields[n] : 0;
}

int64_t LocalTimeValue(int32_t n)
{
    // Sub-indexes 8..15 repeat the fields 0..7 for the stored start time: 12 reads its hour, as 12
    // - 8 = 4. Others go to the present time, where TimeField turns those out of range into 0.
    if (n >= 8 && n < 16) {
        const LocalTime& t = g_startTime;
        return TimeField(t.year, t.month, t.day, t.dayOfWeek, t.hour, t.minute, t.second, t.milliseconds, n - 8);
    }
    const ClockLocalTime t = ClockLocalNow();
    return TimeField(t.year, t.month, t.day, t.dayOfWeek, t.hour, t.minute, t.second, t.milliseconds, n);
}

// n 0: the clock; n 1..4: script timer n, unsigned 32-bit.
int64_t TimerValue(int32_t n)
{
    const uint32_t now = ClockNowMs();
    if (n == 0) return now;
    if (n < 1 || n > SCRIPT_TIMER_COUNT) return 0;
    // A running timer is measured up to now, a stopped one up to its stored stop time, so its
    // value stands still.
    const uint32_t end = g_scriptTimerRunning[n - 1] ? now : g_scriptTimerStopTime[n - 1];
    // The unsigned subtraction stays right when the clock wraps: a base of 0xFFFFFF00 and an end
    // of 0x100 give 512.
    return uint32_t(end - g_scriptTimerBase[n - 1]);
}

// Id 5 total, 6 load in percent, 7 available.
int64_t MemoryValue(int32_t id)
{
    SystemMemory m;
    SystemMemoryStatus(&m);
    if (id == 5) return int64_t(m.totalBytes);
    if (id == 7) return int64_t(m.availableBytes);
    // A zero total would divide by zero, and more available than total memory would wrap the
    // unsigned difference; both read 0 percent.
    if (m.totalBytes == 0 || m.availableBytes > m.totalBytes) return 0;
    // The wide type keeps the product with 100 from overflowing. The division rounds down: 16
    // units with 4 available give 1200 / 16 = 75.
    const unsigned __int128 used = m.totalBytes - m.availableBytes;
    return int64_t(used * 100 / m.totalBytes);
}

// Pointer x (y = false) or y of window w.
int64_t PointerValue(int w, bool x)
{
    // The window number is not checked here; GetSystemInt passes only 0..3. A window without a
    // record reads 0.
    const WindowRecord* record = g_windowRecords[w];
    if (!record) return 0;
    return x ? record->mouseX : record->mouseY;
}

int64_t KeyValue(int32_t id, int32_t n)
{
    const SystemKeyRef ref = SystemKeyRefOf(id, n);
    // Must come before the table reads, since -1 would index in front of them. It also covers ids
    // that are no key variable, whose slot is -1 by default.
    if (ref.slot < 0) return 0;
    switch (ref.field) {
    case SYSKEY_COUNTER: return g_keyCounter[ref.slot];
    case SYSKEY_PRESSES: return g_keyPressCount[ref.slot];
    case SYSKEY_SLOT_NUMBER: return ref.slot;
    default: return 0;
    }
}

int64_t Upper(int32_t id) { return g_calls.readInt ? g_calls.readInt(id) : 0; }

int64_t StartParam(int32_t n)
{
    const ScriptThread* t = g_currentThread;
    // Sub-indexes count from 1 while the array starts at 0. Without a current thread, as between
    // two threads of a pass, the value is 0.
    return t && n >= 1 && n <= THREAD_PARAMS ? t->threadIntParam[n - 1] : 0;
}

}  // namespace

void SetSystemValueCalls(const SystemValueCalls& calls) { g_calls = calls; }
const SystemValueCalls& CurrentSystemValueCalls() { return g_calls; }

int64_t GetSystemValue108() { return 0; }

// Gives the value type of an id, which does not promise a row behind it: 8 and 78 are integers
// here, yet GetSystemInt reads them as 0. Ids outside the lists and the range 97..512 have no
// type.
uint8_t SystemValueType(int32_t id)
{
    switch (id) {
    case 10: case 51: case 55: case 59: return VAR_REAL;
    case 12: case 14: case 52: case 56: case 60: case 71: case 72: case 73: case 74: case 75: case 87: case 88:
    case 90: case 92: case 93: case 94: case 95: case 96: return VAR_TEXT;
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 11: case 13: case 15:
    case 48: case 49: case 50: case 54: case 58: case 76: case 78: case 79: case 80: case 81: case 82: case 83:
    case 84: case 85: case 86: case 89: case 91: return VAR_INT;
    default: return id >= 97 && id <= 512 ? VAR_INT : VAR_NONE;
    }
}

int64_t GetSystemInt(int32_t id, int32_t n)
{
    int64_t flow = 0;
    // The flow values come first, so ids such as 48, 50 and 91 need no row in the switch below.
    if (GetFlowSystemInt(id, n, &flow)) return flow;
    switch (id) {
    case 0: return LocalTimeValue(n);
    case 1: return TimerValue(n);
    case 2: case 15: case 79: case 82: case 83: case 84: case 85: case 97: case 110: case 111: return Upper(id);
    case 3: return g_directXVersion;
    case 4: return g_soundEnabled;
    case 5: case 6: case 7: return MemoryValue(id);
    case 9: return g_workFolderReadOnly;
    case 11: return g_debugFeatures;
    case 13: return g_commandLineArgCount;
    case 58: return StartParam(n);
    case 80: return g_monitorSize[0];
    case 81: return g_monitorSize[1];
    case 86: return g_settingFlag10;
    // Both ids read window 0; 100..102 then name windows 1..3 through id - 99. The y ids 103..107
    // follow the same pattern.
    case 98: case 99: return PointerValue(0, true);
    case 100: case 101: case 102: return PointerValue(id - 99, true);
    case 103: case 104: return PointerValue(0, false);
    case 105: case 106: case 107: return PointerValue(id - 104, false);
    case 108: return GetSystemValue108();
    // Caught before the key range below, where KeyValue would return the press count of map entry
    // 128. StoreKey in turn treats 374 as a writable press count.
    case 374: return 0;
    default: return id >= 109 && id <= 512 ? KeyValue(id, n) : 0;
    }
}

double GetSystemFloat(int32_t id, int32_t n)
{
    double flow = 0.0;
    if (GetFlowSystemFloat(id, n, &flow)) return flow;
    if (id == 10) return 3.141592653589793;
    const ScriptThread* t = g_currentThread;
    // The parameter is read only with a current thread and a sub-index from 1 to THREAD_PARAMS;
    // anything else falls through to 0.0.
    if (id == 59 && t && n >= 1 && n <= THREAD_PARAMS) return t->threadRealParam[n - 1];
    return 0.0;
}
