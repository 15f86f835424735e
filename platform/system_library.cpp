/*
 * Stands in for a system library folder without touching the disk. SystemLibraryFolder hands out a
 * marker path, and SystemFileVersion accepts only paths that begin with that marker and looks the
 * rest up in a list in memory. An override swaps the list or takes the folder away, and clearing
 * brings the defaults back; one mutex covers all of it.
 */
#include <mutex>

#include "common/ascii_case.h"
#include "system.h"

namespace {

constexpr char LIBRARY_FOLDER[] = "<system libraries>";

struct LibraryFolder {
    bool hasFolder = true;
    std::vector<SystemVersionedFile> files{{"d3d9.dll", 9, 0, 0, 0}};
};

std::mutex g_libraryMutex;

LibraryFolder& Folder()
{
    static LibraryFolder folder;
    return folder;
}

bool SameNameIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    }
    return true;
}

}  // namespace

int SystemLibraryFolder(std::string* folder)
{
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    if (!Folder().hasFolder) return -1;
    *folder = LIBRARY_FOLDER;
    return 0;
}

int SystemFileVersion(const std::string& path, uint32_t words[2])
{
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    const LibraryFolder& f = Folder();
    const std::string prefix = std::string(LIBRARY_FOLDER) + "\\";
    // The folder part must match exactly, while the file name after it is compared without ASCII
    // case.
    if (!f.hasFolder || path.compare(0, prefix.size(), prefix) != 0) return -1;
    const std::string name = path.substr(prefix.size());
    for (const SystemVersionedFile& file : f.files) {
        if (!SameNameIgnoringAsciiCase(file.name, name)) continue;
        // The low half of the version comes first: a = 9 with b, c and d 0 gives words 0 and
        // 0x00090000.
        words[0] = uint32_t(file.c) << 16 | file.d;
        words[1] = uint32_t(file.a) << 16 | file.b;
        return 0;
    }
    return -1;
}

void SystemOverrideFileVersions(int hasFolder, const std::vector<SystemVersionedFile>& files)
{
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    Folder().hasFolder = hasFolder != 0;
    Folder().files = files;
}

void SystemClearFileVersionOverride()
{
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    Folder() = LibraryFolder{};
}
