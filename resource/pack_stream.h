// The stream of every pack and loose-file read. With packs appended to the executable every pack is the
// executable itself and every position is relative to the pack base behind its data block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"

struct PackStream {
    FileHandle file;
    uint8_t isOpen = 0;
    uint8_t inExecutable = 0;
    uint64_t base = 0;    // file offset of position 0
    uint64_t length = 0;  // bytes from the base to the end of the file
};

// The native path a registered pack path opens: relative to the native program folder in development
// runs, to the current folder in release runs.
std::string PackNativePath(const char* packPath);
// Opens a pack (the executable in executable mode) and rewinds it. 0, or -1 when it cannot be opened.
int OpenPackStream(PackStream* s, const char* packPath);
// Opens a loose file by its logical name; only regular files open. 0 or -1.
int OpenLooseStream(PackStream* s, const char* name);
void ClosePackStream(PackStream* s);
// Seeks to the base, or to a position relative to it. 0 or -1.
int RewindPackStream(PackStream* s);
int SeekPackStream(PackStream* s, uint64_t position);
// The position relative to the base.
uint64_t TellPackStream(PackStream* s);
// One byte, or -1 at the end or on an error.
int ReadFileByte(PackStream* s);
// One little-endian u32. 0 or -1.
int ReadPackU32(PackStream* s, uint32_t* out);
// Exactly `count` bytes. 0, or -1 on a short read.
int ReadPackBytes(PackStream* s, void* out, size_t count);
// The length of the whole file (loose files), or -1.
int64_t GetFileLength(PackStream* s);
