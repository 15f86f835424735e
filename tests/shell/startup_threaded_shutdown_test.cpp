// Shutdown with threads that finish late: the quit request comes first, the sound and engine threads are
// awaited through their state bytes, and only then are the render workers woken and joined. Also built
// and run under ThreadSanitizer (make tsan).
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/startup.h"
#include "shell/process_shell.h"
#include "platform/clock.h"
#include "tests/support/bounded_shutdown.h"
#include "tests/support/child_process.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/idle_project.h"
#include "graphics/render_worker.h"

namespace {

std::mutex g_logMutex;
std::vector<std::string> g_log;

void Log(const std::string& entry)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.push_back(entry);
}

struct LateThread {
    std::atomic<int8_t>* state;
    const char* name;
    uint32_t lateMs;
};

// Runs until the quit request, then takes its time (virtual milliseconds) before it marks itself finished.
void LateThreadMain(void* arg)
{
    LateThread* t = static_cast<LateThread*>(arg);
    {
        std::lock_guard<std::mutex> lock(g_engineLock);
        *t->state = 0;
    }
    while (!g_quitRequested) ClockSleep(1);
    ClockSleep(t->lateMs);
    Log(std::string(t->name) + " finished");
    std::lock_guard<std::mutex> lock(g_engineLock);
    *t->state = 1;
}

// A worker that notes when its start event woke it.
void WakeLoggingWorker(void* job)
{
    int index = static_cast<RenderJob*>(job)->workerIndex;
    EventWait(g_workerStartEvent[index]);
    Log("worker woke");
}

TEST(ThreadedShutdownTest, WaitsForLateThreadsBeforeWakingTheWorkers)
{
    HeadlessPlatform platform;
    LateThread sound{&g_soundThreadState, "sound", 40};
    LateThread engine{&g_engineThreadState, "engine", 25};
    g_soundThreadState = 0;
    ASSERT_EQ(ThreadStart(g_soundThread, LateThreadMain, &sound), 0);
    g_engineThreadState = 0;
    ASSERT_EQ(ThreadStart(g_engineThread, LateThreadMain, &engine), 0);
    g_workerThreadCount = MAX_RENDER_WORKERS;
    for (int i = 0; i < MAX_RENDER_WORKERS; i++) {
        g_renderJobs[i].workerIndex = i;
        ASSERT_EQ(ThreadStart(g_workerThreads[i], WakeLoggingWorker, &g_renderJobs[i]), 0);
    }

    uint32_t before = ClockNowMs();
    ShutdownEngineWithin();
    EXPECT_GE(ClockNowMs() - before, 40u);
    EXPECT_EQ(g_quitRequested, 1);
    EXPECT_EQ(g_soundThreadState, 1);
    EXPECT_EQ(g_engineThreadState, 1);
    EXPECT_FALSE(g_soundThread.thread.joinable());
    EXPECT_FALSE(g_engineThread.thread.joinable());
    for (int i = 0; i < MAX_RENDER_WORKERS; i++) EXPECT_FALSE(g_workerThreads[i].thread.joinable());

    std::lock_guard<std::mutex> lock(g_logMutex);
    ASSERT_EQ(g_log.size(), 4u);
    std::vector<std::string> threads(g_log.begin(), g_log.begin() + 2);
    std::sort(threads.begin(), threads.end());
    EXPECT_EQ(threads, (std::vector<std::string>{"engine finished", "sound finished"}));
    EXPECT_EQ(g_log[2], "worker woke");
    EXPECT_EQ(g_log[3], "worker woke");
}

TEST(ThreadedShutdownTest, NothingStartedIsNotWaitedFor)
{
    HeadlessPlatform platform;
    ShutdownEngineWithin();
    EXPECT_EQ(g_quitRequested, 1);
    EXPECT_EQ(g_soundThreadState, -1);
    EXPECT_EQ(g_engineThreadState, -1);
    EXPECT_TRUE(HeadlessCursor().shown);
}

// The threads start-up itself starts (render workers, the sound thread and the engine thread running
// frames) all end at shutdown.
TEST(ThreadedShutdownTest, ThreadsOfStartUpAllEnd)
{
    UseOwnInstanceNamespace("threads");
    HeadlessPlatform platform;
    GameFolder folder;
    ProjectConfigFile config;
    config.engineThread = 1;
    WriteProjectConfig(folder, config);
    WriteIdleProject(folder);
    InitProgramPathsFrom(folder.native + "orvane");
    char name[] = "orvane";
    char* argv[] = {name, nullptr};
    ASSERT_EQ(InitApplication(1, argv), 0);
    EXPECT_EQ(g_soundThreadState, 0);
    EXPECT_EQ(g_engineThreadState, 0);
    for (int i = 0; i < 5; i++) ClockSleep(1);
    ShutdownEngineWithin();
    EXPECT_EQ(g_soundThreadState, 1);
    EXPECT_EQ(g_engineThreadState, 1);
    for (int i = 0; i < MAX_RENDER_WORKERS; i++) EXPECT_FALSE(g_workerThreads[i].thread.joinable());
}

}  // namespace
