// Named shared memory between this process and a program it starts. Names are machine-wide on Linux, so
// a block's system name carries the user and the process: "/<base>.<uid>.<pid>". A block is made
// exclusively with mode 0600, backed whole before it is mapped (a full /dev/shm answers ENOSPC instead of
// ending the process with SIGBUS at the first touch), zeroed, and shared for reading and writing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct SharedMemoryBlock {
    uint8_t* data = nullptr;
    size_t size = 0;
    int descriptor = -1;
    std::string name;   // the system name; empty once it has been removed
};

// The system name of a block of this run: "/" + base + "." + uid + "." + pid.
std::string SharedMemoryRunName(const char* base);
// Makes the block of that system name and size. A block of the same name left behind (a killed run of
// this user with the same process id) is removed and the creation tried once more; any other clash
// fails. 0, or -1 with nothing left behind.
int SharedMemoryCreate(const std::string& name, size_t size, SharedMemoryBlock* out);
// Removes the block's name; the mapping stays usable. Idempotent.
void SharedMemoryUnlink(SharedMemoryBlock* block);
// Unmaps, closes and removes the name. Idempotent.
void SharedMemoryRelease(SharedMemoryBlock* block);

// 32-bit words another process writes or reads: a load with acquire order and a store with release
// order, at a 4-aligned offset inside the block.
uint32_t SharedMemoryLoadAcquire32(const SharedMemoryBlock& block, size_t offset);
void SharedMemoryStoreRelease32(SharedMemoryBlock& block, size_t offset, uint32_t value);

// Test seam: while a hook is set, each creation asks it first; a nonzero answer makes it fail.
using SharedMemoryFailureHook = int (*)(const std::string& name, size_t size);
void SharedMemorySetFailureHook(SharedMemoryFailureHook hook);
