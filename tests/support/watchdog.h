// A bound in real time on a test step that could hang. A watchdog thread waits on the steady clock (the
// headless virtual clock does not drive it); if the guarded step has not finished by the deadline it
// records the failure "<what> did not finish within N s" at the place that armed it, flushes the output
// and ends the process with exit code 1: a thread that hangs can be neither joined nor left behind.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <source_location>
#include <string>
#include <thread>

// The default bound: far above what any guarded step takes, longer again under ThreadSanitizer.
int WatchdogDefaultSeconds();

class Watchdog {
public:
    explicit Watchdog(std::string what, int seconds = WatchdogDefaultSeconds(),
                      std::source_location where = std::source_location::current());
    // Disarms the watchdog and joins its thread.
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Watch();

    std::string what_;
    int seconds_;
    std::source_location where_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool finished_ = false;
    std::thread thread_;
};

// Runs `body` on the calling thread under a watchdog named `what`.
void FinishWithin(const std::string& what, const std::function<void()>& body,
                  int seconds = WatchdogDefaultSeconds(),
                  std::source_location where = std::source_location::current());

// Joins `thread` under a watchdog named `what`.
void JoinWithin(std::thread& thread, const std::string& what, int seconds = WatchdogDefaultSeconds(),
                std::source_location where = std::source_location::current());
