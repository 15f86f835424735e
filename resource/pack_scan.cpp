// The folder scan that finds the packs: breadth first from the start folder, entering only subfolders
// named pac down to the given depth. Listings come sorted (ASCII letters folded), so every run registers
// the packs of one folder in the same order.
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "resource/error_codes.h"
#include "resource/loader.h"
#include "resource/names.h"
#include "resource/pack_index.h"
#include "platform/files.h"

namespace {

constexpr size_t MAX_SCAN_FOLDERS = 1000;
constexpr int MAX_SCAN_DEPTH = 32;

struct ScanFolder {
    std::string path;
    uint8_t depth;
};

// The slot 1..9 of "update1.opf" .. "update9.opf", else 0.
int UpdateSlotOf(const std::string& name)
{
    if (name.size() != 11 || !HasSuffixNoCase(name, ".opf") || !HasSuffixNoCase(name.substr(0, 6), "update")) return 0;
    return (name[6] >= '1' && name[6] <= '9') ? name[6] - '0' : 0;
}

// A pack path must fit the loader's name buffers with the program folder in front of it, as development
// runs open it; it is refused, never cut.
bool PackPathFits(const std::string& path)
{
    size_t prefix = g_releaseDataMode ? 0 : std::strlen(g_baseFolder);
    return prefix + path.size() < MAX_FILE_NAME_BYTES;
}

int HandlePackFile(const std::string& folder, const std::string& name)
{
    std::string path = folder + "\\" + name;
    LowerCaseAscii(path.data());
    if (!PackPathFits(path)) {
        ReportErrorF(ERROR_PATH_TOO_LONG, 1, path.c_str());
        return -1;
    }
    int slot = UpdateSlotOf(name);
    if (slot != 0) {
        g_updatePacks[slot] = path;
        return 0;
    }
    return RegisterPackFile(path.c_str()) == 0 ? 0 : -1;
}

}  // namespace

int ScanPackFolders(int32_t maxDepth, const char* start)
{
    std::vector<ScanFolder> queue;
    queue.push_back({start, 1});
    std::vector<FolderEntry> names;
    for (size_t q = 0; q < queue.size(); q++) {
        // The queue grows while it is walked: copy what this folder needs first.
        const std::string folder = queue[q].path;
        const uint8_t depth = queue[q].depth;
        if (FilesListFolder(folder, names) != 0) continue;
        for (const FolderEntry& e : names) {
            if (e.isFolder) {
                if (!EqualNamesNoCase(e.name, "pac") || depth > maxDepth) continue;
                if (queue.size() >= MAX_SCAN_FOLDERS) {
                    ReportErrorF(ERR_TOO_MANY_PACK_FOLDERS, 1);
                    return -1;
                }
                if (depth >= MAX_SCAN_DEPTH) {
                    ReportErrorF(ERR_PACK_FOLDERS_TOO_DEEP, 1);
                    return -1;
                }
                queue.push_back({folder + "\\" + e.name, uint8_t(depth + 1)});
            } else if (e.name.size() >= 4 && HasSuffixNoCase(e.name, ".opf")) {
                if (HandlePackFile(folder, e.name) != 0) return -1;
            }
        }
    }
    return 0;
}
