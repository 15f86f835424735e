// The install program.
#pragma once

class SetupController;

// The program's run on the one installer object: reads "install.ist" from the current folder into the
// model. 1 when the script was read, 0 after its message when it is missing or broken.
int RunInstaller(SetupController& setup, int argc, char** argv);
