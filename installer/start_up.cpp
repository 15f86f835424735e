// WinMain: the start of the installer in its thirteen steps.
#include <cstdio>
#include <string>

#include "common/ascii_case.h"
#include "installer/folder_tree.h"
#include "installer/install_run.h"
#include "installer/installer.h"
#include "installer/page_actions.h"
#include "installer/pages.h"
#include "installer/sjis_text.h"
#include "installer/start_up.h"
#include "installer/system_calls.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/process.h"
#include "platform/window.h"

int g_startFailed = 0;

namespace {

const char SCRIPT_NAME[] = "install.ist";
const char SCRIPT_FAILURE[] = "スクリプトファイルが見つからないか、壊れています\r\n正常なインストーラスクリプトを用意して下さい";
// The single-instance lock's prefix: the engine's locks never meet the installer's.
const char INSTANCE_PREFIX[] = "install.setup_controller.";

int g_instanceLock = 0;

// Ends the start on an error: WinMain's 0, exit status 1.
int Failed()
{
    g_startFailed = 1;
    return 0;
}

bool IsGameMenuSwitch(const char* arg)
{
    return arg && arg[0] == '/' && ToLowerAscii(arg[1]) == 'a' && arg[2] == '\0';
}

// A disc's root as the current folder; true when the disc has one.
bool EnterDiscRoot(char letter)
{
    const std::string root = DiscFolder(letter);
    return !root.empty() && FilesSetCurrentFolder(FilesResolvePath(root)) == 0;
}

int ScriptFailure()
{
    std::fprintf(stderr, "install: install.ist is missing or broken\n");
    DialogMessageBox("エラー", SCRIPT_FAILURE, DIALOG_OK, DIALOG_ICON_ERROR);
    return Failed();
}

// Step 5: "install.ist" of the current folder, else the current folder's `filePath`, else disc 1's. 1, or
// 0 after the message.
int LoadScript(SetupController& s)
{
    if (s.ParseInstallScript(SCRIPT_NAME)) return 1;
    std::string here = FilesLogicalFromNative(FilesCurrentFolder());
    if (!EndsWithChar(here.c_str(), '\\')) here += '\\';
    std::string built = here + s.filePath + SCRIPT_NAME;
    std::string label = s.volumeLabels[1];
    char keptSource[PATH_SIZE];
    CopyText(keptSource, s.sourceDir);
    if (!FilesExists(built)) {
        char letter = FindCdDriveByVolumeLabel(label.c_str());
        if (!letter || !EnterDiscRoot(letter)) return ScriptFailure();
        ResolveSourceDirectory(s);
        CopyText(keptSource, s.sourceDir);
        built = DiscFolder(letter) + s.filePath + SCRIPT_NAME;
        if (!FilesExists(built)) return ScriptFailure();
    }
    // A failed parse leaves what it read in the model: the second one starts from a reset.
    s.ResetInstallerScript();
    CopyText(s.sourceDir, keptSource);
    if (!s.ParseInstallScript(built.c_str())) return ScriptFailure();
    return 1;
}

// Step 6: the DirectX offer. 1 to go on, 0 after its boxes.
int CheckDirectX(SetupController& s)
{
    if (s.checkDxVersion != 1 || GetDirectXVersion((s.dxMajor << 8) | s.dxMinor) == 0) return 1;
    const char* setup = s.dxSetupPaths[s.osIndex];
    if (setup[0] == '\0') {
        DialogMessageBox(s.caption, "未対応のOSです！\nインストールを中止します。", DIALOG_OK, DIALOG_ICON_ERROR);
        return Failed();
    }
    if (DialogMessageBox(s.caption,
                         "この製品には、DirectXを使用しております。\n\nお客様の環境は、DirectXのバージョンが古いか、"
                         "インストールされていません。\n適合するDirectXをインストールしますか？",
                         DIALOG_YES_NO, DIALOG_ICON_WARNING) == DIALOG_ANSWER_YES) {
        DialogMessageBox(s.caption,
                         "DirectXのインストールが終了したら、マシンの再起動を行います。\n"
                         "再起動した後、もう一度このプログラムを実行して下さい。",
                         DIALOG_OK, DIALOG_ICON_INFORMATION);
        ProcessShellOpen(FilesResolvePath(setup), "", false);
    }
    return Failed();
}

// Step 8: the display's depth and size. 1 to go on, 0 after the message.
int CheckDisplay(const SetupController& s)
{
    int width = 0, height = 0, bits = 0;
    DisplayGetDesktop(&width, &height, &bits);
    if (bits <= 8) {
        ShowMessage("本製品は、256 色モードには対応しておりません。\nハイカラー(16ビット)か、フルカラー(24ビット以上)"
                    "環境でお楽しみください。\nなお、本製品をより快適な環境でお楽しみいただくには、ハイカラーモードが"
                    "お勧めです。\n\n色数の変更の仕方に付いては、マニュアルを参照ください。\n");
        return Failed();
    }
    if (width >= s.screenWidth && height >= s.screenHeight) return 1;
    const std::string size = s.wide == 1 ? "800 × 600" : "640 × 480";
    const std::string text = "このインストーラは、" + size +
                             " 以上の解像度が必要です。\n解像度を 設定しなおしてから起動しなおしてください。\n\n"
                             "なお、本製品をより快適な環境でお楽しみいただくには、\nさらに、カラーモードをハイカラー"
                             "モードにしておくことをお勧めいたします。\n\n解像度の変更の仕方に付いては、マニュアルを"
                             "参照ください。\n";
    ShowMessage(text.c_str());
    return Failed();
}

// Step 9: the medium: the start's pictures here, else disc 1, else the demo disc. 1 to go on.
int CheckMedium(SetupController& s)
{
    if (FilesExists("install.bmp") || FilesExists("install.cwd")) return 1;
    char letter = FindCdDriveByVolumeLabel(s.volumeLabels[1]);
    if (!letter) letter = FindCdDriveByVolumeLabel(s.volumeLabels[0]);
    if (!letter || !EnterDiscRoot(letter)) {
        DialogMessageBox("エラー",
                         "メディアが見つかりません！\r\nプログラムの入ったメディアを入れてからもう一度実行して下さい",
                         DIALOG_OK, DIALOG_ICON_ERROR);
        return Failed();
    }
    ResolveSourceDirectory(s);
    return 1;
}

// Step 10: one start of this installer at a time; 0 when another holds it.
int TakeSingleInstance(const SetupController& s)
{
    const std::string name = std::string(INSTANCE_PREFIX) + s.caption;
    return InstanceLockAcquire(name, &g_instanceLock) == 1 ? 0 : 1;
}

int RunSteps(SetupController& s, int argc, char** argv)
{
    const bool relaunched = argc == 3;
    s.gameMenu = argc == 2 && IsGameMenuSwitch(argv[1]) ? 1 : 0;
    DetectWindowsVersion(s);
    const bool first = argc <= 1;
    TakePrivateFolder(relaunched);
    ResolveSourceDirectory(s);
    if (first) {
        if (!RelaunchFromPrivateFolder()) g_startFailed = 1;
        return 1;
    }
    RestoreSourceDirectory(s);
    if (relaunched) {
        WaitForFirstStart(argv[1]);
        CopyText(g_launcherExePath, std::string(argv[2]).size() < PATH_SIZE ? argv[2] : "");
    }
    RegisterMainWindowClass();
    if (!LoadScript(s) || !CheckDirectX(s)) return 0;
    if (!CreateMainWindow(s)) return Failed();
    if (!CheckDisplay(s) || !CheckMedium(s)) return 0;
    if (!TakeSingleInstance(s)) return 0;
    LoadBackgroundPicture(s);
    if (!EnterStartPage(s)) {
        if (!g_installerQuit) g_startFailed = 1;
        s.ResetInstallerScript();
        return 0;
    }
    CenterWindowForClient(s.window, s.screenWidth, s.screenHeight, 1, 0);
    WindowSetTitle(s.window, s.caption);
    WindowShow(s.window, true);
    s.surface.PresentSurface();
    return RunMessageLoop(s);
}

}  // namespace

int WinMain(SetupController& setup, int argc, char** argv)
{
    g_startFailed = 0;
    int result = RunSteps(setup, argc, argv);
    EndPrivateFolder();
    InstanceLockRelease(g_instanceLock);
    g_instanceLock = 0;
    return result;
}
