// The copy of the built engine in a game folder, apart from child_process.cpp so that the installer's
// tests start and wait for children without the engine's game folders.
#include <filesystem>

#include "tests/support/child_process.h"
#include "tests/support/game_folder.h"

namespace fs = std::filesystem;

std::string CopyProgramInto(GameFolder& folder, const std::string& program)
{
    std::string path = folder.native + "orvane";
    fs::copy_file(program, path, fs::copy_options::overwrite_existing);
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
    return path;
}
