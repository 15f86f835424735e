// The option values and the copy lists: an installation's from the selected components on the discs, an
// uninstallation's from the installation folder and the manifest.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "installer/folder_tree.h"
#include "installer/install_manifest.h"
#include "installer/install_run.h"
#include "installer/sjis_text.h"
#include "platform/files.h"

namespace {

// Builds the list of files to copy or remove, kept as parallel arrays of paths and component ids
// with lastFile as the index of the last entry. BuildCopyList chooses between the manifest-checked
// listing of an installed folder and the listing of the source folder. When installing, components
// with ids below 50 are listed at once, while higher ids only add their known size and mark a disc
// as needed. Their files are appended later by AppendDisc2Files and AppendDisc3Files. New entries
// go after lastFile, so a fresh list needs EmptyCopyList beforehand.
int64_t Saturated(int64_t value, int64_t limit) { return value > limit ? limit : value; }

// Appends the regular files of a logical folder (ending in '\') to the copy list with the id; each file's
// size goes to *bytes. False when the listing fails.
bool ListFolder(SetupController& s, const std::string& folder, int id, int64_t* bytes, int64_t* kb)
{
    std::vector<FolderEntry> entries;
    if (FilesListFolder(folder, entries) != 0) return false;
    for (const FolderEntry& entry : entries) {
        // A link counts when it leads to a regular file.
        bool regular = entry.kind == ENTRY_FILE || (entry.kind == ENTRY_LINK && entry.isRegular);
        if (!regular) continue;  // folders, links to folders, pipes, devices
        std::string path = folder + entry.name;
        // One unusable name, overlong path or full list fails the whole folder. Files added before
        // it stay in the list, so clearing them is up to the caller.
        if (!entry.exactName || path.size() >= PATH_SIZE || s.lastFile + 1 >= MAX_COPY_FILES) return false;
        s.lastFile++;
        CopyText(s.copyList[s.lastFile], path.c_str());
        s.copyListIds[s.lastFile] = id;
        // Capping both the size and the running sum at half the maximum means that adding the two
        // cannot overflow.
        int64_t size = entry.size > uint64_t(INT64_MAX / 2) ? INT64_MAX / 2 : int64_t(entry.size);
        if (bytes) *bytes = Saturated(*bytes + size, INT64_MAX / 2);
        // Each file is rounded up in units of 1000 bytes: an empty file counts 1 and one of 2500
        // bytes counts 3.
        if (kb) *kb = Saturated(*kb + size / 1000 + 1, INT64_MAX / 2);
    }
    return true;
}

bool ListComponents(SetupController& s, InstallBlock& block, const std::string& base, int64_t* kb)
{
    for (Component& component : block.components) {
        // Sizes below id 50 are measured anew here, so unselected components end at 0. From 50 up
        // the existing size is kept, since those files are not listed yet.
        if (component.id < 50) component.byteSize = 0;
        if (!component.selected || component.id < 0) continue;
        if (component.id >= 50) {
            // Bit 0x01 stands for ids 50 to 99 and 0x10 for ids from 100, the same split that the
            // two append functions use.
            s.discsNeeded |= component.id >= 100 ? 0x10 : 0x01;
            *kb = Saturated(*kb + component.byteSize / 1000 + 1, INT64_MAX / 2);
            continue;
        }
        std::string folder = base;
        if (component.subfolder[0]) folder += std::string(component.subfolder) + "\\";
        int64_t bytes = 0;
        // No kb counter is passed, because the size is rounded once per component below and would
        // otherwise be counted twice.
        if (!ListFolder(s, folder, component.id, &bytes, nullptr)) return false;
        component.byteSize = int32_t(Saturated(bytes, INT32_MAX));
        *kb = Saturated(*kb + component.byteSize / 1000 + 1, INT64_MAX / 2);
    }
    return true;
}

// The uninstall listing of one folder: the files the manifest lists, save files left out unless
// SAVEDATA is on.
bool ListInstalled(SetupController& s, const std::string& folder, int id)
{
    std::vector<FolderEntry> entries;
    if (FilesListFolder(folder, entries) != 0) return false;
    const bool keepSaves = GetOptionValue(s, OPTION_SAVEDATA) == 0;
    for (const FolderEntry& entry : entries) {
        // Unlike ListFolder, this passes over links and inexact names without failing, so they
        // stay out of the list.
        if (entry.kind != ENTRY_FILE || !entry.exactName) continue;
        bool save = false;
        // Unused entries of saveFiles are empty and are skipped; the comparison ignores case.
        for (const char* name : s.saveFiles) save = save || (name[0] && EqualsNoCase(name, entry.name.c_str()));
        if (save && keepSaves) continue;
        std::string path = folder + entry.name;
        // The manifest is asked about the resolved path, while the list keeps the logical one.
        if (!ManifestListsFile(FilesResolvePath(path))) continue;
        if (path.size() >= PATH_SIZE || s.lastFile + 1 >= MAX_COPY_FILES) return false;
        s.lastFile++;
        CopyText(s.copyList[s.lastFile], path.c_str());
        s.copyListIds[s.lastFile] = id;
    }
    return true;
}

int ListInstalledFiles(SetupController& s)
{
    InstallBlock* block = RunInstallBlock(s);
    const std::string base = s.installPath;
    bool listed = true;
    // Without an install block there are no components, so the base folder is listed under id 0.
    if (!block) listed = ListInstalled(s, base, 0);
    for (int k = 0; block && listed && k < MAX_PRESET_IDS; k++) {
        int id = s.recordComponentIds[k];
        if (id < 0) continue;
        // lastComponent is an inclusive index and is clamped to the array. The loop does not stop
        // at a match, so components that share an id each have their folder listed.
        for (int c = block->lastComponent < MAX_COMPONENTS ? block->lastComponent : MAX_COMPONENTS - 1; c >= 0 && listed; c--) {
            const Component& component = block->components[c];
            if (component.id != id) continue;
            std::string folder = base;
            if (component.subfolder[0]) folder += std::string(component.subfolder) + "\\";
            listed = ListInstalled(s, folder, id);
        }
    }
    // A partial list is dropped, so a failed listing cannot lead to a half-complete removal.
    if (!listed) EmptyCopyList(s);
    return listed && s.lastFile >= 0 ? 1 : 0;
}

// The selected components of ids first to last on the disc of the letter.
int AppendDiscFiles(SetupController& s, char drive, int first, int last)
{
    if (drive == 0) return 0;
    std::string disc = DiscFolder(drive);
    InstallBlock* block = RunInstallBlock(s);
    if (disc.empty() || !block) return 0;
    for (Component& component : block->components) {
        if (!component.selected || component.id < first || component.id > last) continue;
        std::string folder = disc + s.filePath;
        if (component.subfolder[0]) folder += std::string(component.subfolder) + "\\";
        int64_t bytes = component.byteSize;
        // Files added before the failure remain in the list, and the caller sees only the 0.
        if (!ListFolder(s, folder, component.id, &bytes, nullptr)) return 0;
        component.byteSize = int32_t(Saturated(bytes, INT32_MAX));
    }
    // Also reached when no selected component falls in the id range; 1 means nothing failed, not
    // that files were added.
    return 1;
}

}  // namespace

void EmptyCopyList(SetupController& s)
{
    // Clears only the entries in use; -1 then marks the list as empty, so the next file lands at
    // index 0.
    for (int i = 0; i <= s.lastFile && i < MAX_COPY_FILES; i++) {
        s.copyList[i][0] = '\0';
        s.copyListIds[i] = 0;
    }
    s.lastFile = -1;
}

// Searches pages and options from the last to the first, so the later of two options of one kind
// decides. An absent option gives 0, the same as one whose value is 0.
int GetOptionValue(const SetupController& s, int kind)
{
    for (int p = s.lastPage < MAX_PAGES ? s.lastPage : MAX_PAGES - 1; p >= 0; p--) {
        const PaneBlock* options = s.pages[p].options.get();
        if (!options) continue;
        for (int k = options->lastOption < MAX_OPTIONS ? options->lastOption : MAX_OPTIONS - 1; k >= 0; k--)
            if (options->options[k].kind == kind) return options->options[k].value;
    }
    return 0;
}

// The last page with an install block wins. The page keeps ownership, so the pointer is good only
// as long as the page holds that block.
InstallBlock* RunInstallBlock(SetupController& s)
{
    for (int p = s.lastPage < MAX_PAGES ? s.lastPage : MAX_PAGES - 1; p >= 0; p--)
        if (s.pages[p].install) return s.pages[p].install.get();
    return nullptr;
}

int BuildCopyList(SetupController& s)
{
    if (s.uninstalling) return ListInstalledFiles(s);
    s.totalKb = 0;
    const std::string base = std::string(s.sourceDir) + s.filePath + "\\";
    int64_t kb = 0;
    InstallBlock* block = RunInstallBlock(s);
    // With components, their selection and subfolders decide what is listed; without them the
    // whole base folder goes in under id 0.
    bool listed = block ? ListComponents(s, *block, base, &kb) : ListFolder(s, base, 0, nullptr, &kb);
    s.totalKb = uint32_t(Saturated(kb, UINT32_MAX));
    if (!listed) EmptyCopyList(s);
    // An empty result answers 0 just as a failed listing does.
    return s.lastFile >= 0 ? 1 : 0;
}

int AppendDisc2Files(SetupController& s, char drive) { return AppendDiscFiles(s, drive, 50, 99); }
// Has no upper id limit, so ids from 100 up all belong to this disc.
int AppendDisc3Files(SetupController& s, char drive) { return AppendDiscFiles(s, drive, 100, INT32_MAX); }
