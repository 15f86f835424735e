// The course of a run: its progress page, its start, one pass of the program's loop (the step, the input,
// the disc changes) and its end with the success or the failure page.
#include "installer/install_run.h"

#include <string>

#include "installer/folder_tree.h"
#include "installer/install_manifest.h"
#include "installer/page_actions.h"
#include "installer/pages.h"
#include "installer/sjis_text.h"
#include "installer/string_class.h"
#include "installer/system_calls.h"
#include "platform/dialogs.h"
#include "platform/end_signals.h"
#include "platform/files.h"

char g_launcherExePath[PATH_SIZE] = {};
int g_disc2Done = 0, g_disc3Done = 0;

namespace {

const char DISC_CAPTION[] = "メディアの入れ替え";

bool Running(const SetupController& s) { return s.mode >= MODE_COPY_NEXT && s.mode <= MODE_COPY_CHUNKS; }

// The progress page of an installation (its one item interrupts) or of an uninstallation (no items).
int PrepareProgressPage(SetupController& s, int uninstall)
{
    InstallPage& page = s.progressPage;
    page.id = 0;
    page.kind = 3;
    page.pathValid = 1;
    page.divide = -1;
    page.options.reset();
    page.install.reset();
    page.paneText.reset();
    page.title[0] = '\0';
    page.lastItem = -1;
    if (!AllocPaneBlock(page.paneText)) return 0;
    if (uninstall) {
        CopyText(page.title, "アンインストール");
        return 1;
    }
    CopyText(page.title, "インストール");
    PageMenuItem& item = page.items[0];
    item = PageMenuItem();
    item.action = ACTION_EXIT;
    item.failurePage = -1;
    item.textId = -1;
    item.textCount = 0;
    CopyText(item.label, "中断(Escキー)");
    CopyText(item.help, "インストールを中断します");
    page.lastItem = 0;
    return 1;
}

// The record's installation folder and component ids, and the manifest beside it.
int ReadRecord(SetupController& s)
{
    const std::string record = InstallRecordPath(s);
    if (!ReadRecordFolderAndIds(s, record.c_str())) return 0;
    LoadRecordManifest(s, record);
    return s.recordComponentIds[0] < 0 ? 0 : 1;
}

// One input pass of a run over the progress page: a hover change redraws; Esc asks (an installation) or
// says that an uninstallation cannot be interrupted; the page's item is activated. 0 when the run was
// aborted.
int RunInput(SetupController& s)
{
    int code = s.regions.PollRegions(s.inputLatch & 0xFFFF, s.latchedKey);
    int result = 1;
    TrackHover(s, code);
    if (code >= 1000 && code < 2000) {
        int c = code - 1000;
        s.hitCode = c;
        if (c == REGION_ESCAPE) result = ConfirmQuitOrAbort(s, 0);
        else if (!s.uninstalling && c == REGION_MENU && s.progressPage.lastItem == 0) result = ActivateMenuItem(s, 0);
    }
    s.inputLatch &= ~0xFFFF;
    s.latchedKey = 0;
    return result;
}

void RedrawPage(SetupController& s)
{
    DrawBackground(s, 0);
    DrawPage(s);
}

// A failure page reached during a pass: the menu drawn, the page mode again.
void ShowFailureMenu(SetupController& s)
{
    if (s.mode != MODE_RUN_FAILED) return;
    DrawMenu(s);
    s.mode = MODE_MENU_MODE;
}

// Asks for disc n (2 or 3) until it is found; its letter, or 0 when the user gave the installation up or
// the program is asked to end (an end signal answers every box at once).
char AskForDisc(SetupController& s, int n)
{
    const std::string disc = "Disc" + std::to_string(n);
    const std::string insert = "ドライブに" + disc + "を挿入し\n「OK」を押して下さい。";
    DialogMessageBox(DISC_CAPTION, insert.c_str(), DIALOG_OK, DIALOG_ICON_INFORMATION);
    const std::string missing = disc + "が見つかりません！\n\n" + insert;
    while (!EndSignalReceived()) {
        char letter = FindCdDriveByVolumeLabel(s.volumeLabels[n]);
        if (letter) return letter;
        if (DialogMessageBox(DISC_CAPTION, missing.c_str(), DIALOG_OK_CANCEL, DIALOG_ICON_INFORMATION) ==
            DIALOG_ANSWER_OK)
            continue;
        if (DialogMessageBox(DISC_CAPTION, "インストールを中止します\nよろしいですか？", DIALOG_YES_NO,
                             DIALOG_ICON_QUESTION) == DIALOG_ANSWER_YES)
            return 0;
    }
    return 0;
}

// The end of a run's copying while discs are still needed: the uninstaller copies, then the next disc's
// files, or the end of the run.
void ContinueWithDiscs(SetupController& s)
{
    InstallUninstaller(s);
    int n = !g_disc2Done && (s.discsNeeded & 0x01) ? 2 : !g_disc3Done && (s.discsNeeded & 0x10) ? 3 : 0;
    if (n == 0) {
        FinishInstallRun(s, 0);
        RedrawPage(s);
        DrawPane(s);
        return;
    }
    char letter = AskForDisc(s, n);
    if (letter == 0) {
        FinishInstallRun(s, 1);
        LayoutMenuRegions(s);
        DrawMenu(s);
        s.mode = MODE_MENU_MODE;
        DestroyInstallerWindow(s);
        return;
    }
    s.mode = n == 2 ? MODE_COPY_DISC2 : MODE_COPY_DISC3;
    const int firstAdded = s.lastFile + 1;
    int added = n == 2 ? AppendDisc2Files(s, letter) : AppendDisc3Files(s, letter);
    (n == 2 ? g_disc2Done : g_disc3Done) = 1;
    // The disc's files are checked as they come: a file in the way ends the run, rolled back.
    if (!added || RefuseTakenDestinations(s, firstAdded, false)) {
        FinishInstallRun(s, 1);
        RedrawPage(s);
        DrawPane(s);
        ShowFailureMenu(s);
        return;
    }
    FileListDialogProc();
}

}  // namespace

int BeginInstallRun(SetupController& s, int uninstall)
{
    s.regions.ClearRegions();
    RegisterEscapeRegion(s);
    if (!PrepareProgressPage(s, uninstall)) return 0;
    if (uninstall && !ReadRecord(s)) return 0;
    DrawMenu(s);
    DrawPane(s);
    DrawHelpLine(s);
    return 1;
}

int StartInstallRun(SetupController& s)
{
    int result;
    if (s.uninstalling) {
        s.percentDone = 0;
        s.mode = MODE_COPY_NEXT;
        if (!BeginInstallRun(s, 1)) ManifestClear();
        BuildCopyList(s);
        result = DeleteNextFile(s);
    } else {
        ManifestBegin(FilesResolvePath(DestinationBase(s)));
        if (RefuseTakenDestinations(s, 0, true)) {
            ManifestClear();
            return 0;
        }
        if (!CreateInstallDirectories(s)) {
            ManifestRemoveFolders();
            ManifestClear();
            return 0;
        }
        s.percentDone = 0;
        s.filePercent = 0;
        s.mode = MODE_COPY_NEXT;
        BeginInstallRun(s, 0);
        result = CopyNextFileChunk(s);
    }
    if (s.mode == MODE_RUN_FINISHED && result) {
        FinishInstallRun(s, 0);
    } else if (!result) {
        FinishInstallRun(s, 1);
        LayoutMenuRegions(s);
        DrawMenu(s);
        DrawPane(s);
    }
    return 1;
}

int ProcessInstallTick(SetupController& s)
{
    int result = CopyNextFileChunk(s);
    if (!result || s.mode == MODE_RUN_FINISHED) return result;
    return RunInput(s);
}

int ProcessUninstallTick(SetupController& s)
{
    int result = DeleteNextFile(s);
    if (!result || s.mode == MODE_RUN_FINISHED) return result;
    return RunInput(s);
}

int FinishInstallRun(SetupController& s, int failed)
{
    if (failed != 0 && failed != 1) return 0;
    if (failed) {
        if (!s.uninstalling) {
            RollBackCopiedFiles(s);
            DeleteInstalledFiles(s);
            RemoveDirectoryTree(DestinationBase(s).c_str());
            ManifestRemoveFolders();
            ManifestClear();
        }
        const BoxRect& p = s.paneBox;
        Picture& page = s.pictures[0];
        s.pictures[3].BlitPictureToPicture(page, p.left, p.top, p.right - p.left, p.bottom - p.top, p.left, p.top);
        page.ShadeRectangle(p.left, p.top, p.right - p.left, p.bottom - p.top, s.windowColor);
        page.BlitPictureToSurface(s.surface, p.left, p.top, p.right - p.left, p.bottom - p.top, p.left, p.top);
    }
    s.history[0] = failed ? s.failurePage : s.successPage;
    s.mode = failed ? MODE_RUN_FAILED : MODE_RUN_SUCCEEDED;
    s.historyDepth = 0;
    s.currentFile = 0;
    s.chunksDone = 0;
    s.kbDone = 0;
    return 1;
}

void ProcessRunPass(SetupController& s)
{
    if (!Running(s)) return;
    int result = s.uninstalling ? ProcessUninstallTick(s) : ProcessInstallTick(s);
    if (g_installerQuit || !(Running(s) || s.mode == MODE_RUN_FINISHED)) return;  // aborted by the user
    if (s.mode == MODE_RUN_FINISHED && result) {
        if (!s.uninstalling && s.discsNeeded) {
            ContinueWithDiscs(s);
            return;
        }
        FinishInstallRun(s, 0);
        if (s.uninstalling && g_launcherExePath[0]) ManifestDeleteFile(g_launcherExePath);
        RedrawPage(s);
    } else if (!result) {
        FinishInstallRun(s, 1);
        if (s.mode == MODE_RUN_FAILED) RedrawPage(s);
    } else {
        return;
    }
    DrawPane(s);
    ShowFailureMenu(s);
}
