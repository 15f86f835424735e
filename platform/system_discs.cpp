// The discs in the drives. headless: the list a test set. sdl: the iso9660 and udf mounts of the mount
// table, labelled by their /dev/disk/by-label entries.
#include <limits.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "headless/control.h"
#include "platform.h"
#include "system.h"

namespace {

// Guards the headless list and its countdown, which SystemDiscs must read and change together.
std::mutex g_discsMutex;
std::vector<SystemDisc> g_headlessDiscs;
// How many more SystemDiscs calls answer with an empty list before the set discs appear.
int g_hiddenLooks = 0;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The mount table's escapes: a backslash and three octal digits ("\040" a space).
std::string UnescapeOctal(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); i++) {
        // The first digit stops at 3 so that the value fits a byte: "\040" is 0 x 64 + 4 x 8 + 0 =
        // 32. An incomplete or out-of-range escape is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// udev's escapes of a by-label name: "\x" and two hex digits ("\x20" a space).
std::string UnescapeHex(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); i++) {
        // The low digit is read only after the length check behind hi has passed, which keeps i +
        // 3 in range. With either digit bad, the backslash is copied as plain text.
        int hi = i + 3 < name.size() && name[i] == '\\' && name[i + 1] == 'x' ? HexDigit(name[i + 2]) : -1;
        int lo = hi >= 0 ? HexDigit(name[i + 3]) : -1;
        if (lo >= 0) {
            out += char(hi * 16 + lo);
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

// Follows symbolic links to the final path; empty when the path does not resolve.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The label of a device: the by-label entry that leads to it, decoded; empty without one.
std::string LabelOfDevice(const std::string& device, const std::string& byLabel)
{
    const std::string target = RealPath(device);
    // An entry whose link leads nowhere also resolves to an empty string, so without this return
    // it would match an unresolved device.
    if (target.empty()) return {};
    std::error_code error;
    // With the error code, a directory that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(byLabel, error)) {
        const std::string path = entry.path().string();
        if (RealPath(path) == target) return UnescapeHex(entry.path().filename().string());
    }
    return {};
}

// Trailing slashes are dropped first, so "/media/GAME/" gives "GAME". The root "/" gives an empty
// string.
std::string LastComponent(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A variable set to an empty string counts as unset.
const char* EnvOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && value[0] ? value : fallback;
}

}  // namespace

std::vector<SystemDisc> SystemMountedDiscs()
{
    std::vector<SystemDisc> discs;
    std::ifstream table(EnvOr("ORVANE_MOUNT_TABLE", "/proc/self/mountinfo"));
    const std::string byLabel = EnvOr("ORVANE_DISK_BY_LABEL", "/dev/disk/by-label");
    std::string line;
    // The limit is the letters 'd' to 'z': 'd' + 22 is 'z', so a 24th disc would have no letter.
    while (std::getline(table, line) && discs.size() < 23) {
        // id parent major:minor root mount-point options [optional fields] - type source super-options
        std::istringstream in(line);
        std::vector<std::string> fields;
        for (std::string f; in >> f;) fields.push_back(f);
        // The number of optional fields varies, so the separator is searched for from index 6, the
        // first place it can stand.
        size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-") dash++;
        // Both the type and the source must follow the separator; a shorter line is skipped.
        if (fields.size() < 5 || dash + 2 >= fields.size()) continue;
        const std::string& type = fields[dash + 1];
        if (type != "iso9660" && type != "udf") continue;
        SystemDisc disc;
        // Only accepted discs are counted, so other mounts leave no gap: the first disc is 'd',
        // the second 'e'.
        disc.letter = char('d' + discs.size());
        disc.folder = UnescapeOctal(fields[4]);
        disc.label = LabelOfDevice(UnescapeOctal(fields[dash + 2]), byLabel);
        // A disc without a by-label entry takes the name of its mount folder.
        if (disc.label.empty()) disc.label = LastComponent(disc.folder);
        discs.push_back(disc);
    }
    return discs;
}

std::vector<SystemDisc> SystemDiscs()
{
    if (PlatformGetBackend() != PLATFORM_HEADLESS) return SystemMountedDiscs();
    std::lock_guard<std::mutex> lock(g_discsMutex);
    // Each call uses up one hidden look: after a setting of 2, the third call is the first to see
    // the list.
    if (g_hiddenLooks > 0) {
        g_hiddenLooks--;
        return {};
    }
    return g_headlessDiscs;
}

void HeadlessSetDiscs(const std::vector<SystemDisc>& discs, int hiddenLooks)
{
    std::lock_guard<std::mutex> lock(g_discsMutex);
    g_headlessDiscs = discs;
    g_hiddenLooks = hiddenLooks;
}
