// The sound thread: its passes with their sleeps, its wait while there is nothing to do, the focus pause
// of the whole tree, the ring's drain, the error message and the final unload.
#include "sound/sound_thread.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/sync.h"
#include "script/focus_pause.h"
#include "sound/sound_control.h"
#include "sound/sound_stream.h"

namespace {

constexpr int32_t ROOT_VOLUME = 2;
constexpr uint32_t PASS_MS = 20;       // between two passes while the ring is empty
constexpr uint32_t BUSY_PASS_MS = 3;   // while it holds requests

// The wait of a thread with nothing to do: set by a post, the quit request's wakes and a change of the
// focus inputs.
AutoResetEvent g_soundWake;
std::atomic<uint8_t> g_soundIdle{0};       // the thread waits on g_soundWake; written inside g_engineLock
std::atomic<uint8_t> g_soundIdleFocus{0};  // FocusInputs() when that wait began

ObjectNode* FirstSoundNode()
{
    ObjectNode* root = g_treeRoots[TREE_SOUNDS];
    return root ? root->firstChild : nullptr;
}

bool MainWindowActive()
{
    WindowRecord* main = g_windowRecords[0];
    return main && main->active;
}

// The whole tree pauses while the scripts are paused by focus, or while the window is inactive and the
// game does not run in the background.
int UpdateFocusPause()
{
    bool pausedByFocus = g_pausedByFocus == 1;
    bool runWhileInactive = g_runWhileInactive == 1;
    bool toPause = pausedByFocus || (!runWhileInactive && !MainWindowActive());
    if (toPause) {
        if (g_soundFocusPaused && !(pausedByFocus && !runWhileInactive)) return 0;
        g_soundFocusPaused = 1;
        return SetSoundTreePaused(FirstSoundNode(), 1);
    }
    if (!g_soundFocusPaused) return 0;
    g_soundFocusPaused = 0;
    return SetSoundTreePaused(FirstSoundNode(), 0);
}

bool RingHoldsRequests()
{
    std::lock_guard<std::mutex> lock(g_engineLock);
    return g_soundQueueRead != g_soundQueueWrite;
}

// What UpdateFocusPause decides on, as bits.
uint8_t FocusInputs()
{
    return uint8_t((g_pausedByFocus == 1 ? 1 : 0) | (g_runWhileInactive == 1 ? 2 : 0) | (MainWindowActive() ? 4 : 0));
}

bool AnyChannelLoaded(ObjectNode* first)
{
    for (ObjectNode* node = first; node; node = node->nextSibling) {
        const SoundChannel* ch = static_cast<const SoundChannel*>(node->payload);
        if (ch && ch->state != SOUND_UNLOADED) return true;
        if (node->isFolder && AnyChannelLoaded(node->firstChild)) return true;
    }
    return false;
}

// Inside g_engineLock: a pass would change nothing. The ring is empty and no channel is loaded, so there
// is nothing to fade, track or refill, and the focus pause acts on playing channels only: the flag it
// sets is worked out afresh at the start of the next pass, before any request.
bool NothingToDoLocked()
{
    return g_soundQueueRead == g_soundQueueWrite && !g_quitRequested && !AnyChannelLoaded(FirstSoundNode());
}

// When a pass would change nothing, waits without a limit until a request is posted, the quit request
// is set or the focus inputs change, then sleeps to where the passes' 20-ms steps from `from` (the end of
// the last pass) come next, so the first pass with work comes when it would have come. False at once
// when there is work.
bool WaitWhileNothingToDo(uint32_t from)
{
    {
        std::lock_guard<std::mutex> lock(g_engineLock);
        if (!NothingToDoLocked()) return false;
        g_soundIdleFocus = FocusInputs();
        g_soundIdle = 1;
    }
    for (;;) {
        EventWait(g_soundWake);
        std::lock_guard<std::mutex> lock(g_engineLock);
        if (!NothingToDoLocked() || FocusInputs() != g_soundIdleFocus) {
            g_soundIdle = 0;
            break;
        }
    }
    const uint32_t now = ClockNowMs(), passed = now - from;
    const uint32_t steps = passed == 0 ? 1 : (passed + PASS_MS - 1) / PASS_MS;
    ClockSleep(from + steps * PASS_MS - now);
    return true;
}

}  // namespace

void StartRootSilentClip(ObjectNode* node)
{
    PostSoundCommand(node, SOUND_CMD_SET_VOLUME, ROOT_VOLUME, nullptr);
    PostSoundCommand(node, SOUND_CMD_LOAD, 0, " ");
    PostSoundCommand(node, SOUND_CMD_PLAY, 0, nullptr);
}

int DrainSoundQueue()
{
    while (g_soundQueueRead != g_soundQueueWrite) {
        int32_t slot = g_soundQueueRead;
        uint8_t kind = g_soundQueue.kind[slot];
        if (g_soundQueue.node[slot] && kind > 0 && kind < SOUND_CMD_COUNT && g_soundCommandHandlers[kind]) {
            int result = g_soundCommandHandlers[kind](slot);
            if (result <= 0) return result;
        }
        g_soundQueue.done[slot] = 1;
        g_soundQueueRead = (slot + 1) % SOUND_QUEUE_SIZE;
    }
    return 0;
}

int RunSoundPass()
{
    std::lock_guard<std::mutex> lock(g_engineLock);
    ObjectNode* first = FirstSoundNode();
    int result = UpdateFocusPause();
    if (result >= 0) result = DrainSoundQueue();
    if (result >= 0) result = UpdateSoundFades(first);
    if (result >= 0) result = UpdateSoundPositions(first);
    if (result >= 0) result = RefillSoundBuffers(first);
    if (result < 0) return result;
    return g_quitRequested ? 1 : 0;
}

int RunSoundLoop()
{
    for (;;) {
        if (!WaitWhileNothingToDo(ClockNowMs())) ClockSleep(RingHoldsRequests() ? BUSY_PASS_MS : PASS_MS);
        int result = RunSoundPass();
        if (result != 0) return result < 0 ? result : 0;
    }
}

void WakeSoundThread() { EventSet(g_soundWake); }

void WakeSoundThreadLocked()
{
    if (g_soundIdle) EventSet(g_soundWake);
}

void WakeIdleSoundThreadOnChange()
{
    if (g_soundIdle && (g_quitRequested || FocusInputs() != g_soundIdleFocus)) EventSet(g_soundWake);
}

bool SoundThreadWaitsIdle() { return g_soundIdle == 1; }

void ShowSoundError(int error)
{
    char text[1024];
    if (error == -1045) {
        std::snprintf(text, sizeof text, "%s", "複数曲連結OGGには対応していません。");
    } else {
        std::snprintf(text, sizeof text,
                      "エラー番号：%d\n\nサウンド関係で内部エラーが発生しました。処理を停止します。\n\n"
                      "このエラーが発生した場合、宜しければエラー番号と一緒に\n"
                      "システム制作者までご報告いただけますと非常に助かります。",
                      -error);
    }
    WriteMessageLine(text);
    DialogMessageBox("DEBUG Message", text, DIALOG_OK, DIALOG_ICON_NONE);
    g_runFailed = 1;
    g_quitRequested = 1;
}

void UnloadSoundTree(ObjectNode* first)
{
    for (ObjectNode* node = first; node; node = node->nextSibling) {
        if (SoundChannel* ch = static_cast<SoundChannel*>(node->payload)) UnloadSoundChannel(ch);
        if (node->isFolder) UnloadSoundTree(node->firstChild);
    }
}

void ReleaseAllSoundChannels()
{
    ClockSleep(PASS_MS);
    std::lock_guard<std::mutex> lock(g_engineLock);
    UnloadSoundTree(FirstSoundNode());
}

void SoundThreadMain(void*)
{
    {
        std::lock_guard<std::mutex> lock(g_engineLock);
        g_soundThreadState = 0;
    }
    RegisterSoundCommands();
    int result = RunSoundLoop();
    if (result < 0) ShowSoundError(result);
    ReleaseAllSoundChannels();
    std::lock_guard<std::mutex> lock(g_engineLock);
    g_soundThreadState = 1;
}
