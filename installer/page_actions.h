// Page input and menu actions: the latched input through the hit regions, the menu items' actions, the
// options, presets and components, the installation folder and its check, starting the game, quitting.
#pragma once
#include <string>

#include "installer/setup_controller.h"

// One input pass in the menu modes.
void ProcessMenuInput(SetupController& s);
// The hover of a polled region code: when the region under the cursor changed, the previous and the
// current one are kept and the cursor frame is redrawn.
void TrackHover(SetupController& s, int code);
int ActivateMenuItem(SetupController& s, int index);
int ToggleOption(SetupController& s, int col);
int SelectPreset(SetupController& s, int index);
int ToggleComponent(SetupController& s, int index);
// 1 chosen and valid, 0 cancelled or failing the check, CHOICE_TOO_LONG when the choice does not fit the
// installation folder (it is not taken; the page's check then stands failed).
constexpr int CHOICE_TOO_LONG = -1;
int ChooseInstallFolder(SetupController& s);
int ValidateInstallPath(SetupController& s, const char* path);
int LaunchInstalledGame(SetupController& s);
// reason 16: the window's close button. 0 when a run was aborted, else 1.
int ConfirmQuitOrAbort(SetupController& s, int reason);
// The program is asked to end from outside (an end signal, the session): a running installation is rolled
// back as its confirmed cancel does; an uninstallation, which cannot be interrupted, stops after the file
// it removed and keeps its record, so that the next start finishes it; then the loop ends.
void EndAtOutsideRequest(SetupController& s);
int EnterStartPage(SetupController& s);
// The installation record: the data folder + "tallowfen\" + `infoFile`, in the model's form.
std::string InstallRecordPath(const SetupController& s);
constexpr int REASON_CLOSE_BOX = 16;
// Starts the program at a native path in its folder, or opens a file that is not executable with the
// desktop's handler. 1 when it started.
int StartGame(const std::string& program, const std::string& folder);
