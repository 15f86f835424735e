// The installation's detection at the start and the game menu (dialog 107), and the note shown while a
// disc's files are added to the copy list (dialog 101).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "installer/install_manifest.h"
#include "installer/install_run.h"
#include "installer/page_actions.h"
#include "installer/string_class.h"
#include "installer/surface.h"
#include "installer/system_calls.h"
#include "platform/files.h"
#include "platform/template_dialogs.h"

namespace {

enum GameMenuAnswer { MENU_CLOSED = 0, MENU_START = 1, MENU_UNINSTALL = 2, MENU_QUIT = 3 };

// Bitmap 111, the game's picture: "111.bmp" in the current folder, beside the script; none when missing.
void LoadMenuPicture(ChoiceDialogDesc& desc)
{
    Picture picture;
    if (!picture.LoadPictureBmp("111")) return;
    desc.pictureWidth = picture.width;
    desc.pictureHeight = picture.height;
    desc.picture.resize(picture.pixels.size() * 4);
    for (size_t i = 0; i < picture.pixels.size(); i++) {
        const uint16_t word = picture.pixels[i];
        desc.picture[i * 4 + 0] = g_widen5To8[word & 31];
        desc.picture[i * 4 + 1] = g_widen5To8[word >> 5 & 31];
        desc.picture[i * 4 + 2] = g_widen5To8[word >> 10 & 31];
        desc.picture[i * 4 + 3] = 0;
    }
}

void DeleteRecord(const char* recordPath)
{
    FilesDelete(recordPath);
    FilesDelete(ManifestPathOf(recordPath));
}

// A record whose game program is gone: what its manifest lists goes with it (the files, then the folders
// left empty), so that the next installation meets nothing of this one; a line on standard error says
// what went. Without a readable manifest the record goes alone.
void RemoveInstallationWithoutGame(SetupController& s, const char* recordPath, const std::string& game)
{
    const bool listed = LoadRecordManifest(s, recordPath) != 0;
    const int files = listed ? ManifestDeleteFiles() : 0;
    DeleteRecord(recordPath);
    const int folders = listed ? ManifestRemoveFolders() : 0;
    if (listed)
        std::fprintf(stderr, "install: %s is missing: removed the installation's record, %d files and %d folders\n",
                     FilesResolvePath(game).c_str(), files, folders);
    ManifestClear();
}

// Menu answer 1: the game from the recorded folder, with no arguments; a start that fails is said.
void StartRecordedGame(SetupController& s, const char* recordPath)
{
    s.tokenizer.FreeTextBuffer();
    if (!s.tokenizer.LoadTextFile(recordPath)) return;
    char folder[PATH_SIZE];
    s.tokenizer.NextToken(folder, PATH_SIZE);
    s.tokenizer.FreeTextBuffer();
    const std::string nativeFolder = FilesResolvePath(folder);
    FilesSetCurrentFolder(nativeFolder);
    if (!StartGame(FilesResolvePath(std::string(folder) + s.exeFile), nativeFolder))
        ShowMessage("ゲームの起動に失敗しました！");
}

}  // namespace

int ReadRecordFolderAndIds(SetupController& s, const char* recordPath)
{
    s.tokenizer.FreeTextBuffer();
    if (!s.tokenizer.LoadTextFile(recordPath)) return 0;
    s.tokenizer.NextToken(s.installPath, PATH_SIZE);
    for (int k = 0; k < MAX_PRESET_IDS; k++) {
        char token[TEXT_SIZE];
        s.tokenizer.NextToken(token, TEXT_SIZE);
        StringClass number(token);
        if (number.IsInteger()) s.recordComponentIds[k] = number.ToInt();
    }
    s.tokenizer.FreeTextBuffer();
    return 1;
}

int LoadRecordManifest(SetupController& s, const std::string& recordPath)
{
    if (!ManifestLoad(ManifestPathOf(recordPath))) return 0;
    // A manifest of another folder than the record's names nothing of this installation.
    std::string folder = FilesResolvePath(s.installPath);
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (g_manifest.destBase == folder) return 1;
    ManifestClear();
    return 0;
}

int GameMenuDialogProc(SetupController&)
{
    ChoiceDialogDesc desc;
    desc.caption = "ゲームメニュー";
    desc.width = 215;
    desc.height = 263;
    LoadMenuPicture(desc);
    desc.pictureRect = {15, 12, 184, 161};
    desc.buttons = {{"ゲーム開始", {15, 177, 184, 24}, MENU_START},
                    {"アンインストール", {15, 204, 184, 24}, MENU_UNINSTALL},
                    {"終了", {15, 231, 184, 24}, MENU_QUIT}};
    desc.escapeAnswer = MENU_QUIT;
    desc.closeAnswer = MENU_CLOSED;
    return DialogShowChoices(desc);
}

int FileListDialogProc()
{
    NoteDialogDesc desc;
    desc.text = "ファイルリスト追加中・・・";
    desc.width = 91;
    desc.height = 29;
    desc.textRect = {11, 11, 76, 8};
    desc.closeAfterMs = 1500;
    return DialogShowNote(desc);
}

int CheckInstalledState(SetupController& s, const char* recordPath)
{
    if (!recordPath || !FilesExists(recordPath)) {
        s.uninstalling = 0;
        return 0;
    }
    s.uninstalling = 1;
    if (s.gameMenu == 1) {
        const int answer = GameMenuDialogProc(s);
        if (answer == MENU_START) StartRecordedGame(s, recordPath);
        if (answer != MENU_UNINSTALL) {
            DestroyInstallerWindow(s);
            return 0;
        }
    }
    if (!ReadRecordFolderAndIds(s, recordPath)) {
        DeleteRecord(recordPath);
        s.uninstalling = 0;
        return 0;
    }
    const std::string game = std::string(s.installPath) + s.exeFile;
    if (!FilesExists(game)) {
        RemoveInstallationWithoutGame(s, recordPath, game);
        s.uninstalling = 0;
    }
    if (!FilesOpenRead(game)) s.uninstalling = 2;
    return s.uninstalling;
}
