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
// A thread about to be started takes part from before its creation: the starter counts it awake
// (ClockExpectParticipant), the new thread adopts that count (ClockAdoptParticipant) and leaves with
// ClockLeave; ClockDropExpectedParticipant undoes the count when the thread could not be made.
void ClockExpectParticipant();
void ClockAdoptParticipant();
void ClockDropExpectedParticipant();
// A request for the main thread was queued: the main thread wakes from its clock sleep to serve it.
void ClockNoteMainThreadRequest();
