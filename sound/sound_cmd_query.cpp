// The sound-query command: one property of a sound or folder into the variable element of argument
// 22. Ids 1 to 21 choose the property by their presence: the first given of 1 to 7 alone, else every
// given one of 9, 8 and 10 to 21, stored in that order (the last one stays). The values are copied
// inside g_engineLock and stored after it is left (a store can report).
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

#include "core/object_tree.h"
#include "core/startup.h"
#include "script/arg_access.h"
#include "script/variables.h"
#include "sound/sound_channel.h"
#include "sound/sound_script.h"

namespace {

constexpr int OUT_ID = 22;
constexpr int FILE_NAME_ID = 8;
constexpr int FIRST_ALONE_ID = 1, LAST_ALONE_ID = 7;
constexpr int STORED_IN_ORDER[] = {9, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

// The integer property of an id other than 8.
int64_t IntProperty(const SoundChannel* ch, int id)
{
    switch (id) {
    case 1: return ch->format == SOUND_FORMAT_OGG || ch->format == SOUND_FORMAT_WAV;
    case 2: return ch->enabled;
    case 3: return ch->state >= SOUND_FADING_IN && ch->state <= SOUND_FADING_OUT;
    case 4: return ch->paused;
    case 5: return ch->volume;
    case 6: return ch->pan;
    case 7: return ch->frequency;
    case 9: return ch->format;
    case 10: return ch->startMs;
    case 11: return ch->loopStartMs;
    case 12: return ch->endMs;
    case 13: return ch->loopLimit;
    case 14: return ch->loopsDone;
    case 15:
        // A node may have a format before its sound is opened (no rate yet): position 0.
        if (ch->format == 0 || ch->bytesPerSecond == 0) return 0;
        return ch->bytesPlayed * 1000 / ch->bytesPerSecond;
    case 16: return ch->lengthMs;
    case 17: return ch->waveFormat.channels;
    case 18: return ch->waveFormat.bitsPerSample;
    case 19: return ch->waveFormat.samplesPerSec;
    case 20:
    case 21: return ch->bytesPerSecond;
    default: return 0;
    }
}

struct QueryValue {
    int id = 0;
    int64_t number = 0;
    std::string text;  // the file name, for id 8
};

// The chosen properties in the order they are stored.
int CopyValues(const SoundChannel* ch, QueryValue* out)
{
    for (int id = FIRST_ALONE_ID; id <= LAST_ALONE_ID; id++)
        if (ArgGiven(id)) {
            out[0] = {id, IntProperty(ch, id), {}};
            return 1;
        }
    int count = 0;
    for (int id : STORED_IN_ORDER) {
        if (!ArgGiven(id)) continue;
        QueryValue& v = out[count++];
        v.id = id;
        if (id == FILE_NAME_ID) v.text.assign(ch->fileName, strnlen(ch->fileName, sizeof ch->fileName));
        else v.number = IntProperty(ch, id);
    }
    return count;
}

}  // namespace

int CmdSoundQuery()
{
    if (FetchCommandArgs(SLOT_SOUND_QUERY) != 0) return -1;
    char path[PATH_SCRATCH_BYTES];
    const int32_t kind = ResolveSoundPath(ArgText(0), path);
    if (kind < 0) return -1;
    ObjectNode* node = FindNodeByPath(g_treeRoots[TREE_SOUNDS], path, kind);
    // Without a receiving variable there is nowhere to store.
    if (!ArgGiven(OUT_ID)) return 0;
    const int32_t var = ArgVarId(OUT_ID), element = ArgVarElement(OUT_ID);
    QueryValue values[std::size(STORED_IN_ORDER)];
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(g_engineLock);
        const SoundChannel* ch = node ? static_cast<const SoundChannel*>(node->payload) : nullptr;
        count = ch ? CopyValues(ch, values) : -1;
    }
    if (count < 0) {
        SetVarElementEmpty(var, element);
        return 0;
    }
    // An element out of range is skipped silently; a number into a text variable reports 101140.
    for (int i = 0; i < count; i++) {
        if (values[i].id == FILE_NAME_ID) SetVarElementString(var, element, values[i].text.c_str());
        else SetVarElementInt(var, element, values[i].number);
    }
    return 0;
}
