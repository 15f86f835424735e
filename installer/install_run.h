// The runs as the pages reach them: the option values, the copy list, and the entry points of a run and of
// the installation record.
#pragma once
#include <string>
#include <vector>

#include "installer/setup_controller.h"

// The value of the last option of that kind (pages from the last down, options from the last down); 0 when
// no page has one.
int GetOptionValue(const SetupController& s, int kind);
// The install block of a run: the last page's that has one, else none.
InstallBlock* RunInstallBlock(SetupController& s);
// Empties the copy list (`lastFile` -1).
void EmptyCopyList(SetupController& s);
// Fills the copy list of an installation from the selected components and sums `totalKb`; 1 when it holds
// at least one file. A listing that fails (a folder that cannot be read, a name without a faithful CP932
// form, a path too long for an entry, more entries than the list holds) leaves the list empty and
// answers 0. An uninstallation's list holds nothing.
int BuildCopyList(SetupController& s);

// The calls of the run entry points, by name, in order.
extern std::vector<std::string> g_runCalls;
// Starts no run; answers 0.
int StartInstallRun(SetupController& s);
int FinishInstallRun(SetupController& s, int failed);
void ApplyPostInstallActions(SetupController& s);
// 0 without a record file at the path (`uninstalling` 0); else `uninstalling` 1 and 1.
int CheckInstalledState(SetupController& s, const char* recordPath);
