// The install program.
#pragma once

class SetupController;

// The program's run on the one installer object, as its start is given (no argument: the first start,
// which relaunches its copy from a private temporary folder; "/a": the game menu where the game is
// installed; [copy, descriptor, program]: the relaunched copy). Its steps: the source folder, the
// relaunch or the wait for the first start, the script, the DirectX check, the window, the display and
// medium checks, the single instance, the start page and the message loop. 1 for a first start (the
// copy started or not), 0 for every other end.
int WinMain(SetupController& setup, int argc, char** argv);

// How the start ended, for the process's exit status: 1 when it ended on an error (a missing or broken
// script, a relaunch that failed, a start refused by a check or a start page that could not be shown),
// else 0 (the first start that handed over to its copy included).
extern int g_startFailed;
