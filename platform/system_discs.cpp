// The discs in the drives: the headless backend's list as a test set it.
#include <mutex>
#include <string>
#include <vector>

#include "headless/control.h"
#include "platform.h"
#include "system.h"

namespace {

std::mutex g_discsMutex;
std::vector<SystemDisc> g_headlessDiscs;
int g_hiddenLooks = 0;

}  // namespace

std::vector<SystemDisc> SystemDiscs()
{
    if (PlatformGetBackend() != PLATFORM_HEADLESS) return {};
    std::lock_guard<std::mutex> lock(g_discsMutex);
    if (g_hiddenLooks > 0) {
        g_hiddenLooks--;
        return {};
    }
    return g_headlessDiscs;
}

void HeadlessSetDiscs(const std::vector<SystemDisc>& discs, int hiddenLooks)
{
    std::lock_guard<std::mutex> lock(g_discsMutex);
    g_headlessDiscs = discs;
    g_hiddenLooks = hiddenLooks;
}
