// Install and uninstall runs: the option values, the copy list, one copy or delete step per pass of the
// program's loop, the disc changes, the end of a run and the rollback of a failed installation; and the
// installation record with its shortcuts, its uninstaller copy and the removal of an installation.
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
// Fills the copy list of a run. An installation: from the selected components of disc 1 (disc-2 and
// disc-3 components mark `discsNeeded`), summing `totalKb`. An uninstallation: the files of the
// installation folder (the recorded components' sub-folders) that the manifest lists, save files left out
// unless SAVEDATA is on. 1 when it holds at least one file. A listing that fails (a folder that cannot be
// read, a name without a faithful CP932 form, a path too long for an entry, more entries than the list
// holds) leaves the list empty and answers 0.
int BuildCopyList(SetupController& s);
// Append the selected disc-2 (ids 50 to 99) or disc-3 (100 and above) components from the disc of the
// letter; 0 for a letter 0 or without a disc, a folder that cannot be read, or a full list.
int AppendDisc2Files(SetupController& s, char drive);
int AppendDisc3Files(SetupController& s, char drive);

// The destination base of a run in the model's form: `installPath`, plus `addPath` when PATH or
// PATHSILENT is on.
std::string DestinationBase(const SetupController& s);
// The destination of copy-list entry i in the model's form: the base, the sub-folder of its component
// (the first of the install block with its id) and the entry's file name.
std::string DestinationOf(SetupController& s, int i);
int CreateInstallDirectories(SetupController& s);
// The run's writes from copy-list entry `first` on, and with `withEnd` the uninstaller copies and the
// desktop entries: when one of them would land where something is that this run did not make, a message
// names it and 1 is returned (the installation stops, nothing is written over); 0 when all are free.
int RefuseTakenDestinations(SetupController& s, int first, bool withEnd);
int BeginInstallRun(SetupController& s, int uninstall);
int StartInstallRun(SetupController& s);
int CopyNextFileChunk(SetupController& s);
int DeleteNextFile(SetupController& s);
int ProcessInstallTick(SetupController& s);
int ProcessUninstallTick(SetupController& s);
int FinishInstallRun(SetupController& s, int failed);
void RollBackCopiedFiles(SetupController& s);
// One pass of a run in the program's loop while `mode` is 10 to 13: the step, then at the run's end the
// disc changes or the end of the run, the deletion of the program of the first start after an
// uninstallation, and the redraws.
void ProcessRunPass(SetupController& s);
constexpr size_t COPY_CHUNK = 1048576;

// The program file of the first start, in the relaunched copy (native); empty when none.
extern char g_launcherExePath[PATH_SIZE];
// The contents of disc 2 / disc 3 were added to the copy list in this process.
extern int g_disc2Done, g_disc3Done;

void ApplyPostInstallActions(SetupController& s);
// A file to copy, both paths in the model's form.
struct FileCopy {
    std::string from, to;
};
// The uninstaller copies into the destination base: every file of the source folder with the stem of
// `setupExe`, then, when the first start's folder is another, its "install" and "install.ist"; none when
// `setupExe` is empty or no file has the stem.
std::vector<FileCopy> UninstallerCopies(SetupController& s);
// The desktop entries an installation makes (the model's form): the game's and the uninstaller's in the
// menu folder, the read-me's when the script names one, and the desktop's while SHORTCUT is on.
std::vector<std::string> InstallationEntries(const SetupController& s);
// Copies the uninstaller files (UninstallerCopies); 1 when there were any.
int InstallUninstaller(SetupController& s);
void DeleteInstalledFiles(SetupController& s);
// The record's text for the destination base (CR LF lines).
std::string InstallRecordText(SetupController& s, const std::string& base);
// The manifest beside a record: the record's path + ".manifest".
std::string ManifestPathOf(const std::string& recordPath);
// The installation's detection: 0 without a record file at the path (`uninstalling` 0). With one,
// `uninstalling` 1; a game-menu start shows the game menu first (Start starts the game in its folder, Start,
// Quit and a closed menu end the window and answer 0; Uninstall goes on). The record's folder and
// component ids are read; a record that cannot be read is deleted with its manifest (0); a game that is
// missing deletes them too, with what the manifest lists (said on standard error), and a game that cannot
// be opened answers 2 (the installation cannot be used).
int CheckInstalledState(SetupController& s, const char* recordPath);
// The record's installation folder (`installPath`) and its ten component ids; 0 when it cannot be read.
int ReadRecordFolderAndIds(SetupController& s, const char* recordPath);
// Loads the manifest beside the record, taken only when its base is the record's installation folder
// (`installPath`, read first). 1, or 0 with nothing active.
int LoadRecordManifest(SetupController& s, const std::string& recordPath);
// Dialog 107, the game menu: 1 Start, 2 Uninstall, 3 Quit (and Esc), 0 closed.
int GameMenuDialogProc(SetupController& s);
// Dialog 101, "ファイルリスト追加中・・・": closes itself after 1500 ms; 1.
int FileListDialogProc();
// Copies a whole file (the model's form) to a destination below the run's destination base, noted in the
// manifest, keeping its times and permission bits. 1, or 0.
int CopyFileIntoBase(SetupController& s, const std::string& from, const std::string& to);
