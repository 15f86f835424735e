#include "platform/system.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/game_folder.h"

TEST(SystemFolders, DataFolderFollowsXdgDataHome)
{
    setenv("HOME", "/home/ann", 1);
    setenv("XDG_DATA_HOME", "/var/data/", 1);
    EXPECT_EQ(SystemDataFolder(), "/var/data");
    setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(SystemDataFolder(), "/home/ann/.local/share");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SystemDataFolder(), "/home/ann/.local/share");
}

TEST(SystemFolders, DocumentsComeFromTheUserDirsFile)
{
    GameFolder game;
    setenv("HOME", "/home/ann", 1);
    setenv("XDG_CONFIG_HOME", game.native.c_str(), 1);
    EXPECT_EQ(SystemDocumentsFolder(), "/home/ann/Documents") << "without the file";
    std::ofstream(game.native + "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/\xe6\x96\x87\xe6\x9b\xb8\"\n";
    EXPECT_EQ(SystemDocumentsFolder(), "/home/ann/\xe6\x96\x87\xe6\x9b\xb8");
}

TEST(SystemFolders, HomeIsTheVariableAsSet)
{
    setenv("HOME", "/home/ann/", 1);
    EXPECT_EQ(SystemHomeFolder(), "/home/ann/");
    setenv("HOME", "", 1);
    EXPECT_EQ(SystemHomeFolder(), "");
    unsetenv("HOME");
    EXPECT_EQ(SystemHomeFolder(), "");
}

TEST(SystemFacts, ProcessorCountAndExecutable)
{
    EXPECT_GE(SystemProcessorCount(), 1);
    std::string exe = SystemExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(std::filesystem::exists(exe));
}

// The advice covers the whole large pages inside the block and nothing beyond its ends: the kernel marks
// the advised range (its own mapping, flag "hg"), and memory next to a block is some other block's.
TEST(SystemMemoryAdvice, LargePagesAreAskedForInsideTheBlockOnly)
{
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) GTEST_SKIP() << "no large pages here";
    constexpr size_t LARGE = size_t(2) << 20, MAPPED = 5 * LARGE;
    void* mapped = mmap(nullptr, MAPPED, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    // A block from 16 bytes into the second page of a large page to as far past the third large page
    // after it: the two large pages between are the ones wholly inside.
    const uintptr_t base = (uintptr_t(mapped) + LARGE - 1) & ~uintptr_t(LARGE - 1);
    uint8_t* block = reinterpret_cast<uint8_t*>(base + 4096 + 16);
    const size_t bytes = 3 * LARGE;
    for (size_t i = 0; i < bytes; i += 4096) block[i] = uint8_t(i >> 12);
    MemoryPreferLargePages(block, bytes);
    const uintptr_t begin = base + LARGE, end = base + 3 * LARGE;
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    uintptr_t from = 0, to = 0;
    std::vector<std::pair<uintptr_t, uintptr_t>> advised;
    while (std::getline(maps, line)) {
        unsigned long first = 0, last = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &first, &last) == 2) {
            from = first;
            to = last;
            continue;
        }
        if (line.rfind("VmFlags:", 0) == 0 && line.find(" hg") != std::string::npos &&
            to > uintptr_t(mapped) && from < uintptr_t(mapped) + MAPPED)
            advised.emplace_back(from, to);
    }
    ASSERT_EQ(advised.size(), 1u) << "one advised range inside the mapping";
    EXPECT_EQ(advised[0].first, begin);
    EXPECT_EQ(advised[0].second, end);
    for (size_t i = 0; i < bytes; i += 4096) ASSERT_EQ(block[i], uint8_t(i >> 12)) << "at " << i;
    munmap(mapped, MAPPED);
}
