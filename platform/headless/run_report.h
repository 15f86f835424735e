// The run report of the headless backend: with ORVANE_HEADLESS_REPORT naming a file, a headless run
// records the programs it would start instead of starting them, and writes at shutdown how many frames
// its windows presented and what it would have started. End-to-end tests read it.
#pragma once
#include <string>
#include <vector>

// Counts one frame presented by any window (the count outlives the windows).
void HeadlessCountPresent();
// True when the spawn was recorded instead of made (headless, with a report file named).
bool HeadlessRecordSpawn(const std::vector<std::string>& argv);
// Writes the report, when one is asked for: "clock N" (the virtual clock in ms), "presents N" (frames
// presented by all windows over the run), "spawns N", then one line per recorded spawn, its arguments separated by spaces.
void HeadlessWriteRunReport();
