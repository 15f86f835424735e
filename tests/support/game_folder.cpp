/*
 * Makes a uniquely named temporary folder, can turn it into the current folder and the engine's
 * base folder, and deletes it at the end. The constructor derives both spellings of the path, and
 * the file helpers go through NativePath to reach the disk. The current folder belongs to the
 * whole process, so entered folders that overlap must be destroyed in reverse order of creation.
 */
#include "tests/support/game_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/sjis.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "platform/files.h"
#include "platform/text.h"

namespace fs = std::filesystem;

std::string LogicalFolderOf(const std::string& native)
{
    std::string logical = TextUtf8ToCp932(native);
    for (size_t i = 0; i < logical.size(); i++) {
        // The second byte of a CP932 pair can equal an ASCII capital or '\', so pairs are stepped
        // over whole: 83 41 would otherwise be lower-cased to 83 61, another character.
        if (IsSjisLeadByte(logical[i]) && i + 1 < logical.size()) {
            i++;
            continue;
        }
        if (logical[i] == '/') logical[i] = '\\';
        else if (logical[i] >= 'A' && logical[i] <= 'Z') logical[i] = char(logical[i] - 'A' + 'a');
    }
    if (logical.empty() || logical.back() != '\\') logical += '\\';
    return logical;
}

GameFolder::GameFolder(bool enter)
{
    std::string pattern = (fs::temp_directory_path() / "orvane-game-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) std::abort();
    native = std::string(buffer.data()) + "/";
    logical = LogicalFolderOf(native);
    if (!enter) return;
    previousCwd_ = fs::current_path().string();
    fs::current_path(native);
    entered_ = true;
    std::snprintf(g_baseFolder, sizeof g_baseFolder, "%s", logical.c_str());
    FilesSetBaseFolder(logical, native);
}

GameFolder::~GameFolder()
{
    // The error_code overloads report failures here instead of throwing out of a destructor.
    std::error_code ec;
    if (entered_) fs::current_path(previousCwd_, ec);
    // Folders a test made read-only must be writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(native, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(native, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(native, ec);
}

std::string GameFolder::NativePath(std::string_view relative) const
{
    std::string path(relative);
    for (char& c : path)
        if (c == '\\') c = '/';
    return native + path;
}

std::string GameFolder::Write(std::string_view relative, const std::vector<uint8_t>& bytes)
{
    std::string path = NativePath(relative);
    // ofstream does not make missing folders.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::string GameFolder::Write(std::string_view relative, std::string_view bytes)
{
    return Write(relative, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool GameFolder::Exists(std::string_view relative) const { return fs::exists(NativePath(relative)); }

std::vector<uint8_t> GameFolder::Read(std::string_view relative) const
{
    // A file that cannot be opened reads as empty, just like an empty one.
    std::ifstream in(NativePath(relative), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
