// The relaunch: the first start copies the program into a private temporary folder and starts the copy,
// which waits until the first start has ended; the source folder passes between them in the handover file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/setup_records.h"
#include "installer/sjis_text.h"
#include "installer/start_up.h"
#include "installer/system_calls.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/private_folder.h"
#include "platform/process.h"
#include "platform/system.h"
#include "platform/text.h"

std::string g_privateFolder;

namespace {

constexpr char PRIVATE_PREFIX[] = "orvane-install-";
bool g_handedOver = false;  // the copy was started: the folder is its own now

std::string HandoverPath() { return g_privateFolder + HANDOVER_NAME; }

// Writes `sourceDir` whole (260 bytes, zero-padded) as a new handover file. 1, or 0.
int WriteHandover(const SetupController& s)
{
    return PrivateFileCreate(HandoverPath(), s.sourceDir, PATH_SIZE, 0600) == 0 ? 1 : 0;
}

// The text the handover's bytes hold up to their terminator; false when they hold none.
bool HandoverText(const std::vector<uint8_t>& bytes, std::string& text)
{
    const void* end = std::memchr(bytes.data(), 0, bytes.size());
    if (!end) return false;
    text.assign(reinterpret_cast<const char*>(bytes.data()), static_cast<const uint8_t*>(end) - bytes.data());
    return true;
}

std::string FolderOf(const std::string& native) { return std::filesystem::path(native).parent_path().string(); }

}  // namespace

int DetectWindowsVersion(SetupController& s)
{
    s.isNt6 = 1;
    s.osIndex = 0;
    return 1;
}

int ResolveSourceDirectory(SetupController& s)
{
    const std::string here = FilesCurrentFolder();
    if (here.empty()) {
        ShowLastError();
        return 0;
    }
    std::string folder = FilesLogicalFromNative(here);
    if (!EndsWithChar(folder.c_str(), '\\')) folder += '\\';
    CopyText(s.sourceDir, folder.c_str());
    if (s.startDir[0] == '\0') CopyText(s.startDir, s.sourceDir);
    const std::string user = TextUtf8ToCp932(SystemUserName());
    if (g_privateFolder.empty()) return 0;
    CopyText(s.profileName, user.c_str());
    std::vector<uint8_t> bytes;
    if (PrivateFileRead(HandoverPath(), PATH_SIZE, bytes) != 0) return WriteHandover(s);
    if (bytes.empty()) {
        PrivateFileDelete(HandoverPath());
        return 0;
    }
    std::string temp = FilesLogicalFromNative(g_privateFolder);
    if (!EndsWithChar(temp.c_str(), '\\')) temp += '\\';
    if (EqualsNoCase(temp.c_str(), s.sourceDir)) {
        RestoreSourceDirectory(s);
        return 0;
    }
    std::string held;
    if (HandoverText(bytes, held) && EqualsNoCase(held.c_str(), s.sourceDir)) return 1;
    PrivateFileDelete(HandoverPath());
    if (WriteHandover(s)) return 1;
    PrivateFileDelete(HandoverPath());
    return 0;
}

int RestoreSourceDirectory(SetupController& s)
{
    if (g_privateFolder.empty()) return 0;
    std::vector<uint8_t> bytes;
    int read = PrivateFileRead(HandoverPath(), PATH_SIZE, bytes);
    PrivateFileDelete(HandoverPath());
    std::string held;
    // Bytes without a terminator would leave `sourceDir` unterminated: they are not taken.
    if (read != 0 || bytes.empty() || !HandoverText(bytes, held)) return 0;
    CopyText(s.sourceDir, held.c_str());
    return 1;
}

int TakePrivateFolder(bool relaunched)
{
    g_privateFolder.clear();
    g_handedOver = false;
    if (relaunched) {
        const std::string self = SystemExecutablePath();
        const std::string folder = FolderOf(self) + "/";
        if (std::filesystem::path(self).filename() == RELAUNCH_COPY_NAME && PrivateFolderIsOwn(folder)) {
            g_privateFolder = folder;
            return 0;
        }
    }
    if (PrivateFolderMake(PRIVATE_PREFIX, &g_privateFolder) == 0) return 0;
    std::fprintf(stderr, "install: no private temporary folder can be made\n");
    return -1;
}

int RelaunchFromPrivateFolder()
{
    const std::string self = SystemExecutablePath();
    const std::string folder = FolderOf(self);
    const std::string copy = g_privateFolder + RELAUNCH_COPY_NAME;
    FilesSetCurrentFolder(folder);
    if (g_privateFolder.empty() || PrivateFileCopy(self, copy, 0700) != 0)
        DialogMessageBox("エラー", "テンポラリファイルが作成できません！", DIALOG_OK, DIALOG_ICON_ERROR);
    int readEnd = -1, writeEnd = -1;
    // The write end stays open until this process ends: the copy waits for that.
    int started = ProcessMakeEndPipe(&readEnd, &writeEnd) == 0 &&
                  ProcessSpawn({copy, std::to_string(readEnd), self}, folder, readEnd) == 0;
    if (!started) ShowLastError();
    ProcessCloseDescriptor(readEnd);
    g_handedOver = started;
    return started ? 1 : 0;
}

void WaitForFirstStart(const char* descriptorText)
{
    char* end = nullptr;
    long fd = descriptorText ? std::strtol(descriptorText, &end, 10) : 0;
    if (!descriptorText || end == descriptorText || *end != '\0' || fd <= 0 || fd > 1 << 20) return;
    ProcessWaitForEndPipe(int(fd));
}

void EndPrivateFolder()
{
    if (g_privateFolder.empty() || g_handedOver) return;
    PrivateFileDelete(g_privateFolder + RELAUNCH_COPY_NAME);  // the copy this process is, or one not started
    PrivateFileDelete(HandoverPath());
    PrivateFolderRemove(g_privateFolder);
    g_privateFolder.clear();
}
