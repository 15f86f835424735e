// The threads that start-up starts: the render workers, the sound thread and the optional engine thread,
// and the sound node "ROOT". A thread counts as running from the moment it is made: its state byte reads
// 0 before it is created, so that a shutdown that follows at once still waits for it. A thread that cannot
// be made is marked as never started again, or shutdown would wait for it for ever.
#include <mutex>

#include "core/config.h"
#include "shell/project_config.h"
#include "shell/frame.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "sound/sound_thread.h"
#include "graphics/render_worker.h"
#include "platform/events.h"
#include "sound/sound_channel.h"

ThreadHandle g_engineThread;
ThreadHandle g_soundThread;
std::atomic<int8_t> g_engineThreadState{-1};

namespace {

constexpr char ROOT_SOUND_NAME[] = "ROOT";
// The sort key that makes the channel play the built-in silent clip in an endless loop.
constexpr int64_t ROOT_SOUND_SORT_KEY = 999999999;
constexpr uint8_t SOUND_FORMAT_WAV = 2;

void SetThreadState(std::atomic<int8_t>& state, int8_t value)
{
    std::lock_guard<std::mutex> lock(g_engineLock);
    state = value;
}

// Each worker's start and acknowledge events begin unsignalled, its done event signalled.
void StartRenderWorkers()
{
    for (int i = 0; i < g_workerThreadCount && i < MAX_RENDER_WORKERS; i++) EventSet(g_workerDoneEvent[i]);
    for (int i = 0; i < g_workerThreadCount && i < MAX_RENDER_WORKERS; i++) {
        g_renderJobs[i].workerIndex = i;
        StartupStep("RenderWorkerThreadMain", ThreadStartTakingPart(g_workerThreads[i], RenderWorkerThreadMain, &g_renderJobs[i]));
    }
}

void StartSoundThread()
{
    SetThreadState(g_soundThreadState, 0);
    if (StartupStep("SoundThreadMain", ThreadStartTakingPart(g_soundThread, SoundThreadMain, nullptr)) != 0)
        SetThreadState(g_soundThreadState, -1);
}

// The sound node "ROOT" right under the sound tree's root, linked inside the lock because the sound thread
// already runs, playing the silent clip for the whole run.
int CreateRootSoundNode()
{
    ObjectNode* parent = FindParentNodeByPath(ROOT_SOUND_NAME, g_treeRoots[TREE_SOUNDS]);
    if (!parent) return -1;
    ObjectNode* node = AllocTreeNode(ROOT_SOUND_NAME, sizeof ROOT_SOUND_NAME - 1, 0);
    if (!node) return -1;
    SoundChannel* channel = CreateSoundChannel(node);
    if (!channel) {
        FreeTreeNode(node);
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(g_engineLock);
        channel->fileName[0] = ' ';
        channel->fileName[1] = '\0';
        channel->format = SOUND_FORMAT_WAV;
        InsertChildSorted(parent, node, ROOT_SOUND_SORT_KEY);
    }
    StartRootSilentClip(node);
    return 0;
}

}  // namespace

int StartEngineThreads()
{
    StartRenderWorkers();
    StartupStep("AllocCommandQueueTexts", AllocCommandQueueTexts());
    StartSoundThread();
    if (g_soundEnabled && StartupStep("CreateRootSoundNode", CreateRootSoundNode()) != 0) return -1;
    if (g_useEngineThread) StartupStep("RunEngineThread", StartEngineThread());
    return 0;
}

int StartEngineThread()
{
    SetThreadState(g_engineThreadState, 0);
    if (ThreadStartTakingPart(g_engineThread, RunEngineThread, nullptr) == 0) return 0;
    SetThreadState(g_engineThreadState, -1);
    return -1;
}

void RunEngineThread(void*)
{
    SetThreadState(g_engineThreadState, 0);
    RunEngineLoop();
    SetThreadState(g_engineThreadState, 1);
}

// Frames until one asks to end the run or the quit request is set, then the quit. After each frame the
// main thread is woken to sample the input for the next one and to show what the frame presented.
void RunEngineLoop()
{
    while (!g_quitRequested) {
        if (RunFrame() != 0) break;
        EventsWake();
    }
    RequestQuit();
}
