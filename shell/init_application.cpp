// The start-up sequence: every subsystem is brought up in a fixed order, and each failure ends start-up at
// once with its own result. Every step passes through StartupStep, so a test can trace the order and make
// any step fail.
#include <cstdio>
#include <cstring>

#include "common/ascii_case.h"
#include "core/config.h"
#include "shell/command_line.h"
#include "shell/engine_settings.h"
#include "shell/project_config.h"
#include "shell/work_folder_probe.h"
#include "graphics/display_state.h"
#include "shell/engine_window.h"
#include "shell/error_codes.h"
#include "core/errors.h"
#include "shell/frame.h"
#include "core/object_tree.h"
#include "shell/root_objects.h"
#include "graphics/span_kernels.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "shell/subsystem_calls.h"
#include "graphics/gpu_screen.h"
#include "resource/pack_index.h"
#include "script/project.h"
#include "shell/compiler_link.h"
#include "shell/system_probes.h"
#include "sound/sound_stream.h"
#include "core/window_record.h"
#include "platform/clock.h"
#include "platform/process.h"

int32_t g_displayBpp = 32;

namespace {

StartupStepHook g_startupStepHook = nullptr;

bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    for (;; a++, b++) {
        char x = ToLowerAscii(*a);
        char y = ToLowerAscii(*b);
        if (x != y) return false;
        if (x == '\0') return true;
    }
}

bool FirstArgumentIs(const char* word)
{
    return g_commandLineArgCount >= 1 && g_commandLineArgs[1] && EqualsIgnoringAsciiCase(g_commandLineArgs[1], word);
}

// "/ovcfg": the engine-settings tool from the current folder, not waited for.
void StartSettingsTool() { ProcessSpawn({"./velmorin", "/ovcfg"}); }

// The main window's game size, the output size, and the picture size: the game size, or half the
// monitor when the game does not fit on it.
void SetOutputSizes()
{
    WindowRecord* main = g_windowRecords[0];
    g_displaySize[0] = main->width;
    g_displaySize[1] = main->height;
    if (g_screenSaverMode) {
        main->width = g_monitorSize[0];
        main->height = g_monitorSize[1];
    }
    bool fits = main->width <= g_monitorSize[0] && main->height <= g_monitorSize[1];
    g_scaledSize[0] = fits ? main->width : g_monitorSize[0] / 2;
    g_scaledSize[1] = fits ? main->height : g_monitorSize[1] / 2;
}

// The main window: its record, its slot, and the window with the instance name as its class.
int OpenMainWindow()
{
    WindowRecord* main = g_windowRecords[0];
    SetupWindowRecord(main, g_windowTitle);
    g_windowSlotState[0] = 1;
    int created = CreateEngineWindow(main, g_hInstance, g_instanceName, g_windowTitle);
    return StartupStep("CreateEngineWindow", created ? 0 : -1);
}

void StampStartTime()
{
    g_frameStartTime = 0;
    const ClockLocalTime t = ClockLocalNow();
    g_startTime = {uint16_t(t.year), uint16_t(t.month),  uint16_t(t.dayOfWeek), uint16_t(t.day),
                   uint16_t(t.hour), uint16_t(t.minute), uint16_t(t.second),    uint16_t(t.milliseconds)};
}

// The last step: the GPU device. 1 falls back to processor drawing and start-up goes on; -1 is fatal.
int StartGpuDrawing()
{
    int result = StartupStep("InitDirect3D", InitDirect3D());
    if (result == 0) return 0;
    g_gpuQualityLevel = 0;
    g_bilinearScaling = 1;
    g_useGpu = 0;
    if (result == 1) {
        ShowMessageBoxF("", "GPU描画が出来ませんでした。CPU描画に移行します。");
        return 0;
    }
    g_quitRequested = 1;
    return -1;
}

// Preparing the engine: the command line, the settings, the machine, the packs and the project folder.
// 0 ready, 2 a switch (/ovcfg, /info) did what it asks and the run ends, -1 failed.
int PrepareEngine(int argc, char** argv)
{
    CopyCommandLineArgs(argc, argv);
    StartupStep("CopyCommandLineArgs", 0);
    StartupStep("LoadEngineConfigDat", LoadEngineConfigDat());
    SelectSpanKernels();
    StartupStep("SelectSpanKernels", 0);
    QuerySystemMetrics();
    StartupStep("QuerySystemMetrics", 0);
    if (g_osVersionCode >= 1 && g_osVersionCode <= 19) {
        ShowMessageBoxF("エラー", "Windows95/NT3.5/NT4 では起動できません。");
        return -1;
    }
    if (StartupStep("InitUnscrambleTables", InitUnscrambleTables()) != 0) return -1;
    if (FirstArgumentIs("/ovcfg")) {
        StartSettingsTool();
        return 2;
    }
    if (FirstArgumentIs("/info")) {
        g_errorDialogTitle = "License Information";
        ReportError(ERR_LICENSE_INFO, 1);
        return 2;
    }
    if (StartupStep("BuildPackIndex", BuildPackIndex()) != 0) return -1;
    if (g_releaseDataMode) {
        std::snprintf(g_projectFolder, sizeof g_projectFolder, "%s", g_baseFolder);
    } else if (StartupStep("RunScriptCompiler", RunScriptCompiler()) != 0) {
        return -1;
    }
    return 0;
}

// Opening the windows: the tables, the windows and the object trees.
int OpenWindows()
{
    if (StartupStep("InitEngineTables", InitEngineTables()) != 0) return -1;
    StartupStep("ProbeWorkingDirWritable", ProbeWorkingDirWritable());
    if (StartupStep("AllocWindowRecords", AllocWindowRecords()) != 0) return -1;
    if (StartupStep("LoadProjectConfig", LoadProjectConfig()) != 0) return -1;
    SetOutputSizes();
    StartupStep("ReallocScreenBuffer", ReallocScreenBufferOrReport(g_scaledSize[0], g_scaledSize[1]));
    if (OpenMainWindow() != 0) {
        ShowMessageBoxF("エラー", "ウィンドウが生成できませんでした。");
        return -1;
    }
    // A screen saver detaches the input method from its window; the platform attaches none to begin with.
    InitTimerResolution();
    StartupStep("InitTimerResolution", 0);
    g_displayBpp = g_desktopBpp;
    CreateMenuPopupWindow();
    StartupStep("CreateMenuPopupWindow", 0);
    StartupStep("CreateRootObjects", CreateRootObjects());
    return 0;
}

}  // namespace

void SetStartupStepHook(StartupStepHook hook) { g_startupStepHook = hook; }

int StartupStep(const char* step, int result) { return g_startupStepHook ? g_startupStepHook(step, result) : result; }

namespace {

// The sequence itself, with InitApplication's results.
int StartApplication(int argc, char** argv)
{
    RegisterSubsystemCalls();
    if (int prepared = PrepareEngine(argc, argv); prepared != 0) return prepared == 2 ? 2 : -1;
    if (OpenWindows() != 0) return -1;
    if (g_soundEnabled) g_soundEnabled = StartupStep("InitDirectSound", InitDirectSound()) == 1 ? 1 : 0;
    StampStartTime();
    if (g_useGpu) StartupStep("ProbeSystemInfo", ProbeSystemInfo());
    if (StartupStep("BootScripts", BootScripts()) != 0) {
        RequestQuit();
        return 1;
    }
    // The engine thread presents from its first frame: the device (and a fall-back's settings) must be
    // in place before it starts.
    bool deviceFirst = g_useGpu && g_useEngineThread;
    if (deviceFirst && StartGpuDrawing() != 0) return -1;
    if (StartEngineThreads() != 0) return -1;
    for (uint32_t& base : g_scriptTimerBase) base = ClockNowMs();
    if (g_useGpu && !deviceFirst) return StartGpuDrawing();
    return 0;
}

}  // namespace

int InitApplication(int argc, char** argv)
{
    // Start-up's message boxes tell of failures a terminal should see as well.
    SetMessageBoxesLogged(true);
    int result = StartApplication(argc, argv);
    SetMessageBoxesLogged(false);
    return result;
}
