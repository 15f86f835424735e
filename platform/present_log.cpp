/*
 * Collects the time of each noted present in memory under a mutex, then writes them all as text in
 * one go; without a log path both calls do nothing.
 */
#include "present_log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "clock.h"
#include "files.h"
#include "platform.h"

namespace {

std::mutex g_presentLogMutex;
std::vector<int64_t> g_presentTimes;

const char* LogPath()
{
    // Looked up once, at the first call; a later change of the variable has no effect.
    static const char* path = std::getenv("ORVANE_PRESENT_LOG");
    return path && *path ? path : nullptr;
}

int64_t NowMicroseconds()
{
    if (PlatformGetBackend() == PLATFORM_HEADLESS) return int64_t(ClockNowMs()) * 1000;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace

void PresentLogNote()
{
    if (!LogPath()) return;
    // Taken before the lock, so waiting for it does not shift the time.
    const int64_t now = NowMicroseconds();
    std::lock_guard<std::mutex> lock(g_presentLogMutex);
    g_presentTimes.push_back(now);
}

void PresentLogWrite()
{
    if (!LogPath()) return;
    std::lock_guard<std::mutex> lock(g_presentLogMutex);
    std::string text;
    for (int64_t t : g_presentTimes) text += std::to_string(t) + "\n";
    if (FilesWriteWholeNative(LogPath(), text.data(), text.size()) != 0)
        std::fprintf(stderr, "present log: cannot write %s\n", LogPath());
    // Emptied after a failed write too, so those times are not written again.
    g_presentTimes.clear();
}
