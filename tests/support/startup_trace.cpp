#include "tests/support/startup_trace.h"

#include <algorithm>
#include <mutex>

#include "core/startup.h"
#include "shell/process_shell.h"

namespace {

StartupTrace* g_activeTrace = nullptr;
// Steps of threads that start-up starts are traced from start-up's own thread; the lock keeps a trace
// sound should a step ever be traced from another thread.
std::mutex g_traceMutex;

int TraceStep(const char* step, int result)
{
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(g_traceMutex);
        if (!g_activeTrace) return result;
        g_activeTrace->steps.push_back(step);
        auto forced = g_activeTrace->forced.find(step);
        if (forced != g_activeTrace->forced.end()) result = forced->second;
        auto found = g_activeTrace->actions.find(step);
        if (found != g_activeTrace->actions.end()) action = found->second;
    }
    if (action) action();
    return result;
}

}  // namespace

StartupTrace::StartupTrace()
{
    g_activeTrace = this;
    SetStartupStepHook(TraceStep);
}

StartupTrace::~StartupTrace()
{
    SetStartupStepHook(nullptr);
    g_activeTrace = nullptr;
}

bool StartupTrace::Reached(const std::string& step) const
{
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}
