// The install program.
#pragma once

// The program's entry; returns its exit code.
int RunInstaller(int argc, char** argv);
