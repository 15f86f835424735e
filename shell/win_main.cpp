// The program entry: the single-instance check, the paths, the appended block and the screen-saver
// switches, start-up, the main loop, shutdown, and the restart of the program.
//
// Two locks: the start-up lock "orvane1" is held only while the per-installation lock, named after the
// executable's path, is taken. A second start of the same executable finds the per-installation lock
// held, asks the running copy to come to the front, and exits; a copy in another folder has another name
// and runs beside it.
#include "core/startup.h"
#include "shell/process_shell.h"
#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/process.h"

int g_instanceMutexes[2] = {0, 0};
void* g_hInstance = nullptr;

namespace {

constexpr char STARTUP_LOCK_NAME[] = "orvane1";
constexpr int32_t SHOW_NORMAL = 1;

// The show command the main window is first shown with (nothing reads it).
int32_t g_showCommand = 0;

void ReleaseLock(int& handle)
{
    InstanceLockRelease(handle);
    handle = 0;
}

}  // namespace

int AcquireInstanceLocks()
{
    if (InstanceLockAcquire(STARTUP_LOCK_NAME, &g_instanceMutexes[0]) != 0) return 1;
    InitProgramPaths();
    int taken = InstanceLockAcquire(g_instanceName, &g_instanceMutexes[1]);
    if (taken == 1) InstanceLockSendRaise(g_instanceName);
    ReleaseLock(g_instanceMutexes[0]);
    return taken == 0 ? 0 : 1;
}

int RestartProgram() { return ProcessSpawn({g_exeNativePath}); }

// The restarted program must pass the single-instance check, so the lock is given up before it starts
// (the lock's descriptor is close-on-exec as well, so the new process never holds it).
void ReleaseInstanceLockAndRestart()
{
    ReleaseLock(g_instanceMutexes[1]);
    if (g_restartRequested) RestartProgram();
}

int WinMain(int argc, char** argv)
{
    if (AcquireInstanceLocks() != 0) return 0;
    g_hInstance = nullptr;
    g_showCommand = SHOW_NORMAL;
    FilesSetCurrentFolder(g_baseFolderNative);
    ApplyAppendedBlock();
    if (g_screenSaverMode && HandleScreenSaverArgs(argc, argv) != 0) {
        ReleaseLock(g_instanceMutexes[1]);
        FreeScreenSaverPicture();
        return 0;
    }
    int started = InitApplication(argc, argv);
    if (started == 0) RunMainLoop();
    else if (started != 2) g_runFailed = 1;
    ShutdownEngine();
    ReleaseInstanceLockAndRestart();
    FreeScreenSaverPicture();
    return g_runFailed ? 1 : int(g_loopMessage.wParam);
}
