// Page actions: the installation folder and its check, starting the installed game, quitting, and the
// start page.
#include <cstdint>
#include <cstring>
#include <string>

#include "installer/install_run.h"
#include "installer/page_actions.h"
#include "installer/pages.h"
#include "installer/sjis_text.h"
#include "installer/system_calls.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/system.h"

namespace {

constexpr uint64_t ANY_SIZE_KB = uint64_t(4) << 30;  // 4 TB: always enough
const char RETRY_TEXT[] = "もう一度インストール先を変更して下さい";

// The current page and its index, or null.
InstallPage* CurrentPage(SetupController& s, int* index)
{
    *index = GetCurrentPageIndex(s);
    return *index < 0 ? nullptr : &s.pages[*index];
}

// The page's pane text is kept once, before a check or a start overwrites it.
void SavePaneText(SetupController& s, InstallPage& page, int index)
{
    if (!page.paneText || s.paneTextSaved[index] != 0) return;
    CopyText(s.savedPaneTexts[index], page.paneText->text);
    s.paneTextSaved[index] = 1;
}

// A failed check: in the pane with its markup, or, on a page without a pane text, in a box.
void ReportPathFailure(SetupController& s, InstallPage& page, const char* message)
{
    if (page.paneText) {
        std::string text = std::string("@c") + s.errorColor + message + "@n@cffffff" + RETRY_TEXT;
        AppendTextTo(page.paneText->text, text.c_str());
        return;
    }
    std::string plain = std::strncmp(message, "@n", 2) == 0 ? message + 2 : message;
    ShowMessage((plain + "\n" + RETRY_TEXT).c_str());
}

// The installation folder of the record at its place, or empty when it cannot be read.
std::string RecordedFolder(const SetupController& s)
{
    TextBuffer record;
    if (!record.LoadTextFile(InstallRecordPath(s).c_str())) return {};
    char folder[PATH_SIZE];
    record.ReadToken(folder, PATH_SIZE);
    return folder;
}

}  // namespace

// Starts the program at a native path in its folder, or opens a file that is not executable with the
// desktop's handler. 1 when it started.
int StartGame(const std::string& program, const std::string& folder)
{
    if (FilesIsExecutable(program)) return ProcessSpawn({program}, folder) == 0;
    const std::vector<std::string> command = ProcessHandlerCommand(program);
    return !command.empty() && ProcessSpawn(command, folder) == 0;
}

std::string InstallRecordPath(const SetupController& s)
{
    std::string folder = FilesLogicalFromNative(SystemDataFolder());
    if (!EndsWithChar(folder.c_str(), '\\')) folder += '\\';
    return folder + "tallowfen\\" + s.infoFile;
}

int ChooseInstallFolder(SetupController& s)
{
    std::string chosen;
    if (!BrowseForFolder(chosen, "インストールするフォルダを選択して下さい", s.installPath)) return 0;
    if (!EndsWithChar(chosen.c_str(), '\\')) chosen += '\\';
    int index;
    InstallPage* page = CurrentPage(s, &index);
    if (chosen.size() >= PATH_SIZE) {
        // The choice does not fit the installation folder: it is not taken, and the pane says why.
        if (!page) return CHOICE_TOO_LONG;
        SavePaneText(s, *page, index);
        if (page->paneText) CopyText(page->paneText->text, "[現在のパス]@n#DISPLAYPATH@n");
        ReportPathFailure(s, *page, "@nパスが長すぎます！");
        page->pathValid = 0;
        return CHOICE_TOO_LONG;
    }
    CopyText(s.installPath, chosen.c_str());
    int valid = ValidateInstallPath(s, s.installPath);
    if (page) page->pathValid = valid;
    return valid;
}

int ValidateInstallPath(SetupController& s, const char* path)
{
    int index;
    InstallPage* page = CurrentPage(s, &index);
    if (!page) return 0;
    SavePaneText(s, *page, index);
    if (page->paneText) CopyText(page->paneText->text, "[現在のパス]@n#DISPLAYPATH@n");
    const char* message = nullptr;
    uint64_t freeKb = 0;
    if (std::strlen(path) > 260) message = "@nパスが長すぎます！";
    else if (!IsDriveOfType(path, DRIVE_FIXED)) message = "@nハードディスクではありません！";
    else GetDiskFreeKb(path, &freeKb);
    if (!message && freeKb < uint64_t(s.totalKb) + 1000 && freeKb <= ANY_SIZE_KB) message = "@n空き容量が足りません！";
    if (message) {
        ReportPathFailure(s, *page, message);
        return 0;
    }
    if (page->paneText && s.paneTextSaved[index]) CopyText(page->paneText->text, s.savedPaneTexts[index]);
    s.savedPaneTexts[index][0] = '\0';
    s.paneTextSaved[index] = 0;
    return 1;
}

int LaunchInstalledGame(SetupController& s)
{
    int index;
    InstallPage* page = CurrentPage(s, &index);
    if (page) SavePaneText(s, *page, index);
    std::string folder = RecordedFolder(s);
    if (!folder.empty()) {
        std::string nativeFolder = FilesResolvePath(folder);
        std::string program = FilesResolvePath(folder + s.exeFile);
        if (StartGame(program, nativeFolder)) {
            FilesSetCurrentFolder(nativeFolder);
            DestroyInstallerWindow(s);
            return 1;
        }
    }
    const std::string failure = std::string("@c") + s.errorColor +
                                "ファイルが存在していないか、壊れています！@cffffff@nゲームの起動に失敗しました！";
    if (page && page->paneText) {
        CopyText(page->paneText->text, failure.c_str());
        DrawPane(s);
    } else {
        ShowMessage("ファイルが存在していないか、壊れています！\nゲームの起動に失敗しました！");
    }
    return 0;
}

int ConfirmQuitOrAbort(SetupController& s, int reason)
{
    bool running = s.mode >= MODE_COPY_NEXT && s.mode <= MODE_COPY_CHUNKS;
    if (!running) {
        if (s.mode == MODE_RUN_SUCCEEDED) {
            ApplyPostInstallActions(s);
        } else if (reason == REASON_CLOSE_BOX &&
                   DialogMessageBox("終了", "終了しますか？", DIALOG_YES_NO, DIALOG_ICON_NONE) != DIALOG_ANSWER_YES) {
            return 1;
        }
        DestroyInstallerWindow(s);
        return 1;
    }
    if (s.uninstalling) {
        DialogMessageBox("アンインストールの中断", "アンインストールは中断できません！", DIALOG_OK, DIALOG_ICON_ERROR);
        return 1;
    }
    if (DialogMessageBox("インストールの中断", "中断しますか？", DIALOG_YES_NO, DIALOG_ICON_NONE) != DIALOG_ANSWER_YES)
        return 1;
    FinishInstallRun(s, 1);
    DestroyInstallerWindow(s);
    return 0;
}

void EndAtOutsideRequest(SetupController& s)
{
    const bool running = s.mode >= MODE_COPY_NEXT && s.mode <= MODE_COPY_CHUNKS;
    if (running && !s.uninstalling) FinishInstallRun(s, 1);
    g_installerQuit = 1;
}

int EnterStartPage(SetupController& s)
{
    RegisterEscapeRegion(s);
    // A broken installation, or the game menu's end of the window, ends the start.
    if (CheckInstalledState(s, InstallRecordPath(s).c_str()) == 2 || g_installerQuit) return 0;
    if (s.history[s.historyDepth] < FIRST_PAGE_ID)
        s.history[s.historyDepth] = s.uninstalling ? s.uninstallerStartPage : s.installerStartPage;
    DrawBackground(s, 1);
    return DrawPage(s);
}
