#include "run_report.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "../clock.h"
#include "../platform.h"

namespace {

std::mutex g_reportLock;
std::vector<std::vector<std::string>> g_recordedSpawns;
std::atomic<long> g_presents{0};

const char* ReportPath()
{
    if (PlatformGetBackend() != PLATFORM_HEADLESS) return nullptr;
    const char* path = std::getenv("ORVANE_HEADLESS_REPORT");
    return path && *path ? path : nullptr;
}

}  // namespace

void HeadlessCountPresent() { g_presents++; }

bool HeadlessRecordSpawn(const std::vector<std::string>& argv)
{
    if (!ReportPath()) return false;
    std::lock_guard<std::mutex> lock(g_reportLock);
    g_recordedSpawns.push_back(argv);
    return true;
}

void HeadlessWriteRunReport()
{
    const char* path = ReportPath();
    if (!path) return;
    const long presents = g_presents;
    std::FILE* out = std::fopen(path, "w");
    if (!out) return;
    std::lock_guard<std::mutex> lock(g_reportLock);
    std::fprintf(out, "clock %u\npresents %ld\nspawns %zu\n", ClockNowMs(), presents, g_recordedSpawns.size());
    for (const std::vector<std::string>& argv : g_recordedSpawns) {
        for (size_t i = 0; i < argv.size(); i++) std::fprintf(out, "%s%s", i ? " " : "", argv[i].c_str());
        std::fprintf(out, "\n");
    }
    std::fclose(out);
}
