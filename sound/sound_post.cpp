// Posting requests into the sound ring and waiting for the sound thread to carry them out. Only the
// frame thread (and start-up) posts; the sound thread advances the read index.
#include <cstring>
#include <mutex>
#include <new>

#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "platform/clock.h"
#include "sound/sound_channel.h"
#include "sound/sound_thread.h"

// Hands requests from the posting thread to the sound thread. A post fills a slot's parallel
// arrays under g_engineLock, clears its done flag, moves the write index on and wakes an idle
// sound thread. The returned slot number is what WaitSoundCommand polls, and every wait here,
// including the one for space in a full ring, runs through WaitSoundCondition.
SoundQueue g_soundQueue;
int32_t g_soundQueueRead = 0;
int32_t g_soundQueueWrite = 0;
SoundWaitHook g_soundWaitHook = nullptr;

namespace {

constexpr int32_t ERROR_SOUND_QUEUE_FULL = 110200;
std::unique_ptr<char[]> g_soundQueueTextStore;

// One slot stays unused, since equal indexes mean an empty ring: with read 0 and write 1023, (1023
// + 1) % 1024 is 0, so 1023 requests fill it.
bool RingFullLocked() { return (g_soundQueueWrite + 1) % SOUND_QUEUE_SIZE == g_soundQueueRead; }

bool RingHasSpace(const void*)
{
    std::lock_guard<std::mutex> lock(g_engineLock);
    return !RingFullLocked();
}

bool SlotDone(const void* slot) { return g_soundQueue.done[*static_cast<const int32_t*>(slot)] == 1; }

bool ChannelUnloaded(const void* node)
{
    std::lock_guard<std::mutex> lock(g_engineLock);
    const SoundChannel* ch = static_cast<const SoundChannel*>(static_cast<const ObjectNode*>(node)->payload);
    return !ch || ch->state == SOUND_UNLOADED;
}

}  // namespace

int AllocCommandQueueTexts()
{
    if (g_soundQueueTextStore) return 0;
    g_soundQueueTextStore.reset(new (std::nothrow) char[size_t(SOUND_QUEUE_SIZE) * SOUND_QUEUE_TEXT_BYTES]());
    if (!g_soundQueueTextStore) return -1;
    for (int i = 0; i < SOUND_QUEUE_SIZE; i++) g_soundQueue.text[i] = g_soundQueueTextStore.get() + i * SOUND_QUEUE_TEXT_BYTES;
    return 0;
}

int32_t PostSoundCommandHeld(std::unique_lock<std::mutex>& lock, ObjectNode* node, uint8_t kind, int32_t param,
                             const char* text, uint8_t variant)
{
    if (RingFullLocked()) {
        // The sound thread drains the ring inside g_engineLock, so waiting with the lock held
        // would never free a slot.
        lock.unlock();
        ReportError(ERROR_SOUND_QUEUE_FULL, 0);
        int space = WaitSoundCondition(RingHasSpace, nullptr);
        // Retaken before the result is tested, so the caller holds the lock on the failure return
        // too.
        lock.lock();
        if (!space) return -1;
    }
    if (text && AllocCommandQueueTexts() != 0) return -1;
    int32_t slot = g_soundQueueWrite;
    g_soundQueue.node[slot] = node;
    g_soundQueue.kind[slot] = kind;
    g_soundQueue.variant[slot] = variant;
    g_soundQueue.param[slot] = param;
    if (text) {
        std::strncpy(g_soundQueue.text[slot], text, SOUND_QUEUE_TEXT_BYTES - 1);
        g_soundQueue.text[slot][SOUND_QUEUE_TEXT_BYTES - 1] = '\0';
    }
    // A reused slot still holds 1 from its last request; left so, a wait on the new one would end
    // at once.
    g_soundQueue.done[slot] = 0;
    g_soundQueueWrite = (slot + 1) % SOUND_QUEUE_SIZE;
    WakeSoundThreadLocked();
    return slot;
}

int32_t PostSoundCommand(ObjectNode* node, uint8_t kind, int32_t param, const char* text, uint8_t variant)
{
    std::unique_lock<std::mutex> lock(g_engineLock);
    return PostSoundCommandHeld(lock, node, kind, param, text, variant);
}

int WaitSoundCondition(bool (*condition)(const void* arg), const void* arg)
{
    for (;;) {
        // Tested before the quit request, so a condition already met gives 1 even during shutdown.
        if (condition(arg)) return 1;
        if (g_quitRequested) return 0;
        if (g_soundWaitHook) {
            g_soundWaitHook();
            continue;
        }
        if (g_soundThreadState != 0) return 0;
        ClockSleep(1);
    }
}

int WaitSoundCommand(int32_t slot)
{
    // A dropped post's -1 ends here as given up.
    if (slot < 0 || slot >= SOUND_QUEUE_SIZE) return 0;
    return WaitSoundCondition(SlotDone, &slot);
}

int WaitSoundUnloaded(ObjectNode* node) { return WaitSoundCondition(ChannelUnloaded, node); }
