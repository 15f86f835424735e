// Shared between the platform's own files.
#pragma once
#include <chrono>
#include <cstdint>

// Sets the clock up for the chosen backend (the headless clock starts at 0, with no participants).
void ClockResetForBackend();

// Platform waits of threads taking part in the headless clock (nothing on the SDL backend). A participant
// that blocks calls ClockBlockBegin; the thread that releases it calls ClockBlockEnd for it before the
// blocked thread can run, so the clock never moves between the release and the blocked thread's turn.
void ClockBlockBegin();
void ClockBlockEnd();
bool ClockThreadTakesPart();
// A thread about to be started takes part from before its creation: the starter enters it as a sleeper
// due at once (ClockExpectParticipant, null on the SDL backend), the new thread waits for that turn
// (ClockAdoptParticipant) and leaves with ClockLeave; ClockDropExpectedParticipant takes the entry back
// when the thread could not be made.
struct ClockSleeper;
ClockSleeper* ClockExpectParticipant();
void ClockAdoptParticipant(ClockSleeper* sleeper);
void ClockDropExpectedParticipant(ClockSleeper* sleeper);
// A request for the main thread was queued: the main thread wakes from its clock sleep to serve it.
void ClockNoteMainThreadRequest();

// The main thread's wait of EventsWait on the headless backend: sleeps on the clock up to ms (like
// ClockSleep), or counts as blocked for EVENTS_WAIT_FOREVER, and ends early at ClockWakeMain; a wake
// that came while no such wait ran ends the next one at once. Requests are served meanwhile.
void ClockWaitWakeable(uint32_t ms);
// Ends the main thread's ClockWaitWakeable from any thread, counting it awake at once. Headless only.
void ClockWakeMain();

// The main thread sleeps until `at` in one wait, serving the requests of other threads as they come.
void MainThreadSleepUntil(std::chrono::steady_clock::time_point at);
// A request for the main thread was queued: a main-thread EventsWait serves it (SDL: the wait is woken
// for it; the headless clock serves it inside its own wait) and goes on waiting.
void EventsNoteMainThreadRequest();

// True once, at the first pump after an end signal came (platform/end_signals.h): that pump delivers
// EVENT_QUIT.
bool EndSignalTakeQuit();
