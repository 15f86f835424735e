// The command line as scripts see it.
#pragma once

// Copies the program word and up to eight arguments into g_commandLineArgs (core/config.h).
void CopyCommandLineArgs(int argc, char** argv);
