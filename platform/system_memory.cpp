// The memory status: the kernel's figures, or the headless backend's set values.
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "headless/control.h"
#include "platform.h"
#include "system.h"

namespace {

// 2 MiB. The masks in MemoryPreferLargePages need a power of two.
constexpr uintptr_t LARGE_PAGE_BYTES = uintptr_t(2) << 20;
constexpr uint64_t GIB = uint64_t(1) << 30;
std::atomic<uint64_t> g_headlessTotal{8 * GIB};
std::atomic<uint64_t> g_headlessAvailable{6 * GIB};

// The value of a "Name:  N kB" line of /proc/meminfo in bytes, 0 when the line is missing.
uint64_t MeminfoBytes(const std::string& text, const char* name)
{
    std::istringstream in(text);
    std::string line;
    const std::string key = std::string(name) + ":";
    while (std::getline(in, line)) {
        // Matches only at the start of the line, and the colon in the key keeps a longer name from
        // matching.
        if (line.rfind(key, 0) != 0) continue;
        std::istringstream fields(line.substr(key.size()));
        uint64_t kib = 0;
        fields >> kib;
        return kib * 1024;
    }
    return 0;
}

}  // namespace

int SystemMemoryStatus(SystemMemory* out)
{
    *out = {};
    if (PlatformGetBackend() == PLATFORM_HEADLESS) {
        out->totalBytes = g_headlessTotal;
        out->availableBytes = g_headlessAvailable;
        return 0;
    }
    std::ifstream in("/proc/meminfo");
    std::stringstream text;
    text << in.rdbuf();
    out->totalBytes = MeminfoBytes(text.str(), "MemTotal");
    out->availableBytes = MeminfoBytes(text.str(), "MemAvailable");
    // A zero total covers an unreadable file as well as a missing line. A missing MemAvailable
    // alone still succeeds, with 0 bytes available.
    if (out->totalBytes == 0) {
        *out = {};
        return -1;
    }
    return 0;
}

void HeadlessSetMemoryStatus(uint64_t totalBytes, uint64_t availableBytes)
{
    g_headlessTotal = totalBytes;
    g_headlessAvailable = availableBytes;
}

// Rounds the start up and the end down, so that only whole large pages inside the block are
// advised. A block of 4 MiB at address 3 MiB gives 4 to 6 MiB. A block that holds no whole page is
// left alone, and a refusal is ignored because the call is only a hint.
void MemoryPreferLargePages(void* block, size_t bytes)
{
    const uintptr_t begin = (uintptr_t(block) + LARGE_PAGE_BYTES - 1) & ~(LARGE_PAGE_BYTES - 1);
    const uintptr_t end = (uintptr_t(block) + bytes) & ~(LARGE_PAGE_BYTES - 1);
    if (begin < end) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
