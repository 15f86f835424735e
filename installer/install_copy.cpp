// The steps of a run: a whole small file or one chunk of a large one copied into the destination, one
// installed file deleted, and the removal of what a failed installation wrote.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "installer/folder_tree.h"
#include "installer/install_manifest.h"
#include "installer/install_run.h"
#include "installer/pages.h"
#include "installer/sjis_text.h"
#include "platform/files.h"
#include "platform/files_base.h"

namespace {

// The native paths of the open pair, told to the fault hook; the open file's size.
std::string g_sourceNative, g_targetNative;
uint64_t g_sourceSize = 0;
FileStamp g_sourceStamp;

const char* FileNameOf(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; p++) {
        if (IsSjisLeadByte(static_cast<unsigned char>(*p)) && p[1]) p++;
        else if (*p == '\\') name = p + 1;
    }
    return name;
}

void ClosePair(SetupController& s)
{
    FilesClose(s.copySource);
    FilesClose(s.copyTarget);
}

// Opens a source and its destination below the run's destination base (the model's form); the
// destination is noted in the manifest.
bool OpenFilePair(SetupController& s, const std::string& from, const std::string& to, FileHandle& source,
                  FileHandle& target, std::string& sourceNative, std::string& targetNative, uint64_t* size,
                  FileStamp* stamp)
{
    sourceNative = FilesResolvePath(from);
    source = FilesOpenRegularNative(sourceNative);
    int64_t bytes = source ? FilesSize(source) : -1;
    if (bytes < 0 || FilesGetStamp(source, stamp) != 0) return false;
    *size = uint64_t(bytes);
    const std::string base = DestinationBase(s);
    std::string baseNative = FilesResolvePath(base);
    if (baseNative.empty() || baseNative.back() != '/') baseNative += '/';
    std::string rel;
    if (to.compare(0, base.size(), base) != 0 || FilesRelativeBelow(baseNative, to.substr(base.size()), rel) != 0)
        return false;
    FileHandle folder = FilesOpenBase(baseNative);
    targetNative = baseNative + rel;
    if (!folder) return false;
    // Only a file this run made is written again; anything else in its place refuses the open and stays as
    // it is. Noted once it is open and before its first byte: a refused open is no file of the installation.
    target = FilesBaseOpenWrite(folder, rel, 0600, ManifestListsFile(targetNative), &source);
    return target && ManifestNoteFile(targetNative);
}

bool OpenPair(SetupController& s, int i)
{
    return OpenFilePair(s, s.copyList[i], DestinationOf(s, i), s.copySource, s.copyTarget, g_sourceNative,
                        g_targetNative, &g_sourceSize, &g_sourceStamp);
}

// Moves `count` bytes at the position from the source to the destination.
bool Transfer(SetupController& s, uint64_t position, size_t count)
{
    if (count == 0) return true;
    std::vector<uint8_t> buffer;
    try {
        buffer.assign(count, 0);
    } catch (...) {
        return false;
    }
    return FilesReadChunk(s.copySource, position, buffer.data(), count, g_sourceNative) == 0 &&
           FilesWriteChunk(s.copyTarget, position, buffer.data(), count, g_targetNative) == 0;
}

// The end of a file: times and permission bits to the destination, both closed, the next entry.
bool FinishFile(SetupController& s)
{
    bool ok = FilesApplyStamp(s.copyTarget, g_sourceStamp) == 0;
    ClosePair(s);
    s.chunksDone = 0;
    s.currentFile++;
    return ok;
}

void UpdateProgress(SetupController& s, bool finished, uint64_t bytes)
{
    if (finished) {
        s.filePercent = 100;
        s.kbDone += uint32_t(bytes / 1000);
    } else {
        uint64_t kb = g_sourceSize / 1000;
        uint64_t percent = kb ? (uint64_t(s.chunksDone) * COPY_CHUNK / 10) / kb : 100;
        s.filePercent = uint32_t(percent > 100 ? 100 : percent);
        s.kbDone += 1048;
    }
    uint64_t percent = s.totalKb ? uint64_t(s.kbDone) * 100 / s.totalKb : 100;
    s.percentDone = uint32_t(percent > 100 ? 100 : percent);
    if (s.kbDone > s.totalKb) s.kbDone = s.totalKb;
    if (s.mode < MODE_RUN_FINISHED) {
        DrawProgressPanel(s);
        DrawPane(s);
    }
}

int Fail(SetupController& s)
{
    ClosePair(s);
    return 0;
}

}  // namespace

std::string DestinationBase(const SetupController& s)
{
    std::string base = s.installPath;
    if (GetOptionValue(s, OPTION_PATH) || GetOptionValue(s, OPTION_PATHSILENT)) base += s.addPath;
    if (!base.empty() && !EndsWithChar(base.c_str(), '\\')) base += '\\';
    return base;
}

std::string DestinationOf(SetupController& s, int i)
{
    std::string dest = DestinationBase(s);
    InstallBlock* block = RunInstallBlock(s);
    for (int c = 0; block && c < MAX_COMPONENTS; c++) {
        const Component& component = block->components[c];
        if (component.id != s.copyListIds[i]) continue;
        if (component.subfolder[0]) dest += std::string(component.subfolder) + "\\";
        break;
    }
    return dest + FileNameOf(s.copyList[i]);
}

int CreateInstallDirectories(SetupController& s)
{
    const std::string base = DestinationBase(s);
    InstallBlock* block = RunInstallBlock(s);
    if (!IsValidAbsolutePath(base.c_str()) || !CreateDirectoryTree(base.c_str())) return 0;
    for (int c = 0; block && c < MAX_COMPONENTS; c++) {
        const Component& component = block->components[c];
        if (!component.selected || component.id < 0) continue;
        std::string folder = base + (component.subfolder[0] ? std::string(component.subfolder) + "\\" : "");
        if (!CreateDirectoryTree(folder.c_str())) return 0;
    }
    return 1;
}

int CopyFileIntoBase(SetupController& s, const std::string& from, const std::string& to)
{
    FileHandle source, target;
    std::string sourceNative, targetNative;
    uint64_t size = 0;
    FileStamp stamp;
    if (!OpenFilePair(s, from, to, source, target, sourceNative, targetNative, &size, &stamp)) return 0;
    std::vector<uint8_t> buffer(size < COPY_CHUNK ? size_t(size) : COPY_CHUNK);
    for (uint64_t done = 0; done < size;) {
        size_t count = size_t(size - done < COPY_CHUNK ? size - done : COPY_CHUNK);
        if (FilesReadChunk(source, done, buffer.data(), count, sourceNative) != 0 ||
            FilesWriteChunk(target, done, buffer.data(), count, targetNative) != 0)
            return 0;
        done += count;
    }
    return FilesApplyStamp(target, stamp) == 0 ? 1 : 0;
}

int CopyNextFileChunk(SetupController& s)
{
    if (s.lastFile < 0 || s.installPath[0] == '\0') return 0;
    if (s.filePercent == 100) s.filePercent = 0;
    if (s.currentFile > s.lastFile) {
        s.mode = MODE_RUN_FINISHED;
        UpdateProgress(s, true, 0);
        return 1;
    }
    if (s.mode == MODE_COPY_NEXT || s.mode == MODE_COPY_DISC2 || s.mode == MODE_COPY_DISC3) {
        if (!OpenPair(s, s.currentFile)) return Fail(s);
        if (g_sourceSize <= COPY_CHUNK) {
            if (!Transfer(s, 0, size_t(g_sourceSize)) || !FinishFile(s)) return Fail(s);
            UpdateProgress(s, true, g_sourceSize);
            return 1;
        }
        if (!Transfer(s, 0, COPY_CHUNK)) return Fail(s);
        s.mode = MODE_COPY_CHUNKS;
        s.chunksDone = 1;
        UpdateProgress(s, false, COPY_CHUNK);
        return 1;
    }
    if (s.mode != MODE_COPY_CHUNKS || !s.copySource || !s.copyTarget) return Fail(s);
    const uint64_t position = uint64_t(s.chunksDone) * COPY_CHUNK;
    const uint64_t remaining = g_sourceSize > position ? g_sourceSize - position : 0;
    const size_t count = size_t(remaining < COPY_CHUNK ? remaining : COPY_CHUNK);
    if (!Transfer(s, position, count)) return Fail(s);
    if (remaining > COPY_CHUNK) {
        s.chunksDone++;
        UpdateProgress(s, false, count);
        return 1;
    }
    if (!FinishFile(s)) return Fail(s);
    s.mode = MODE_COPY_NEXT;
    UpdateProgress(s, true, count);
    return 1;
}

int DeleteNextFile(SetupController& s)
{
    if (s.installPath[0] == '\0') return 0;
    if (s.filePercent == 100) s.filePercent = 0;
    // A list the manifest left empty ends the run as done: the removal that follows still takes the
    // installation's shortcuts, folders and record.
    if (s.currentFile > s.lastFile) s.mode = MODE_RUN_FINISHED;
    if (s.mode == MODE_COPY_NEXT) {
        ManifestDeleteFile(FilesResolvePath(s.copyList[s.currentFile]));  // a failed deletion is passed over
        s.currentFile++;
    }
    s.percentDone = s.mode == MODE_RUN_FINISHED ? 100 : uint32_t(int64_t(s.currentFile) * 100 / (s.lastFile + 1));
    if (s.mode < MODE_RUN_FINISHED) {
        DrawProgressPanel(s);
        DrawPane(s);
    }
    return 1;
}

void RollBackCopiedFiles(SetupController& s)
{
    ClosePair(s);
    for (int i = s.lastFile < MAX_COPY_FILES ? s.lastFile : MAX_COPY_FILES - 1; i >= 0; i--)
        ManifestDeleteFile(FilesResolvePath(DestinationOf(s, i)));
    InstallBlock* block = RunInstallBlock(s);
    const std::string base = DestinationBase(s);
    for (int c = MAX_COMPONENTS - 1; block && c >= 0; c--) {
        const Component& component = block->components[c];
        if (!component.selected) continue;
        std::string folder = base + (component.subfolder[0] ? std::string(component.subfolder) + "\\" : "");
        RemoveDirectoryTree(folder.c_str());
    }
}
