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
