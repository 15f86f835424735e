/*
 * Guards a test step with a deadline kept by a second thread. FinishWithin and JoinWithin hold a
 * Watchdog on the stack, so its destructor disarms it when the step returns or throws. The two
 * threads share finished_ under mutex_; if it is set before the waiting thread rechecks it at the
 * deadline, the step counts as finished.
 */
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool UnderThreadSanitizer()
{
#if defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}  // namespace

int WatchdogDefaultSeconds() { return UnderThreadSanitizer() ? 60 : 15; }

Watchdog::Watchdog(std::string what, int seconds, std::source_location where)
    : what_(std::move(what)), seconds_(seconds), where_(where), thread_([this] { Watch(); })
{
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
    // Watch must retake mutex_ to leave its wait, so joining with the lock held would deadlock.
    thread_.join();
}

void Watchdog::Watch()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before waiting, so a step that ended earlier is not missed.
    if (changed_.wait_for(lock, std::chrono::seconds(seconds_), [this] { return finished_; })) return;
    const std::string message = what_ + " did not finish within " + std::to_string(seconds_) + " s";
    ADD_FAILURE_AT(where_.file_name(), int(where_.line())) << message;
    std::string test = "(outside a test)";
    if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = std::string(info->test_suite_name()) + "." + info->name();
    std::fprintf(stdout, "[  FAILED  ] %s: %s; ending the process\n", test.c_str(), message.c_str());
    std::fprintf(stderr, "%s:%u: %s: %s\n", where_.file_name(), unsigned(where_.line()), test.c_str(),
                 message.c_str());
    // _Exit need not flush stdio, so the messages are flushed first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

void FinishWithin(const std::string& what, const std::function<void()>& body, int seconds,
                  std::source_location where)
{
    Watchdog watchdog(what, seconds, where);
    body();
}

void JoinWithin(std::thread& thread, const std::string& what, int seconds, std::source_location where)
{
    Watchdog watchdog(what, seconds, where);
    thread.join();
}
