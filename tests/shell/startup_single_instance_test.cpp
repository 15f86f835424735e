// The single instance: a second start of the same executable raises the running copy and exits 0, a copy
// in another folder runs beside it, a lock is free again once its holder is killed, and a restart passes
// the check because the lock is given up before the new process starts. Real processes of the built
// program, each test in its own lock namespace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/engine_window.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "platform/instance_lock.h"
#include "platform/process.h"
#include "platform/window.h"
#include "tests/support/child_process.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/idle_project.h"

namespace {

constexpr int LIMIT_MS = 30000;

bool LockHeld(void* name) { return InstanceLockIsHeld(*static_cast<std::string*>(name)) == 1; }

// A game folder with a copy of the program; its instance name as the program derives it.
struct InstalledCopy {
    GameFolder folder{false};
    std::string program;
    std::string instanceName;
    InstalledCopy()
    {
        WriteProjectConfig(folder, ProjectConfigFile{});
        WriteIdleProject(folder);
        program = CopyProgramInto(folder, ORVANE_BINARY);
        InitProgramPathsFrom(program);
        instanceName = g_instanceName;
    }
};

TEST(StartupSingleInstanceTest, SecondStartExitsAndAnotherFolderRunsBeside)
{
    UseOwnInstanceNamespace("single");
    InstalledCopy first;
    int running = StartChild({first.program});
    ASSERT_GT(running, 0);
    ASSERT_TRUE(WaitUntil(LockHeld, &first.instanceName, LIMIT_MS)) << "the first copy never took its lock";

    int second = StartChild({first.program});
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitChild(second, LIMIT_MS), 0);
    EXPECT_TRUE(ChildRunning(running));

    InstalledCopy other;
    ASSERT_NE(other.instanceName, first.instanceName);
    int beside = StartChild({other.program});
    ASSERT_GT(beside, 0);
    EXPECT_TRUE(WaitUntil(LockHeld, &other.instanceName, LIMIT_MS));
    EXPECT_TRUE(ChildRunning(running));
    EXPECT_TRUE(ChildRunning(beside));
    KillChild(beside);

    // Killed, the holder leaves its lock free.
    KillChild(running);
    EXPECT_EQ(InstanceLockIsHeld(first.instanceName), 0);
    int handle = 0;
    EXPECT_EQ(InstanceLockAcquire(first.instanceName, &handle), 0);
    InstanceLockRelease(handle);
}

// The running copy's loop answers "raise": its minimised main window is restored and brought to the front.
TEST(StartupSingleInstanceTest, RaiseRestoresTheMainWindow)
{
    UseOwnInstanceNamespace("raise");
    HeadlessPlatform platform;
    InitProgramPathsFrom("/tmp/raise-test/orvane");
    ASSERT_EQ(InstanceLockAcquire(g_instanceName, &g_instanceMutexes[1]), 0);
    ASSERT_EQ(AllocWindowRecords(), 0);
    WindowRecord* main = g_windowRecords[0];
    main->width = 320;
    main->height = 240;
    SetupWindowRecord(main, "raise");
    g_windowSlotState[0] = 1;
    ASSERT_EQ(CreateEngineWindow(main, nullptr, g_instanceName, "raise"), 1);
    WindowShow(main->hwnd, true);
    WindowMinimize(main->hwnd);
    PumpMainLoop();
    ASSERT_EQ(WindowGetShowState(main->hwnd), WINDOW_STATE_MINIMIZED);
    int focusBefore = 0;
    for (const HeadlessWindowInfo& w : HeadlessWindows())
        if (w.id == main->hwnd) focusBefore = w.focusRequests;

    // The lock's own thread takes the word; a pump after that raises the window.
    ASSERT_EQ(InstanceLockSendRaise(g_instanceName), 0);
    const bool raised = WaitUntil([](void* record) {
        PumpMainLoop();
        return WindowGetShowState(static_cast<WindowRecord*>(record)->hwnd) != WINDOW_STATE_MINIMIZED;
    }, main, 10000);
    EXPECT_TRUE(raised);
    EXPECT_EQ(WindowGetShowState(main->hwnd), WINDOW_STATE_NORMAL);
    for (const HeadlessWindowInfo& w : HeadlessWindows()) {
        if (w.id == main->hwnd) {
            EXPECT_GT(w.focusRequests, focusBefore);
        }
    }
    InstanceLockRelease(g_instanceMutexes[1]);
    g_instanceMutexes[1] = 0;
}

std::vector<std::string> g_restartArgv;
bool g_lockFreeAtRestart = false;
int g_restartedPid = -1;

// Starts the restarted program for real, after looking whether its lock is free at that moment.
int StartRestarted(const std::vector<std::string>& argv)
{
    g_restartArgv = argv;
    g_lockFreeAtRestart = InstanceLockIsHeld(g_instanceName) == 0;
    g_restartedPid = StartChild(argv);
    return g_restartedPid > 0 ? 0 : -1;
}

TEST(StartupSingleInstanceTest, RestartedProgramPassesTheCheck)
{
    UseOwnInstanceNamespace("restart");
    InstalledCopy copy;
    SetExecutablePathOverride(copy.program);
    ASSERT_EQ(AcquireInstanceLocks(), 0);
    EXPECT_EQ(InstanceLockIsHeld(copy.instanceName), 1);
    EXPECT_EQ(g_instanceMutexes[0], 0);

    g_restartRequested = 1;
    ProcessSetSpawnRecorder(StartRestarted);
    ReleaseInstanceLockAndRestart();
    ProcessSetSpawnRecorder(nullptr);
    EXPECT_EQ(g_instanceMutexes[1], 0);
    EXPECT_EQ(g_restartArgv, (std::vector<std::string>{copy.program}));
    EXPECT_TRUE(g_lockFreeAtRestart);
    ASSERT_GT(g_restartedPid, 0);
    // The new process takes the lock: it passed the single-instance check and runs.
    EXPECT_TRUE(WaitUntil(LockHeld, &copy.instanceName, LIMIT_MS));
    EXPECT_TRUE(ChildRunning(g_restartedPid));
    KillChild(g_restartedPid);
}

TEST(StartupSingleInstanceTest, NoRestartUnlessAsked)
{
    UseOwnInstanceNamespace("norestart");
    SetExecutablePathOverride("/tmp/norestart/orvane");
    ASSERT_EQ(AcquireInstanceLocks(), 0);
    g_restartArgv.clear();
    ProcessSetSpawnRecorder(StartRestarted);
    ReleaseInstanceLockAndRestart();
    ProcessSetSpawnRecorder(nullptr);
    EXPECT_TRUE(g_restartArgv.empty());
    EXPECT_EQ(InstanceLockIsHeld(g_instanceName), 0);
}

// A program started while the lock is held does not inherit it: once this process gives the lock up, it is
// free, though the child still runs.
TEST(StartupSingleInstanceTest, StartedProgramsDoNotInheritTheLock)
{
    UseOwnInstanceNamespace("inherit");
    SetExecutablePathOverride("/tmp/inherit/orvane");
    ASSERT_EQ(AcquireInstanceLocks(), 0);
    std::string name = g_instanceName;
    int child = StartChild({"/bin/sleep", "5"});
    ASSERT_GT(child, 0);
    InstanceLockRelease(g_instanceMutexes[1]);
    g_instanceMutexes[1] = 0;
    EXPECT_TRUE(ChildRunning(child));
    EXPECT_EQ(InstanceLockIsHeld(name), 0);
    int handle = 0;
    EXPECT_EQ(InstanceLockAcquire(name, &handle), 0);
    InstanceLockRelease(handle);
    KillChild(child);
}

// While another start holds the start-up lock, a start gives up at once and holds nothing.
TEST(StartupSingleInstanceTest, StartUpLockHeldElsewhereEndsTheStart)
{
    UseOwnInstanceNamespace("startlock");
    int other = 0;
    ASSERT_EQ(InstanceLockAcquire("orvane1", &other), 0);
    SetExecutablePathOverride("/tmp/startlock/orvane");
    EXPECT_NE(AcquireInstanceLocks(), 0);
    EXPECT_EQ(g_instanceMutexes[0], 0);
    EXPECT_EQ(g_instanceMutexes[1], 0);
    InstanceLockRelease(other);
}

}  // namespace
