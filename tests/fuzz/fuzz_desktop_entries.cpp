// Fuzzes the readers of the desktop's association files: the input's sections are a file name, the
// shared-mime-info globs ("globs2"), the user's mimeapps.list, the applications' mimeinfo.cache and two
// desktop entries, a.desktop and b.desktop, all in a data and a configuration folder of the game folder
// (XDG_DATA_HOME, XDG_CONFIG_HOME; the system's folders are an empty one). The name's type, its default
// entry and that entry's Exec line are looked up.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop_entries.h"
#include "tests/fuzz/fuzz_sections.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* FILES[] = {"data\\mime\\globs2", "config\\mimeapps.list", "data\\applications\\mimeinfo.cache",
                                 "data\\applications\\a.desktop", "data\\applications\\b.desktop"};
constexpr size_t FILE_COUNT = sizeof FILES / sizeof FILES[0];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GameFolder& game = FuzzGame();
    setenv("XDG_DATA_HOME", game.NativePath("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", game.NativePath("config").c_str(), 1);
    setenv("XDG_DATA_DIRS", game.NativePath("none").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", game.NativePath("none").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> sections = SplitSections(data, size, FILE_COUNT + 1);
    for (size_t i = 0; i < FILE_COUNT; i++) FuzzGame().Write(FILES[i], sections[i + 1]);
    const std::string named = FuzzGame().native + sections[0];
    DesktopMimeTypeOf(named);
    const std::string entry = DesktopDefaultEntry(named);
    if (!entry.empty()) DesktopEntryValue(entry, "Exec");
    return 0;
}
