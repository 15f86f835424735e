// Millisecond clock and sleeping. The SDL backend reads CLOCK_MONOTONIC; the headless backend keeps a
// virtual clock that moves only when every thread taking part in it sleeps on it or is blocked in a
// platform wait (or when a test moves it).
#pragma once
#include <cstdint>

// Milliseconds since an arbitrary origin, cut to 32 bits: it wraps like the system tick counter.
uint32_t ClockNowMs();

// Sleeps at least ms milliseconds. On the main thread pending main-thread requests (dialogs asked for by
// other threads) are served while sleeping. Headless: the calling thread takes part in the clock from
// now on (until it ends) and wakes when the clock reaches now + ms, which it does exactly: the clock
// moves to the earliest wake time once no participant is awake. A participant that stays awake while
// the others sleep is waited for; only when no participant changes state while the process uses a
// second of processor time, or for ten seconds of real time (a thread waiting in a way the clock cannot
// see), does the clock move on regardless, counted as one grace (HeadlessClockGraces, the run report's
// "grace" line). Participants take turns: one sleeper is woken at a time.
void ClockSleep(uint32_t ms);
// Sleeps until ClockNowMs() reads `deadline` (compared with wrap-around: a deadline up to 2^31 ms behind
// the clock has passed and returns at once). On the main thread requests are served meanwhile. Headless:
// as ClockSleep(deadline - now).
void ClockSleepUntil(uint32_t deadline);

// The calling thread takes part in the headless clock from now on (before its first sleep): the clock
// waits for it while it is awake. Nothing on the SDL backend.
void ClockTakePart();
// The calling thread stops taking part (as when it ends).
void ClockLeave();

// The local date and time as a calendar shows it.
struct ClockLocalTime {
    int year = 0;
    int month = 0;      // 1 January .. 12 December
    int day = 0;        // of the month, from 1
    int dayOfWeek = 0;  // 0 Sunday .. 6 Saturday
    int hour = 0, minute = 0, second = 0, milliseconds = 0;
};
// The local time now. Headless: the time set with HeadlessSetLocalTime, else the one in the environment
// variable ORVANE_HEADLESS_LOCAL_TIME ("YYYY-MM-DD HH:MM:SS.mmm"), else the real local time; a set time is
// the local time at virtual clock 0 and advances with the virtual clock (the low 32 bits, as ClockNowMs).
ClockLocalTime ClockLocalNow();
// Seconds since 1970-01-01 00:00 UTC by the real clock, whatever the backend.
int64_t ClockWallSeconds();
