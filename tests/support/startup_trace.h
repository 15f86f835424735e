// A trace of the start-up steps for tests: every step's name in order, a forced result for chosen steps,
// and an action run when a chosen step is reached (a report, a quit request, a changed setting).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

struct StartupTrace {
    std::vector<std::string> steps;
    std::map<std::string, int> forced;
    std::map<std::string, std::function<void()>> actions;

    // Installs this trace as the start-up hook; the destructor removes it.
    StartupTrace();
    ~StartupTrace();
    StartupTrace(const StartupTrace&) = delete;
    StartupTrace& operator=(const StartupTrace&) = delete;

    bool Reached(const std::string& step) const;
};
