// After a run: the installation's record, menu entries, desktop entry and uninstaller copy; and the
// removal of an installation by its manifest.
#include <string>
#include <vector>

#include "common/ascii_case.h"
#include "installer/folder_tree.h"
#include "installer/install_manifest.h"
#include "installer/install_run.h"
#include "installer/page_actions.h"
#include "installer/shell_link.h"
#include "installer/sjis_text.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/system.h"

namespace {

// Install and InstallationEntries both build their paths from these two names, so a path listed as
// an entry is the path written later.
const char README_LINK[] = "お読み下さい.desktop";
const char UNINSTALL_LINK[] = "Uninstall.desktop";

// The result ends in '\', so callers append a file name directly; GetSpecialFolder has to leave a
// trailing separator too, as none is added here.
std::string MenuFolder(const SetupController& s)
{
    char programs[PATH_SIZE];
    GetSpecialFolder(CSIDL_PROGRAMS, programs, PATH_SIZE);
    return std::string(programs) + "TALLOWFEN\\" + s.application + "\\";
}

std::string DesktopLink(const SetupController& s)
{
    char desktop[PATH_SIZE];
    GetSpecialFolder(CSIDL_DESKTOPDIRECTORY, desktop, PATH_SIZE);
    return std::string(desktop) + s.application + ".desktop";
}

// A desktop folder that is the home itself is how xdg-user-dirs marks the desktop as not used.
bool DesktopInUse()
{
    // The comparison is of exact text, so a home of "/home/user/" is first cut to "/home/user";
    // the size test keeps a home of "/" from becoming empty.
    std::string home = SystemHomeFolder();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return SystemDesktopFolder() != home;
}

// Cuts as many bytes as `infoFile` has off the record's path, which must therefore end in that
// name: a 5-byte name leaves everything up to and including the '\' before it.
std::string RecordFolder(const SetupController& s)
{
    std::string record = InstallRecordPath(s);
    return record.substr(0, record.size() - std::string(s.infoFile).size());
}

bool IsSaveFile(const SetupController& s, const std::string& name)
{
    // Empty slots of `saveFiles` are skipped; the names compare without regard to case.
    for (const char* save : s.saveFiles)
        if (save[0] && EqualsNoCase(save, name.c_str())) return true;
    return false;
}

// The regular files of a folder (the model's form, ending in '\'), as paths.
std::vector<std::string> FilesOf(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    std::vector<std::string> out;
    // A listing that fails gives an empty list, so the callers delete nothing rather than guess.
    if (FilesListFolder(folder, entries) != 0) return out;
    for (const FolderEntry& e : entries)
        if (e.kind == ENTRY_FILE && e.exactName) out.push_back(folder + e.name);
    return out;
}

// The stem must be followed by the end of the name or a dot: "setup" takes "SETUP.EXE" and
// "setup", but not "setup2.exe".
bool HasStem(const std::string& name, const std::string& stem)
{
    if (name.size() < stem.size()) return false;
    for (size_t i = 0; i < stem.size(); i++)
        if (ToLowerAscii(name[i]) != ToLowerAscii(stem[i])) return false;
    return name.size() == stem.size() || name[stem.size()] == '.';
}

// The files the game makes later (a save folder, "SaveCG"): deleted only inside folders the installation
// made, the folder removed when it is empty.
void DeleteMadeLater(const std::string& folder)
{
    // The files have to go first, since ManifestRemoveInside takes only an empty folder. `folder`
    // must end in '\', as FilesOf joins names straight onto it.
    for (const std::string& file : FilesOf(folder)) ManifestDeleteInside(FilesResolvePath(file));
    ManifestRemoveInside(FilesResolvePath(folder));
    RemoveDirectoryTree(folder.c_str());
}

void BuildRecord(SetupController& s, const std::string& base)
{
    const std::string record = InstallRecordPath(s);
    CreateDirectoryTree(record.c_str());
    const std::string text = InstallRecordText(s, base);
    // The tokenizer's text buffer serves as the output buffer, so any text it held is dropped. One
    // byte more than the text leaves room for the closing zero; when the buffer cannot be had,
    // neither manifest nor record is written.
    s.tokenizer.FreeTextBuffer();
    if (!s.tokenizer.AllocTextBuffer(int(text.size()) + 1) || !s.tokenizer.AppendText(text.c_str())) return;
    // The manifest comes first: a record without its manifest could not be removed safely.
    if (ManifestSave(ManifestPathOf(record))) s.tokenizer.SaveTextFile(record.c_str());
    s.tokenizer.FreeTextBuffer();
}

// The record is built last because the manifest saved with it must already list the uninstaller
// copies, the menu folder and the shortcuts; anything noted after BuildRecord would be unknown to
// a later uninstallation.
void Install(SetupController& s)
{
    if (!g_manifest.active) return;  // no run made anything to record
    const std::string base = DestinationBase(s);
    const std::string baseNative = FilesResolvePath(base);
    InstallUninstaller(s);
    const std::string group = MenuFolder(s);
    CreateDirectoryTree(group.c_str());
    const std::string game = base + s.exeFile;
    CreateShellLink(game, group + s.application + ".desktop", nullptr, nullptr, base, game, 0);
    if (GetOptionValue(s, OPTION_EXECUTE)) StartGame(FilesResolvePath(game), baseNative);
    if (s.readmeOptionGiven) {
        const std::string readme = base + s.readme;
        CreateShellLink(readme, group + README_LINK, nullptr, nullptr, base, readme, 0, true, 0644,
                        std::string(s.application) + " お読み下さい");
        if (GetOptionValue(s, OPTION_README)) {
            const std::vector<std::string> command = ProcessHandlerCommand(FilesResolvePath(readme));
            if (!command.empty()) ProcessSpawn(command, baseNative);
        }
    }
    const std::string setup = base + s.setupExe;
    CreateShellLink(setup, group + UNINSTALL_LINK, nullptr, nullptr, base, setup, 0, false, 0644,
                    std::string(s.application) + " アンインストール");
    // The entry on the desktop gets execute permission (0755), because many desktops refuse to
    // start a .desktop file lying there without it.
    if (GetOptionValue(s, OPTION_SHORTCUT) && DesktopInUse()) CreateShellLink(game, DesktopLink(s), nullptr, nullptr, base, game, 0, false, 0755);
    BuildRecord(s, base);
}

void Uninstall(SetupController& s)
{
    const std::string record = InstallRecordPath(s);
    if (!g_manifest.active) {
        const std::string text = std::string("インストールの記録が読めないため、ファイルは削除しません。\n"
                                             "次のフォルダが残ります：\n") + DisplayPath(s.installPath);
        DialogMessageBox("アンインストール", text.c_str(), DIALOG_OK, DIALOG_ICON_WARNING);
        // Only the record goes, so the next start no longer detects an installation, while the
        // game's files stay where the message says.
        FilesDelete(record);
        return;
    }
    const std::string group = MenuFolder(s);
    // The size test keeps the pointer to the last 8 bytes, the length of ".desktop", inside the
    // string. Other files in the menu folder are passed over, and ManifestDeleteFile refuses
    // entries the manifest does not list.
    for (const std::string& file : FilesOf(group))
        if (file.size() > 8 && EqualsNoCase(file.c_str() + file.size() - 8, ".desktop"))
            ManifestDeleteFile(FilesResolvePath(file));
    RemoveDirectoryTree(group.c_str());
    const std::string base = s.installPath;
    if (GetOptionValue(s, OPTION_SAVEDATA)) {
        if (s.saveFolder[0]) {
            DeleteMadeLater(base + s.saveFolder + "\\");
        } else {
            // The single save files count only when no save folder is named. The game writes them
            // after the installation, so they need not be listed themselves; ManifestDeleteInside
            // asks only that they lie in a listed folder.
            for (const char* save : s.saveFiles)
                if (save[0]) ManifestDeleteInside(FilesResolvePath(base + save));
        }
    }
    if (GetOptionValue(s, OPTION_CG)) DeleteMadeLater(base + "SaveCG\\");
    DeleteInstalledFiles(s);
    InstallBlock* block = RunInstallBlock(s);
    // Unused slots of `recordComponentIds` may be negative, and the `id >= 0` test keeps them from
    // matching a component without an id. With base "C:\Game\", sub-folder "data" gives
    // "C:\Game\data\", and an empty one gives the base itself without a second '\'.
    for (int k = 0; block && k < MAX_PRESET_IDS; k++)
        for (const Component& component : block->components)
            if (component.id >= 0 && component.id == s.recordComponentIds[k])
                RemoveDirectoryTree((base + component.subfolder + (component.subfolder[0] ? "\\" : "")).c_str());
    // Both files can go before the last removals, since those look in `g_manifest` in memory. The
    // base folder comes last, when what was in it has been deleted.
    FilesDelete(record);
    FilesDelete(ManifestPathOf(record));
    RemoveDirectoryTree(RecordFolder(s).c_str());
    ManifestDeleteFile(FilesResolvePath(DesktopLink(s)));
    RemoveDirectoryTree(base.c_str());
}

}  // namespace

std::string ManifestPathOf(const std::string& recordPath) { return recordPath + ".manifest"; }

std::string InstallRecordText(SetupController& s, const std::string& base)
{
    std::string text = "\"" + base + "\"\r\n";
    InstallBlock* block = RunInstallBlock(s);
    if (!block) text += "0";
    for (int c = MAX_COMPONENTS - 1; block && c >= 0; c--) {
        const Component& component = block->components[c];
        if (component.selected && component.id >= 0) text += std::to_string(component.id) + " ";
    }
    text += "\r\n\r\n\r\n/*" + std::string(78, '*') + "\r\n";
    text += std::string("　このファイルは「") + s.application + "」がインストールされていることを示すファイルです。\r\n";
    text += "　アンインストールの情報も兼ねています。\r\n";
    text += "　ゲームのフォルダを移動したときは、1行目のフォルダを書き換えて下さい。\r\n";
    text += "　ゲームと一緒に削除してもかまいませんが、通常はアンインストーラが削除します。\r\n";
    text += "　このファイルは編集しないで下さい。\r\n";
    text += "　　　　　　　　　　　　　　　　　　　　　　　　セットアップコントローラ\r\n";
    text += std::string(79, '*') + "/\r\n";
    return text;
}

void ApplyPostInstallActions(SetupController& s)
{
    if (s.uninstalling) Uninstall(s);
    else Install(s);
}

std::vector<FileCopy> UninstallerCopies(SetupController& s)
{
    std::vector<FileCopy> copies;
    if (s.setupExe[0] == '\0') return copies;
    // Only the last extension is cut: "a.b.exe" gives the stem "a.b".
    std::string stem = s.setupExe;
    size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.resize(dot);
    const std::string base = DestinationBase(s);
    std::vector<FolderEntry> entries;
    if (FilesListFolder(s.sourceDir, entries) == 0)
        for (const FolderEntry& e : entries)
            if (e.kind == ENTRY_FILE && e.exactName && HasStem(e.name, stem))
                copies.push_back({std::string(s.sourceDir) + e.name, base + e.name});
    // These two are added without checking that they exist; InstallUninstaller goes on when a copy
    // fails.
    if (!copies.empty() && !EqualsNoCase(s.startDir, s.sourceDir))
        for (const char* name : {"install", "install.ist"}) copies.push_back({std::string(s.startDir) + name, base + name});
    return copies;
}

// This list has to keep step with the CreateShellLink calls in Install: a new shortcut there must
// be named here too.
std::vector<std::string> InstallationEntries(const SetupController& s)
{
    const std::string group = MenuFolder(s);
    std::vector<std::string> entries = {group + s.application + ".desktop", group + UNINSTALL_LINK};
    if (s.readmeOptionGiven) entries.push_back(group + README_LINK);
    if (GetOptionValue(s, OPTION_SHORTCUT)) entries.push_back(DesktopLink(s));
    return entries;
}

// ContinueWithDiscs calls this before it asks for another disc, while `sourceDir` can still be
// read. Install calls it again later.
int InstallUninstaller(SetupController& s)
{
    const std::vector<FileCopy> copies = UninstallerCopies(s);
    for (const FileCopy& copy : copies) CopyFileIntoBase(s, copy.from, copy.to);
    return copies.empty() ? 0 : 1;
}

void DeleteInstalledFiles(SetupController& s)
{
    if (s.setupExe[0] == '\0' || s.installPath[0] == '\0') return;
    // An uninstallation works on the folder read from the record, a failed installation on the
    // base of its own run, which may include `addPath`.
    const std::string folder = s.uninstalling ? std::string(s.installPath) : DestinationBase(s);
    const bool keepSaves = GetOptionValue(s, OPTION_SAVEDATA) == 0;
    std::vector<FolderEntry> entries;
    if (FilesListFolder(folder, entries) != 0) return;
    // Folders and foreign files need no test here, because ManifestDeleteFile takes only paths
    // listed as files. The manifest must therefore still be active, which is why FinishInstallRun
    // clears it afterwards.
    for (const FolderEntry& e : entries) {
        if (keepSaves && IsSaveFile(s, e.name)) continue;
        ManifestDeleteFile(FilesResolvePath(folder + e.name));
    }
}
