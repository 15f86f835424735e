/*
 * Defines two shared atomic flags, starting as not paused and running while inactive.
 */
#include "script/focus_pause.h"

std::atomic<uint8_t> g_pausedByFocus{0};
std::atomic<uint8_t> g_runWhileInactive{1};
