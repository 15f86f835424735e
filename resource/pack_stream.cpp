/*
 * Gives pack and loose-file reads one stream whose positions count from a base offset, so callers
 * use the same numbers for a file of its own and for data behind the executable's. Both open calls
 * pick a file and base and leave the rest to AttachStream, which measures the file and rewinds.
 * Seeking adds the base and telling takes it off again, while reads continue from the file's own
 * cursor. On a closed stream seeks, reads and the file length give -1.
 */
#include "resource/pack_stream.h"

#include <utility>

#include "common/le_load.h"
#include "core/startup.h"
#include "platform/files.h"

namespace {

// Takes the open file, sets the base and the length behind it and rewinds. Reads go straight to the file:
// whole entries are read with one call.
int AttachStream(PackStream* s, FileHandle file, uint64_t base, uint8_t inExecutable)
{
    *s = PackStream{};
    if (!file) return -1;
    int64_t size = FilesSize(file);
    // A file ending before the base is refused, or the unsigned length below would wrap: base 500
    // with size 400 fails, size 500 gives length 0.
    if (size < 0 || uint64_t(size) < base) return -1;
    s->file = std::move(file);
    s->isOpen = 1;
    s->inExecutable = inExecutable;
    s->base = base;
    s->length = uint64_t(size) - base;
    if (RewindPackStream(s) != 0) {
        ClosePackStream(s);
        return -1;
    }
    return 0;
}

}  // namespace

std::string PackNativePath(const char* packPath)
{
    if (!g_releaseDataMode && !g_baseFolderNative.empty()) return FilesResolvePathIn(g_baseFolderNative, packPath);
    return FilesResolvePath(packPath);
}

int OpenPackStream(PackStream* s, const char* packPath)
{
    if (g_packsInExecutable)
        return AttachStream(s, FilesOpenRegularNative(g_exeNativePath), uint64_t(g_exeDataBase) + g_exeDataOffset, 1);
    return AttachStream(s, FilesOpenRegularNative(PackNativePath(packPath)), 0, 0);
}

int OpenLooseStream(PackStream* s, const char* name)
{
    return AttachStream(s, FilesOpenRegularNative(FilesResolvePath(name)), 0, 0);
}

void ClosePackStream(PackStream* s) { *s = PackStream{}; }

int RewindPackStream(PackStream* s) { return SeekPackStream(s, 0); }

int SeekPackStream(PackStream* s, uint64_t position)
{
    uint64_t at = s->base + position;
    if (!s->isOpen || at > uint64_t(INT64_MAX)) return -1;
    return FilesSeek(s->file, at);
}

uint64_t TellPackStream(PackStream* s)
{
    // 0 also stands for a closed stream, a failed tell or a cursor before the base, so it does not
    // prove the stream is at its start.
    int64_t at = s->isOpen ? FilesTell(s->file) : -1;
    return at < 0 || uint64_t(at) < s->base ? 0 : uint64_t(at) - s->base;
}

int ReadFileByte(PackStream* s)
{
    if (!s->isOpen) return -1;
    return FilesReadByte(s->file);
}

int ReadPackU32(PackStream* s, uint32_t* out)
{
    uint8_t b[4];
    if (ReadPackBytes(s, b, 4) != 0) return -1;
    *out = LoadU32Le(b);
    return 0;
}

int ReadPackBytes(PackStream* s, void* out, size_t count)
{
    if (!s->isOpen) return -1;
    if (count == 0) return 0;
    return FilesReadExact(s->file, out, count);
}

int64_t GetFileLength(PackStream* s) { return s->isOpen ? FilesSize(s->file) : -1; }
