// The engine's shutdown under a watchdog: it waits for the sound and engine threads through their state
// bytes, so a thread that never marks itself finished fails the test within seconds, at the caller.
#pragma once
#include <source_location>

#include "shell/process_shell.h"
#include "tests/support/watchdog.h"

inline void ShutdownEngineWithin(std::source_location where = std::source_location::current())
{
    Watchdog watchdog("the shutdown's wait for the engine's threads", WatchdogDefaultSeconds(), where);
    ShutdownEngine();
}
