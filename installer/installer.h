// The install program.
#pragma once

class SetupController;

// The program's run on the one installer object: reads "install.ist" from the current folder into the
// model, then shows its start form (the background, the shaded boxes, the caption) in the installer's
// window until the window is closed or the process is asked to end. 1 after the window was shown, 0 after
// its message when the script is missing or broken (or when the window cannot be made).
int RunInstaller(SetupController& setup, int argc, char** argv);
