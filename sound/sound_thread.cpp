// The sound thread: its passes with their sleeps, the focus pause of the whole tree, the ring's drain,
// the error message and the final unload.
#include "sound/sound_thread.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "script/focus_pause.h"
#include "sound/sound_control.h"
#include "sound/sound_stream.h"

namespace {

constexpr int32_t ROOT_VOLUME = 2;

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
        ClockSleep(RingHoldsRequests() ? 3 : 20);
        int result = RunSoundPass();
        if (result != 0) return result < 0 ? result : 0;
    }
}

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
    DialogMessageBox("DEBUG Message", text, DIALOG_OK, DIALOG_ICON_NONE);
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
    ClockSleep(20);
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
