// The check before an installation writes: a file of the user's where the run would put one of its own
// stops the installation before anything of it is copied (disc 1 and the end of the run at the start, each
// later disc when its files are added), so that no file the run did not make is ever changed.
#include <string>
#include <vector>

#include "installer/install_manifest.h"
#include "installer/install_run.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

// True when something is at the path (the model's form) that this run did not make.
bool TakenByAnother(const std::string& path)
{
    return FilesExists(path) && !ManifestListsFile(FilesResolvePath(path));
}

// The first path of the run's writes that is taken, empty when none is.
std::string FirstTaken(SetupController& s, int first, bool withEnd)
{
    for (int i = first < 0 ? 0 : first; i <= s.lastFile && i < MAX_COPY_FILES; i++) {
        const std::string dest = DestinationOf(s, i);
        if (TakenByAnother(dest)) return dest;
    }
    if (!withEnd) return {};
    for (const FileCopy& copy : UninstallerCopies(s))
        if (TakenByAnother(copy.to)) return copy.to;
    for (const std::string& entry : InstallationEntries(s))
        if (TakenByAnother(entry)) return entry;
    return {};
}

}  // namespace

int RefuseTakenDestinations(SetupController& s, int first, bool withEnd)
{
    const std::string taken = FirstTaken(s, first, withEnd);
    if (taken.empty()) return 0;
    const std::string text = "同じ名前のファイルが既にあるため、インストールを中止します。\n"
                             "このファイルは変更しません：\n" +
                             DisplayPath(taken);
    DialogMessageBox("インストール", text.c_str(), DIALOG_OK, DIALOG_ICON_WARNING);
    return 1;
}
