// Fuzzes the reader of the mount table and the disc labels: the input's first section is the mount table
// (ORVANE_MOUNT_TABLE), each further one the name of an entry of the by-label folder
// (ORVANE_DISK_BY_LABEL), a link to the device "sr0" or "sr1" in turn. Those devices are files in the
// current folder, so a table whose source is "sr0" or "sr1" finds its label. At most 23 discs come back,
// lettered from 'd', each with its folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/fuzz/fuzz_sections.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAX_LABELS = 8;
std::string g_byLabel;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GameFolder& game = FuzzGame();
    game.Write("sr0", std::string_view("0"));
    game.Write("sr1", std::string_view("1"));
    g_byLabel = game.native + "by-label";
    setenv("ORVANE_MOUNT_TABLE", game.NativePath("mountinfo").c_str(), 1);
    setenv("ORVANE_DISK_BY_LABEL", g_byLabel.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> sections = SplitSections(data, size, MAX_LABELS + 1);
    FuzzGame().Write("mountinfo", sections[0]);
    std::error_code error;
    std::filesystem::remove_all(g_byLabel, error);
    mkdir(g_byLabel.c_str(), 0755);
    for (size_t i = 1; i < sections.size(); i++) {
        const std::string& name = sections[i];
        if (name.empty() || name == "." || name == ".." || name.size() > 255 || name.find('/') != std::string::npos)
            continue;
        const std::string device = FuzzGame().native + (i % 2 ? "sr0" : "sr1");
        if (symlink(device.c_str(), (g_byLabel + "/" + name).c_str()) != 0 && errno != EEXIST) std::abort();
    }
    const std::vector<SystemDisc> discs = SystemMountedDiscs();
    if (discs.size() > 23) std::abort();
    for (size_t i = 0; i < discs.size(); i++)
        if (discs[i].letter != char('d' + i) || discs[i].folder.empty()) std::abort();
    return 0;
}
