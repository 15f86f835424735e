// The sound-delete command: a sound goes alone, a folder with everything below it, children before
// their parents.
#include <mutex>

#include "core/object_tree.h"
#include "core/startup.h"
#include "script/arg_access.h"
#include "sound/sound_script.h"
#include "sound/sound_stream.h"
#include "sound/sound_thread.h"

int32_t ResolveSoundPath(const char* path, char* out)
{
    return ResolveNodePath(out, PATH_SCRATCH_BYTES, path, g_treeBasePaths[TREE_SOUNDS], 0);
}

void DeleteSoundNode(ObjectNode* node)
{
    const int stopped = WaitSoundCommand(PostSoundCommand(node, SOUND_CMD_STOP, 0, nullptr));
    SoundChannel* ch = static_cast<SoundChannel*>(node->payload);
    {
        std::lock_guard<std::mutex> lock(g_engineLock);
        UnlinkTreeNode(node);
        if (!stopped) return;
        // The stop is done and the ring is worked in order: no request names the node any more.
        if (ch) UnloadSoundChannel(ch);
    }
    node->payload = nullptr;
    delete ch;
    FreeTreeNode(node);
}

void DeleteSoundChildren(ObjectNode* folder)
{
    // Only the frame thread changes the tree's links, so the lists are read outside the lock.
    while (ObjectNode* child = folder->firstChild) {
        if (child->isFolder) DeleteSoundChildren(child);
        DeleteSoundNode(child);
    }
}

void DeleteSoundSubtree(ObjectNode* folder)
{
    DeleteSoundChildren(folder);
    DeleteSoundNode(folder);
}

int CmdSoundDelete()
{
    if (FetchCommandArgs(SLOT_SOUND_DELETE) != 0) return -1;
    char path[PATH_SCRATCH_BYTES];
    const int32_t kind = ResolveSoundPath(ArgText(0), path);
    if (kind < 0) return -1;
    ObjectNode* node = FindNodeByPath(g_treeRoots[TREE_SOUNDS], path, kind);
    if (!node) return 0;
    if (kind == 1) DeleteSoundSubtree(node);
    else DeleteSoundNode(node);
    return 0;
}
