// Millisecond clock and sleeping. The SDL backend reads CLOCK_MONOTONIC; the headless backend keeps a
// virtual clock that only the frame thread's sleeping (or a test) advances.
#pragma once
#include <cstdint>

// Milliseconds since an arbitrary origin, cut to 32 bits: it wraps like the system tick counter.
uint32_t ClockNowMs();

// Sleeps at least ms milliseconds. On the main thread pending main-thread requests (dialogs asked for by
// other threads) are served while sleeping. Headless: the frame thread advances the virtual clock by ms,
// after giving threads the clock woke up to 10 ms of real time to run until they sleep again; any other
// thread waits until the virtual clock has reached its wake time.
void ClockSleep(uint32_t ms);

// Names the thread whose sleeping drives the headless clock (initially the main thread).
void ClockSetFrameThread();

// The local date and time as a calendar shows it.
struct ClockLocalTime {
    int year = 0;
    int month = 0;      // 1 January .. 12 December
    int day = 0;        // of the month, from 1
    int dayOfWeek = 0;  // 0 Sunday .. 6 Saturday
    int hour = 0, minute = 0, second = 0, milliseconds = 0;
};
// The local time now. Headless: the time fixed with HeadlessSetLocalTime, else the one in the environment
// variable ORVANE_HEADLESS_LOCAL_TIME ("YYYY-MM-DD HH:MM:SS.mmm"), else the real local time; a fixed time
// stands still.
ClockLocalTime ClockLocalNow();
// Seconds since 1970-01-01 00:00 UTC by the real clock, whatever the backend.
int64_t ClockWallSeconds();
