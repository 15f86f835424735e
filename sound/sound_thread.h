// The sound thread and its command ring. Script commands and start-up post requests into a ring of 1024
// entries; the sound thread carries them out in order every 3 to 20 ms inside g_engineLock, then runs
// the fades, the positions and the refills of the whole sound tree; with nothing to do it waits.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

struct ObjectNode;

constexpr int SOUND_QUEUE_SIZE = 1024;
constexpr int SOUND_QUEUE_TEXT_BYTES = 256;

enum SoundCommandKind : uint8_t {
    SOUND_CMD_LOAD = 1,
    SOUND_CMD_PLAY = 2,
    SOUND_CMD_PAUSE = 3,
    SOUND_CMD_FADE_OUT = 4,
    SOUND_CMD_SET_VOLUME = 5,
    SOUND_CMD_SET_FADE_TARGET = 6,
    SOUND_CMD_SET_LOOPS = 7,
    SOUND_CMD_SET_END = 8,
    SOUND_CMD_SET_START = 9,
    SOUND_CMD_SET_LOOP_START = 10,
    SOUND_CMD_SET_PAN = 11,
    SOUND_CMD_SET_FREQUENCY = 12,
    SOUND_CMD_EXISTS = 13,
    SOUND_CMD_STOP = 14,
    SOUND_CMD_COUNT = 15,
};

// How a request of a kind is carried out, where a kind has more than one way: SOUND_POST_ENABLE_CHANGE
// marks the SOUND_CMD_SET_VOLUME of an enable change (it applies the new flag with the channel's volume
// of that moment and leaves a running fade its course).
constexpr uint8_t SOUND_POST_PLAIN = 0;
constexpr uint8_t SOUND_POST_ENABLE_CHANGE = 1;

// The ring, as parallel arrays by slot. Everything but `done` is guarded by g_engineLock; `done` is
// polled by posters outside it.
struct SoundQueue {
    ObjectNode* node[SOUND_QUEUE_SIZE] = {};
    uint8_t kind[SOUND_QUEUE_SIZE] = {};
    uint8_t variant[SOUND_QUEUE_SIZE] = {};  // SOUND_POST_PLAIN or SOUND_POST_ENABLE_CHANGE
    char* text[SOUND_QUEUE_SIZE] = {};
    int32_t param[SOUND_QUEUE_SIZE] = {};
    std::atomic<int32_t> done[SOUND_QUEUE_SIZE] = {};
};
extern SoundQueue g_soundQueue;
extern int32_t g_soundQueueRead;   // advanced by the sound thread only
extern int32_t g_soundQueueWrite;  // advanced by posters only

// A handler gets the slot: negative fatal, 0 not finished (offered again next pass; the ring waits),
// positive finished.
using SoundCommandHandler = int (*)(int32_t slot);
extern SoundCommandHandler g_soundCommandHandlers[SOUND_CMD_COUNT];
void RegisterSoundCommands();

int SoundCmdLoad(int32_t slot);
int SoundCmdPlay(int32_t slot);
int SoundCmdPause(int32_t slot);
int SoundCmdFadeOut(int32_t slot);
int SoundCmdSetVolume(int32_t slot);
int SoundCmdSetFadeTarget(int32_t slot);
int SoundCmdSetLoops(int32_t slot);
int SoundCmdSetEnd(int32_t slot);
int SoundCmdSetStart(int32_t slot);
int SoundCmdSetLoopStart(int32_t slot);
int SoundCmdSetPan(int32_t slot);
int SoundCmdSetFrequency(int32_t slot);
int SoundCmdExists(int32_t slot);
int SoundCmdStop(int32_t slot);

// The 1024 text buffers of the ring. 0, or -1 without memory.
int AllocCommandQueueTexts();
// Posts one request; `lock` holds g_engineLock on entry and on return. The text (a file name) is copied,
// cut at 255 bytes as a guard (callers refuse longer names). When the ring already holds 1023 requests
// the lock is left, error 110200 (not fatal) is reported once, and the post waits for space like
// WaitSoundCondition, then retakes the lock and posts (only the frame thread posts, so the order
// holds). The slot, or -1 when that wait ended for the quit request or a stopped sound thread: the
// request is dropped, and the ring keeps every request it holds.
int32_t PostSoundCommandHeld(std::unique_lock<std::mutex>& lock, ObjectNode* node, uint8_t kind, int32_t param,
                             const char* text, uint8_t variant = SOUND_POST_PLAIN);
// The same in a span of g_engineLock of its own.
int32_t PostSoundCommand(ObjectNode* node, uint8_t kind, int32_t param, const char* text,
                         uint8_t variant = SOUND_POST_PLAIN);

// The pause between two polls of a wait: with no hook (the program) the wait also gives up when the
// sound thread is not running, and sleeps 1 ms (ClockSleep: on the main thread it serves the dialogs
// other threads asked for, such as the sound thread's error box). A hook stands in for both: tests
// without the sound thread run one pass of it there and move the virtual clock on.
using SoundWaitHook = void (*)();
extern SoundWaitHook g_soundWaitHook;
// Polls outside g_engineLock until `condition`(arg) holds (1), or until the quit request is set or the
// sound thread is not running (0). The condition takes the lock itself where it reads guarded state.
int WaitSoundCondition(bool (*condition)(const void* arg), const void* arg);
// Until the slot is done: 1, or 0 given up.
int WaitSoundCommand(int32_t slot);
// Until the node's channel is unloaded: 1, or 0 given up.
int WaitSoundUnloaded(ObjectNode* node);
// The three requests that start the node "ROOT" playing its silent clip.
void StartRootSilentClip(ObjectNode* node);

// 0 when the ring is empty, or the first negative handler result (its request stays in the ring).
int DrainSoundQueue();
// One pass inside g_engineLock: the focus pause, the ring, fades, positions and refills. A negative sound
// error, 1 when the quit request was set, else 0.
int RunSoundPass();
// Passes with their sleeps until the quit request (0) or a sound error (negative). While the ring is
// empty and no channel of the sound tree is loaded, the thread waits without a limit (a platform event
// wait) until one of the wakes below, then takes up its passes on the 20-ms steps it would have kept.
int RunSoundLoop();
// Ends that wait, from any thread; a wake while the thread is busy ends its next wait at once (the
// shutdown's wake after the quit request).
void WakeSoundThread();
// The poster's wake, inside g_engineLock: only when the thread waits.
void WakeSoundThreadLocked();
// Ends that wait when the quit request is set or the focus inputs of the tree's pause (the scripts'
// focus pause, running while inactive, the main window's activity) changed since it began. The main
// thread calls it in every pump, where those changes are made or seen.
void WakeIdleSoundThreadOnChange();
// The thread waits with nothing to do.
bool SoundThreadWaitsIdle();
void SoundThreadMain(void* unused);
// The sound thread's failure: its message box (shown by the main thread) and the quit request.
void ShowSoundError(int error);
// Unloads every channel of the sound tree inside g_engineLock.
void ReleaseAllSoundChannels();
void UnloadSoundTree(ObjectNode* first);
