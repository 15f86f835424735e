// The sound-set command: finds or makes the sound or folder of argument 0, loads the file of argument 2,
// and posts what the other arguments ask for, in the order the sound thread is to carry them out.
#include <cstring>
#include <mutex>

#include "core/config.h"
#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "resource/loader.h"
#include "script/arg_access.h"
#include "sound/sound_channel.h"
#include "sound/sound_script.h"
#include "sound/sound_thread.h"

namespace {

constexpr int ARG_PATH = 0, ARG_ENABLED = 1, ARG_FILE = 2, ARG_PLAY = 3, ARG_PAUSE = 4, ARG_FADE = 5;
constexpr int ARG_START = 6, ARG_LOOP_START = 7, ARG_END = 8, ARG_LOOPS = 9, ARG_VOLUME = 10, ARG_PAN = 11,
              ARG_FREQUENCY = 12;
constexpr uint8_t MEDIA_KIND_SOUND = 1;

SoundChannel* ChannelOf(ObjectNode* node) { return static_cast<SoundChannel*>(node->payload); }

int32_t ArgParam(int id) { return int32_t(ArgInt(id)); }

// A new node named by the path's last component under the folder it names, with sort key 1 and its
// channel attached before it is linked (the sound thread walks the tree). NULL after a fatal report.
ObjectNode* CreateSoundNode(ObjectNode* parent, const char* path, uint8_t isFolder)
{
    size_t length = 0;
    const char* name = LastPathComponent(path, &length);
    ObjectNode* node = AllocTreeNode(name, length, isFolder);
    if (!node) return nullptr;
    if (!CreateSoundChannel(node)) {
        FreeTreeNode(node);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_engineLock);
    InsertChildSorted(parent, node, 1);
    return node;
}

// The node of the path, made when missing: NULL with *result 0 (nothing to do) or -1 (after a report).
ObjectNode* FindOrCreateNode(const char* path, int32_t kind, int* result)
{
    *result = 0;
    ObjectNode* root = g_treeRoots[TREE_SOUNDS];
    ObjectNode* parent = FindParentNodeByPath(path, root);
    if (!parent) {
        *result = -1;
        return nullptr;
    }
    if (ObjectNode* node = FindNodeByPath(root, path, kind)) return node;
    // A sound path without a file makes nothing.
    if (kind == 0 && !ArgGiven(ARG_FILE)) return nullptr;
    ObjectNode* node = CreateSoundNode(parent, path, uint8_t(kind));
    if (!node) *result = -1;
    return node;
}

bool IsLoaded(ObjectNode* node)
{
    std::lock_guard<std::mutex> lock(g_engineLock);
    return ChannelOf(node)->state != SOUND_UNLOADED;
}

// Argument 2: the old sound stopped, the new one located and loaded. 0 loaded, 1 not found (the command
// ends there), -1 after a report.
int LoadFile(ObjectNode* node)
{
    if (IsLoaded(node)) {
        PostSoundCommand(node, SOUND_CMD_STOP, 0, nullptr);
        WaitSoundUnloaded(node);
    }
    FileRecord file;
    char located[MAX_FILE_NAME_BYTES];
    const int found = LocateMediaFile(&file, located, ArgText(ARG_FILE), MEDIA_KIND_SOUND);
    if (found != 0) return found < 0 ? -1 : 1;
    // The ring's text holds 255 bytes: a longer name is refused, never cut (a cut name names another file).
    if (std::strlen(located) > SOUND_LOCATED_NAME_MAX) {
        ReportErrorF(ERROR_PATH_TOO_LONG, 1, located);
        return -1;
    }
    uint8_t format = 0;
    if (file.fileType == FILE_TYPE_WAV) format = SOUND_FORMAT_WAV;
    else if (file.fileType == FILE_TYPE_OGG) format = SOUND_FORMAT_OGG;
    else {
        ReportErrorAtLineF(ERR_SOUND_NOT_A_SOUND, 1, CommandNameOf(SLOT_SOUND_SET), ArgText(ARG_FILE));
        return -1;
    }
    int32_t slot = -1;
    {
        std::unique_lock<std::mutex> lock(g_engineLock);
        ChannelOf(node)->format = format;
        slot = PostSoundCommandHeld(lock, node, SOUND_CMD_LOAD, 0, located);
    }
    WaitSoundCommand(slot);
    return 0;
}

// Argument 1: the flag, and a volume request that applies it with the volume the channel has then.
void SetEnabled(ObjectNode* node)
{
    std::unique_lock<std::mutex> lock(g_engineLock);
    SoundChannel* ch = ChannelOf(node);
    ch->enabled = uint8_t(ArgInt(ARG_ENABLED));
    PostSoundCommandHeld(lock, node, SOUND_CMD_SET_VOLUME, ch->volume, nullptr, SOUND_POST_ENABLE_CHANGE);
}

// Arguments 6 to 12 in the order of work: start, loop start, end, plays, pan, frequency, volume.
void PostSettings(ObjectNode* node)
{
    struct Setting {
        int id;
        uint8_t kind;
    };
    static const Setting BEFORE_PLAYS[] = {{ARG_START, SOUND_CMD_SET_START},
                                           {ARG_LOOP_START, SOUND_CMD_SET_LOOP_START},
                                           {ARG_END, SOUND_CMD_SET_END}};
    static const Setting AFTER_PLAYS[] = {{ARG_PAN, SOUND_CMD_SET_PAN}, {ARG_FREQUENCY, SOUND_CMD_SET_FREQUENCY}};
    for (const Setting& s : BEFORE_PLAYS)
        if (ArgGiven(s.id)) PostSoundCommand(node, s.kind, ArgParam(s.id), nullptr);
    if (ArgGiven(ARG_LOOPS)) {
        std::unique_lock<std::mutex> lock(g_engineLock);
        ChannelOf(node)->loopLimit = ArgParam(ARG_LOOPS);
        PostSoundCommandHeld(lock, node, SOUND_CMD_SET_LOOPS, ArgParam(ARG_LOOPS), nullptr);
    }
    for (const Setting& s : AFTER_PLAYS)
        if (ArgGiven(s.id)) PostSoundCommand(node, s.kind, ArgParam(s.id), nullptr);
    if (ArgGiven(ARG_VOLUME))
        PostSoundCommand(node, ArgGiven(ARG_PLAY) ? SOUND_CMD_SET_FADE_TARGET : SOUND_CMD_SET_VOLUME,
                         ArgParam(ARG_VOLUME), nullptr);
}

}  // namespace

int CmdSoundSet()
{
    if (FetchCommandArgs(SLOT_SOUND_SET) != 0) return -1;
    if (!g_soundEnabled) return 0;
    char path[PATH_SCRATCH_BYTES];
    const int32_t kind = ResolveSoundPath(ArgText(ARG_PATH), path);
    if (kind < 0) return -1;
    // A folder takes no file, whether it exists or not.
    if (kind == 1 && ArgGiven(ARG_FILE)) {
        ReportErrorAtLineF(ERR_SOUND_FOLDER_WITH_FILE, 1, CommandNameOf(SLOT_SOUND_SET));
        return -1;
    }
    int result = 0;
    ObjectNode* node = FindOrCreateNode(path, kind, &result);
    if (!node) return result;
    if (ArgGiven(ARG_FILE)) {
        result = LoadFile(node);
        if (result != 0) return result < 0 ? -1 : 0;
    }
    if (ArgGiven(ARG_ENABLED)) SetEnabled(node);
    PostSettings(node);
    if (ArgGiven(ARG_PLAY)) {
        if (ArgInt(ARG_PLAY) == 1) WaitSoundCommand(PostSoundCommand(node, SOUND_CMD_PLAY, ArgParam(ARG_FADE), nullptr));
        else PostSoundCommand(node, SOUND_CMD_FADE_OUT, ArgParam(ARG_FADE), nullptr);
    }
    if (ArgGiven(ARG_PAUSE))
        WaitSoundCommand(PostSoundCommand(node, SOUND_CMD_PAUSE, ArgInt(ARG_PAUSE) == 1 ? 1 : 0, nullptr));
    return 0;
}
