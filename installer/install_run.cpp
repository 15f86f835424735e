// The option values and the copy list of a run, and the entry points of a run and of the record as the
// pages call them: each entry point notes its call in g_runCalls.
#include "installer/install_run.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "installer/sjis_text.h"
#include "platform/files.h"

std::vector<std::string> g_runCalls;

namespace {

int64_t Saturated(int64_t value, int64_t limit) { return value > limit ? limit : value; }

// Appends the regular files of a logical folder (ending in '\') to the copy list with the id; each file's
// size goes to *bytes. False when the listing fails.
bool ListFolder(SetupController& s, const std::string& folder, int id, int64_t* bytes, int64_t* kb)
{
    std::vector<FolderEntry> entries;
    if (FilesListFolder(folder, entries) != 0) return false;
    for (const FolderEntry& entry : entries) {
        bool regular = entry.kind == ENTRY_FILE || (entry.kind == ENTRY_LINK && entry.isRegular);
        if (!regular) continue;  // folders, links to folders, pipes, devices
        std::string path = folder + entry.name;
        if (!entry.exactName || path.size() >= PATH_SIZE || s.lastFile + 1 >= MAX_COPY_FILES) return false;
        s.lastFile++;
        CopyText(s.copyList[s.lastFile], path.c_str());
        s.copyListIds[s.lastFile] = id;
        int64_t size = entry.size > uint64_t(INT64_MAX / 2) ? INT64_MAX / 2 : int64_t(entry.size);
        if (bytes) *bytes = Saturated(*bytes + size, INT64_MAX / 2);
        if (kb) *kb = Saturated(*kb + size / 1000 + 1, INT64_MAX / 2);
    }
    return true;
}

bool ListComponents(SetupController& s, InstallBlock& block, const std::string& base, int64_t* kb)
{
    for (Component& component : block.components) {
        if (component.id < 50) component.byteSize = 0;
        if (!component.selected || component.id < 0) continue;
        if (component.id >= 50) {
            s.discsNeeded |= component.id >= 100 ? 0x10 : 0x01;
            *kb = Saturated(*kb + component.byteSize / 1000 + 1, INT64_MAX / 2);
            continue;
        }
        std::string folder = base;
        if (component.subfolder[0]) folder += std::string(component.subfolder) + "\\";
        int64_t bytes = 0;
        if (!ListFolder(s, folder, component.id, &bytes, nullptr)) return false;
        component.byteSize = int32_t(Saturated(bytes, INT32_MAX));
        *kb = Saturated(*kb + component.byteSize / 1000 + 1, INT64_MAX / 2);
    }
    return true;
}

}  // namespace

void EmptyCopyList(SetupController& s)
{
    for (int i = 0; i <= s.lastFile && i < MAX_COPY_FILES; i++) {
        s.copyList[i][0] = '\0';
        s.copyListIds[i] = 0;
    }
    s.lastFile = -1;
}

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

InstallBlock* RunInstallBlock(SetupController& s)
{
    for (int p = s.lastPage < MAX_PAGES ? s.lastPage : MAX_PAGES - 1; p >= 0; p--)
        if (s.pages[p].install) return s.pages[p].install.get();
    return nullptr;
}

int BuildCopyList(SetupController& s)
{
    if (s.uninstalling) return s.lastFile >= 0 ? 1 : 0;
    s.totalKb = 0;
    const std::string base = std::string(s.sourceDir) + s.filePath + "\\";
    int64_t kb = 0;
    InstallBlock* block = RunInstallBlock(s);
    bool listed = block ? ListComponents(s, *block, base, &kb) : ListFolder(s, base, 0, nullptr, &kb);
    s.totalKb = uint32_t(Saturated(kb, UINT32_MAX));
    if (!listed) EmptyCopyList(s);
    return s.lastFile >= 0 ? 1 : 0;
}

int StartInstallRun(SetupController&)
{
    g_runCalls.push_back("StartInstallRun");
    return 0;
}

int FinishInstallRun(SetupController&, int failed)
{
    g_runCalls.push_back(failed ? "FinishInstallRun 1" : "FinishInstallRun 0");
    return failed == 0 || failed == 1 ? 1 : 0;
}

void ApplyPostInstallActions(SetupController&) { g_runCalls.push_back("ApplyPostInstallActions"); }

int CheckInstalledState(SetupController& s, const char* recordPath)
{
    g_runCalls.push_back("CheckInstalledState");
    s.uninstalling = recordPath && FilesExists(recordPath) ? 1 : 0;
    return s.uninstalling;
}
