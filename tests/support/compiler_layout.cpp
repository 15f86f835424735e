#include "tests/support/compiler_layout.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/game_folder.h"

namespace fs = std::filesystem;

std::string InstallStandInCompiler(GameFolder& folder, const std::vector<std::string>& plan)
{
    const std::string here = folder.native + "system/ZOVev/";
    fs::create_directories(here);
    // A stand-in of an earlier run may still be running: its program and log are unlinked, not rewritten.
    fs::remove(here + "ZOVev");
    // Removing a file that does not exist is no error, so a first install passes here too.
    fs::remove(here + "log.txt");
    fs::copy_file(STAND_IN_COMPILER, here + "ZOVev", fs::copy_options::overwrite_existing);
    fs::permissions(here + "ZOVev", fs::perms::owner_all, fs::perm_options::add);
    std::ofstream out(here + "plan.txt", std::ios::trunc);
    for (const std::string& line : plan) out << line << "\n";
    return here;
}

std::vector<std::string> StandInLog(const std::string& standInFolder)
{
    std::vector<std::string> lines;
    // When the log cannot be opened, the loop reads nothing and the result is empty.
    std::ifstream in(standInFolder + "log.txt");
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

bool CompilerBlocksLeft(long pid)
{
    // User 1000 and pid 4321 give ".1000.4321"; the user is the calling process's, not looked up
    // from pid.
    const std::string tail = "." + std::to_string(unsigned(getuid())) + "." + std::to_string(pid);
    for (const char* base : {"ORVANECompilerFileMapObject", "ORVANECompilerFileMapObject2"}) {
        if (fs::exists(std::string("/dev/shm/") + base + tail)) return true;
    }
    return false;
}
