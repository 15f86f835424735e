// The present log, for measuring a run from outside: with ORVANE_PRESENT_LOG naming a file, the time of
// every frame a window shows is kept and written to that file at shutdown, one line a present, in
// microseconds of the monotonic clock (headless: of the virtual clock). Internal to platform/.
#pragma once

// Notes one present now (any thread). Nothing without ORVANE_PRESENT_LOG.
void PresentLogNote();
// Writes the file; called once by PlatformShutdown.
void PresentLogWrite();
