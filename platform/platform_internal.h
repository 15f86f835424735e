// Shared between the platform's own files.
#pragma once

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
