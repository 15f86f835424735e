// The registry command: a value of a key under one of the seven roots, as a text.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/sjis_lead.h"
#include "platform/system.h"
#include "script/args.h"
#include "script/arg_access.h"
#include "script/variables.h"
#include "shell/system_commands.h"

namespace {

constexpr uint32_t VALUE_BYTES = 1024;

// The root names a key path must begin with, exactly, by RegistryRoot.
constexpr const char* ROOT_NAMES[] = {
    "HKEY_CLASSES_ROOT\\", "HKEY_CURRENT_USER\\",   "HKEY_LOCAL_MACHINE\\", "HKEY_USERS\\",
    "HKEY_PERFORMANCE_DATA\\", "HKEY_CURRENT_CONFIG\\", "HKEY_DYN_DATA\\",
};

// '/' becomes '\', stepping over double-byte characters.
void UseBackslashes(char* path)
{
    for (size_t i = 0; path[i]; i++) {
        if (IsSjisLead(uint8_t(path[i])) && path[i + 1]) i++;
        else if (path[i] == '/') path[i] = '\\';
    }
}

// The root the path begins with and the sub key after it; -1 for none.
int SplitRoot(const char* path, const char** subKey)
{
    for (int root = 0; root < int(std::size(ROOT_NAMES)); root++) {
        const size_t n = std::strlen(ROOT_NAMES[root]);
        if (std::strncmp(path, ROOT_NAMES[root], n) == 0) {
            *subKey = path + n;
            return root;
        }
    }
    return -1;
}

}  // namespace

int ReadRegistryString(int root, const char* subKey, const char* valueName, char* buffer, uint32_t* size)
{
    std::memset(buffer, 0, *size);
    return SystemReadRegistryValue(root, subKey, valueName, reinterpret_cast<uint8_t*>(buffer), size) == 0 ? 0 : -1;
}

int CmdRegistryRead()
{
    if (FetchCommandArgs(SLOT_REGISTRY_READ) != 0) return -1;
    if (!ArgGiven(2)) return 0;
    char path[ARG_TEXT_BYTES];
    std::strncpy(path, ArgText(0), sizeof path - 1);
    path[sizeof path - 1] = '\0';
    UseBackslashes(path);
    const char* subKey = nullptr;
    const int root = SplitRoot(path, &subKey);
    if (root < 0) return 0;
    const int32_t var = ArgVarId(2), element = ArgVarElement(2);
    char value[VALUE_BYTES];
    uint32_t size = sizeof value;
    if (ReadRegistryString(root, subKey, ArgText(1), value, &size) != 0) {
        SetVarElementEmpty(var, element);
        return 0;
    }
    // A value that fills the buffer has no terminator: the text ends at the first zero or the value's end.
    const ScriptVariable* v = FindVariable(var);
    if (v && v->type == VAR_TEXT) SetVarElementStringN(var, element, value, size_t(std::find(value, value + size, '\0') - value));
    return 0;
}
