/*
 * Answers come from the environment, the user-dirs file or the kernel, and are looked up afresh on
 * each call. A lookup that fails gives a default or an empty string rather than an error, and no
 * folder is tested for existence.
 */
#include "system.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

// Paths are built onto this, so a missing home becomes "/", while SystemHomeFolder still reports
// it as empty.
std::string Home()
{
    std::string home = SystemHomeFolder();
    return home.empty() ? "/" : home;
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An entry (DOCUMENTS, DESKTOP) of ~/.config/user-dirs.dirs, with $HOME expanded.
std::string UserDirsEntry(const std::string& name)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string file = (config && *config ? std::string(config) : Home() + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_" + name + "_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value = Home() + value.substr(5);
        // A relative or empty value is passed over and the search goes on with the later lines.
        if (!value.empty() && value[0] == '/') return value;
    }
    return {};
}

}  // namespace

std::string SystemHomeFolder()
{
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

int SystemProcessorCount()
{
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

std::string SystemExecutablePath()
{
    char buffer[4096];
    // readlink writes no terminating zero, so the string is built from the length it returns.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, size_t(n));
}

std::string SystemDataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored just as an unset one is.
    if (data && data[0] == '/') return WithoutTrailingSlash(data);
    return Home() + "/.local/share";
}

std::string SystemDocumentsFolder()
{
    std::string documents = UserDirsEntry("DOCUMENTS");
    return WithoutTrailingSlash(documents.empty() ? Home() + "/Documents" : documents);
}

std::string SystemDesktopFolder()
{
    std::string desktop = UserDirsEntry("DESKTOP");
    return WithoutTrailingSlash(desktop.empty() ? Home() + "/Desktop" : desktop);
}
