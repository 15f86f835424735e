// The data block that a packing step may append to the executable: its offset B is a word stored in the
// program ("OV_RES" 201), the block at B holds the magic "OVER", the offset of the appended packs, and the
// size of a screen-saver picture that follows the block's 16-byte head.
//
// Every number read from the file is checked against the file: a head that does not lie whole inside it is
// no block, and a picture that does not lie whole inside it is not read (the build still counts as a
// screen-saver build, since the size says so).
#include <cstdint>
#include <cstring>

#include "core/errors.h"
#include "core/reader.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "platform/files.h"

uint32_t g_exeFileSize = 0;
uint8_t g_screenSaverMode = 0;

namespace {

constexpr uint32_t BLOCK_HEAD_BYTES = 16;

struct BlockHead {
    uint32_t packOffset = 0;
    uint32_t pictureSize = 0;
};

uint64_t FileSizeOf(const FileHandle& f)
{
    int64_t size = FilesSize(f);
    return size < 0 ? 0 : uint64_t(size);
}

bool ReadAt(FileHandle& f, uint64_t offset, void* out, size_t size)
{
    return FilesSeek(f, offset) == 0 && FilesReadExact(f, out, size) == 0;
}

// The head of the block at B: true when B > 0, the head lies inside the file and starts with "OVER".
bool ReadBlockHead(FileHandle& f, uint32_t b, uint64_t fileSize, BlockHead* head)
{
    uint8_t bytes[BLOCK_HEAD_BYTES];
    if (b == 0 || uint64_t(b) + BLOCK_HEAD_BYTES > fileSize || !ReadAt(f, b, bytes, sizeof bytes)) return false;
    if (std::memcmp(bytes, "OVER", 4) != 0) return false;
    PeekU32(bytes, sizeof bytes, 4, &head->packOffset);
    PeekU32(bytes, sizeof bytes, 8, &head->pictureSize);
    return true;
}

}  // namespace

// The resource word. The packing step finds the tag in the executable file and writes B into the word
// after it; the volatile read makes the program see the patched value and never a constant folded in.
volatile ExeResourceWord g_exeResourceWord = {{'@', 'O', 'V', '_', 'R', 'E', 'S', '#', '2', '0', '1', '#', 'B', '@', '@', '@'},
                                              APPENDED_BLOCK_NONE};

uint32_t ReadAppendedBlockOffset() { return g_exeResourceWord.value; }

uint32_t ProbeAppendedBlock()
{
    FileHandle f = FilesOpenReadNative(g_exeNativePath);
    if (!f) return 0;
    uint64_t size = FileSizeOf(f);
    BlockHead head;
    if (ReadBlockHead(f, g_exeDataBase, size, &head)) {
        g_exeDataOffset = head.packOffset;
        if (head.pictureSize != 0) g_screenSaverMode = 1;
    }
    return size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
}

int HasAppendedBlock()
{
    FileHandle f = FilesOpenReadNative(g_exeNativePath);
    if (!f) return 0;
    BlockHead head;
    return ReadBlockHead(f, g_exeDataBase, FileSizeOf(f), &head) ? 1 : 0;
}

std::vector<uint8_t> ReadEmbeddedBitmap(uint32_t* size)
{
    *size = 0;
    std::vector<uint8_t> picture;
    FileHandle f = FilesOpenReadNative(g_exeNativePath);
    if (!f) return picture;
    BlockHead head;
    uint64_t fileSize = FileSizeOf(f);
    if (ReadBlockHead(f, g_exeDataBase, fileSize, &head) && head.pictureSize != 0 &&
        uint64_t(g_exeDataBase) + BLOCK_HEAD_BYTES + head.pictureSize <= fileSize) {
        picture.resize(head.pictureSize);
        if (ReadAt(f, uint64_t(g_exeDataBase) + BLOCK_HEAD_BYTES, picture.data(), picture.size()))
            *size = head.pictureSize;
        else
            picture.clear();
    }
    return picture;
}

void ApplyAppendedBlock()
{
    uint32_t b = ReadAppendedBlockOffset();
    g_exeDataBase = b;
    g_exeFileSize = ProbeAppendedBlock();
    if (b == 0) ShowMessageBoxF(nullptr, "FS");
    // A released game keeps the executable's own size in the word: then nothing is appended.
    if (b != APPENDED_BLOCK_NONE && b > 0 && g_exeFileSize > 0 && g_exeFileSize != b && HasAppendedBlock() == 1) {
        g_releaseDataMode = 1;
        g_packsInExecutable = 1;
    }
}
