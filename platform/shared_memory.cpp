/*
 * SharedMemoryCreate records the descriptor, the name and the mapping in the block as it obtains
 * them, so SharedMemoryRelease can undo a half-built block by looking at which fields are set.
 * SharedMemoryUnlink may come earlier by itself, but no process can open the block by name after
 * that. The two word functions order the data around them: what one process wrote before a release
 * store is visible to another once its acquire load sees that value.
 */
#include "shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>

namespace {

std::atomic<SharedMemoryFailureHook> g_sharedMemoryFailureHook{nullptr};

// The blocks' words are little-endian whatever the machine.
uint32_t LittleEndian(uint32_t value)
{
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(value);
    return value;
}

int OpenExclusive(const std::string& name)
{
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
    // Only a run of this user with this process id makes this name: it was killed before it removed it.
    shm_unlink(name.c_str());
    // Still exclusive: if another process takes the name between the removal and this call, the
    // call fails rather than sharing that block.
    return shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

}  // namespace

std::string SharedMemoryRunName(const char* base)
{
    return "/" + std::string(base) + "." + std::to_string(unsigned(getuid())) + "." + std::to_string(long(getpid()));
}

int SharedMemoryCreate(const std::string& name, size_t size, SharedMemoryBlock* out)
{
    *out = SharedMemoryBlock{};
    // Loaded once, so that the null test and the call use the same hook even if another thread
    // changes it between them.
    SharedMemoryFailureHook hook = g_sharedMemoryFailureHook.load();
    if (hook && hook(name, size) != 0) return -1;
    // mmap refuses a length of 0, and a size beyond the range of off_t would turn negative in the
    // calls below.
    if (size == 0 || off_t(size) < 0) return -1;
    int fd = OpenExclusive(name);
    if (fd < 0) return -1;
    out->descriptor = fd;
    out->name = name;
    // The file's pages are zero when they are first backed; posix_fallocate backs them all now.
    if (fchmod(fd, 0600) != 0 || posix_fallocate(fd, 0, off_t(size)) != 0) {
        // The data pointer is still null here, so this closes the descriptor and removes the name
        // without unmapping.
        SharedMemoryRelease(out);
        return -1;
    }
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        SharedMemoryRelease(out);
        return -1;
    }
    out->data = static_cast<uint8_t*>(map);
    out->size = size;
    std::memset(out->data, 0, size);
    return 0;
}

void SharedMemoryUnlink(SharedMemoryBlock* block)
{
    if (block->name.empty()) return;
    shm_unlink(block->name.c_str());
    block->name.clear();
}

void SharedMemoryRelease(SharedMemoryBlock* block)
{
    // Each field returns to its empty value once used, which is what makes a second call do
    // nothing.
    if (block->data) munmap(block->data, block->size);
    block->data = nullptr;
    block->size = 0;
    if (block->descriptor >= 0) close(block->descriptor);
    block->descriptor = -1;
    SharedMemoryUnlink(block);
}

uint32_t SharedMemoryLoadAcquire32(const SharedMemoryBlock& block, size_t offset)
{
    // In a block of 16 bytes offset 12 is the last one accepted, as 12 + 4 does not exceed 16. The
    // 0 for a refused offset looks the same as a stored 0.
    if (!block.data || offset % 4 != 0 || offset + 4 > block.size) return 0;
    std::atomic_ref<uint32_t> word(*reinterpret_cast<uint32_t*>(block.data + offset));
    return LittleEndian(word.load(std::memory_order_acquire));
}

void SharedMemoryStoreRelease32(SharedMemoryBlock& block, size_t offset, uint32_t value)
{
    if (!block.data || offset % 4 != 0 || offset + 4 > block.size) return;
    std::atomic_ref<uint32_t> word(*reinterpret_cast<uint32_t*>(block.data + offset));
    word.store(LittleEndian(value), std::memory_order_release);
}

void SharedMemorySetFailureHook(SharedMemoryFailureHook hook) { g_sharedMemoryFailureHook = hook; }
