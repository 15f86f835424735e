// Named shared memory: the run's names, a block made exclusively with mode 0600 and zeroed, a stale block
// of the same name replaced, names gone on release, and a size /dev/shm cannot back refused without SIGBUS.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/shared_memory.h"

namespace {

// On Linux shared memory names appear as files under /dev/shm. The name brings its own leading
// slash, so it is appended as it is.
bool NameExists(const std::string& name)
{
    struct stat st;
    return stat(("/dev/shm" + name).c_str(), &st) == 0;
}

TEST(SharedMemoryTest, RunNamesCarryUserAndProcess)
{
    // User 1000 and process 4242 would give "/Block.1000.4242", so two processes running at once
    // do not share a name.
    EXPECT_EQ(SharedMemoryRunName("Block"),
              "/Block." + std::to_string(unsigned(getuid())) + "." + std::to_string(long(getpid())));
}

TEST(SharedMemoryTest, BlockIsPrivateZeroedAndSharedWithItsName)
{
    const std::string name = SharedMemoryRunName("OrvaneTestBlock");
    SharedMemoryBlock block;
    ASSERT_EQ(SharedMemoryCreate(name, 512, &block), 0);
    EXPECT_EQ(block.size, 512u);
    struct stat st;
    ASSERT_EQ(stat(("/dev/shm" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 512);
    for (size_t i = 0; i < block.size; i++) ASSERT_EQ(block.data[i], 0) << i;

    // Another mapping of the name sees the words, little-endian, both ways.
    int fd = shm_open(name.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    auto* other = static_cast<uint8_t*>(mmap(nullptr, 512, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    ASSERT_NE(other, MAP_FAILED);
    // Little-endian order puts the low byte 04 at offset 4 and the high byte 01 at offset 7.
    SharedMemoryStoreRelease32(block, 4, 0x01020304);
    EXPECT_EQ(other[4], 0x04);
    EXPECT_EQ(other[7], 0x01);
    other[0] = 1;
    EXPECT_EQ(SharedMemoryLoadAcquire32(block, 0), 1u);
    // A word at 510 would need bytes up to 513, past the block's 512.
    EXPECT_EQ(SharedMemoryLoadAcquire32(block, 510), 0u) << "a word past the end reads 0";
    munmap(other, 512);

    // Unlinking removes the name alone; the memory stays mapped until the release, which also
    // clears the data pointer. A second release then finds nothing to do.
    SharedMemoryUnlink(&block);
    EXPECT_FALSE(NameExists(name));
    EXPECT_EQ(SharedMemoryLoadAcquire32(block, 4), 0x01020304u) << "the mapping outlives the name";
    SharedMemoryRelease(&block);
    EXPECT_EQ(block.data, nullptr);
    SharedMemoryRelease(&block);
}

TEST(SharedMemoryTest, StaleBlockOfTheSameNameIsReplaced)
{
    const std::string name = SharedMemoryRunName("OrvaneTestStale");
    // The stale block differs from the new one in mode, size and content, so each check below can
    // tell them apart.
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 64), 0);
    ASSERT_EQ(write(fd, "stale", 5), 5);
    close(fd);
    SharedMemoryBlock block;
    ASSERT_EQ(SharedMemoryCreate(name, 4096, &block), 0);
    EXPECT_EQ(block.data[0], 0) << "a new block, not the stale one";
    struct stat st;
    ASSERT_EQ(stat(("/dev/shm" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 4096);
    SharedMemoryRelease(&block);
    EXPECT_FALSE(NameExists(name));
}

TEST(SharedMemoryTest, SizeBeyondTheMemoryIsRefusedWithoutSigbus)
{
    const std::string name = SharedMemoryRunName("OrvaneTestHuge");
    SharedMemoryBlock block;
    // This asks for 1 TiB. Setting a file's size need not reserve memory, and a first touch
    // without backing raises SIGBUS, so the refusal must come at creation and leave no name
    // behind.
    EXPECT_EQ(SharedMemoryCreate(name, size_t(1) << 40, &block), -1);
    EXPECT_EQ(block.data, nullptr);
    EXPECT_FALSE(NameExists(name));
    EXPECT_EQ(SharedMemoryCreate(name, 0, &block), -1);
}

// A nonzero answer from the hook makes the creation fail.
int RefuseAll(const std::string&, size_t) { return 1; }

TEST(SharedMemoryTest, FailureHookRefusesCreation)
{
    const std::string name = SharedMemoryRunName("OrvaneTestHook");
    SharedMemorySetFailureHook(RefuseAll);
    SharedMemoryBlock block;
    EXPECT_EQ(SharedMemoryCreate(name, 512, &block), -1);
    EXPECT_FALSE(NameExists(name));
    // The hook outlives the test unless it is cleared. Creating the same name afterwards also
    // shows that the refusal left nothing in the way.
    SharedMemorySetFailureHook(nullptr);
    EXPECT_EQ(SharedMemoryCreate(name, 512, &block), 0);
    SharedMemoryRelease(&block);
}

}  // namespace
