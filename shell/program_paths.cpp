// The program paths: the running executable in logical form, the instance name made from it, the base
// folder, and the user's data and documents folders. The native forms of the executable and its folder are
// kept beside them for everything that opens or starts the executable itself.
#include <cstring>
#include <string>

#include "common/ascii_case.h"
#include "core/sjis.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "platform/files.h"
#include "platform/system.h"

char g_exePath[MAX_PATH_BYTES] = "";
char g_instanceName[MAX_PATH_BYTES] = "";

namespace {

// Length of the longest start of a Shift-JIS text of at most `limit` bytes that ends on a whole character.
size_t WholeCharacters(const std::string& text, size_t limit)
{
    size_t length = 0;
    while (length < text.size()) {
        size_t step = IsSjisLeadByte(text[length]) && length + 1 < text.size() ? 2 : 1;
        if (length + step > limit) break;
        length += step;
    }
    return length;
}

// Copies a Shift-JIS text into a MAX_PATH buffer; a text that does not fit is cut before the last whole
// character that does.
void StorePath(char* buffer, const std::string& text)
{
    size_t length = WholeCharacters(text, size_t(MAX_PATH_BYTES - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// The logical form of a native path: CP932, '\' separators, ASCII letters lower-cased; the second byte
// of a double-byte character is never changed (ソ is 83 5C, ア is 83 41).
std::string LogicalLowerCase(const std::string& native)
{
    std::string logical = FilesLogicalFromNative(native);
    for (size_t i = 0; i < logical.size(); i++) {
        if (IsSjisLeadByte(logical[i]) && i + 1 < logical.size()) {
            i++;
            continue;
        }
        logical[i] = ToLowerAscii(logical[i]);
    }
    return logical;
}

// Every '\' becomes ':', stepping over double-byte characters.
std::string InstanceNameOf(const char* exePath)
{
    std::string name(exePath);
    for (size_t i = 0; i < name.size(); i++) {
        if (IsSjisLeadByte(name[i]) && i + 1 < name.size()) i++;
        else if (name[i] == '\\') name[i] = ':';
    }
    return name;
}

// The folder part of a logical path: up to and including its last separator, found by stepping over
// double-byte characters (the 5C of ソ is no separator). A path without one gives "\".
std::string FolderOf(const std::string& path)
{
    size_t end = 0;
    for (size_t i = 0; i < path.size(); i++) {
        if (IsSjisLeadByte(path[i]) && i + 1 < path.size()) i++;
        else if (path[i] == '\\') end = i + 1;
    }
    return end == 0 ? std::string("\\") : path.substr(0, end);
}

std::string NativeFolderOf(const std::string& native)
{
    size_t slash = native.rfind('/');
    return slash == std::string::npos ? std::string("./") : native.substr(0, slash + 1);
}

}  // namespace

void InitProgramPathsFrom(const std::string& nativeExePath)
{
    g_exeNativePath = nativeExePath;
    StorePath(g_exePath, LogicalLowerCase(nativeExePath));
    StorePath(g_instanceName, InstanceNameOf(g_exePath));

    // The folder comes from the whole logical path. One too long for the buffer is cut and still ends in
    // '\': the files module maps exactly that text onto the native folder, so the files beside the
    // program are still found through it.
    std::string folder = FolderOf(LogicalLowerCase(nativeExePath));
    if (folder.size() > size_t(MAX_PATH_BYTES - 1))
        folder = folder.substr(0, WholeCharacters(folder, size_t(MAX_PATH_BYTES - 2))) + '\\';
    StorePath(g_baseFolder, folder);
    g_baseFolderNative = NativeFolderOf(nativeExePath);
    FilesSetBaseFolder(g_baseFolder, g_baseFolderNative);

    StorePath(g_appDataFolder, FilesLogicalFromNative(SystemDataFolder()));
    StorePath(g_documentsFolder, FilesLogicalFromNative(SystemDocumentsFolder()));
}

namespace {
std::string g_exePathOverride;
}  // namespace

void SetExecutablePathOverride(const std::string& nativeExePath) { g_exePathOverride = nativeExePath; }

void InitProgramPaths() { InitProgramPathsFrom(g_exePathOverride.empty() ? SystemExecutablePath() : g_exePathOverride); }
