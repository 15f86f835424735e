// The user's name and the text of the last error.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "system.h"

std::string SystemUserName()
{
    struct passwd entry;
    struct passwd* found = nullptr;
    // The strings of the entry live in this buffer, so the name is copied out before it goes.
    std::vector<char> buffer(16384);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return found->pw_name;
}

std::string SystemLastErrorText()
{
    int error = errno;
    char text[256];
    // The returned pointer need not point into text, so it is what gets used.
    return strerror_r(error, text, sizeof text);
}
