// The calls the lower layers make upward, registered once at start-up: the command table, where an error
// report's script location comes from, what the error dialog asks of the shell, the pause gate's pump
// and the frame clock's restart after a long load.
#pragma once

void RegisterSubsystemCalls();
