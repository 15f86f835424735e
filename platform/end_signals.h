// The signals that ask the program to end: SIGTERM, SIGINT and SIGHUP. One handler of the platform takes
// all three on both backends; it only notes the first signal and wakes the main thread, whose next pump
// delivers EVENT_QUIT, so the program ends through its own orderly shutdown wherever it is: the frame
// loop, a dialog or a popup menu (each ends as its close button would, platform/dialog_input.h), the
// folder chooser's program (ended with SIGTERM) or the installer's loop. After its shutdown the program
// raises the signal again, so that its exit status is 128 + the signal's number, as a shell expects. A
// second signal of the same kind ends the program at once, by the signal's default action. A signal ignored
// at the start (nohup) stays ignored.
#pragma once

// Installs the handler once for the process (PlatformInit does).
void EndSignalsInstall();
// The first end signal that came, 0 while none has. Any thread.
int EndSignalReceived();
// A descriptor that becomes readable once an end signal has come and stays so, for poll() beside a
// wait's own descriptors; -1 before the handler is installed.
int EndSignalDescriptor();
// After the program's shutdown (main, after PlatformShutdown): ends the process by the end signal that
// came, at its default action; returns at once when none came.
void EndSignalRaiseAgain();
