// The install program.
#pragma once

class SetupController;

// The program's run on the one installer object: reads "install.ist" from the current folder into the
// model, shows its start page in the installer's window and runs the pages until the window is ended
// (Esc, an EXIT item, the close button answered Yes) or the process is asked to end. 1 after the window
// was shown, 0 after its message when the script is missing or broken (or when the window cannot be made
// or the start page cannot be shown).
int RunInstaller(SetupController& setup, int argc, char** argv);
