// The fourteen request handlers of the sound ring. Each runs on the sound thread inside g_engineLock with
// the request's slot; requests that act only on a loaded channel finish without effect on an unloaded one.
#include <algorithm>
#include <cstring>

#include "core/object_tree.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "sound/sound_control.h"
#include "sound/sound_stream.h"
#include "sound/sound_thread.h"

SoundCommandHandler g_soundCommandHandlers[SOUND_CMD_COUNT] = {};

namespace {

ObjectNode* NodeOf(int32_t slot) { return g_soundQueue.node[slot]; }
SoundChannel* ChannelAt(int32_t slot) { return static_cast<SoundChannel*>(NodeOf(slot)->payload); }
int32_t ParamOf(int32_t slot) { return g_soundQueue.param[slot]; }

// (target - from) * 1024 over the fade time; the whole step at once for a time of 0.
int32_t FadeSlope(int32_t from, int32_t target, int32_t fadeMs)
{
    int64_t span = (int64_t(target) - from) * 1024;
    return int32_t(fadeMs ? span / fadeMs : span);
}

void UnloadNode(ObjectNode* node, SoundChannel* ch)
{
    MuteSoundNode(node);
    UnloadSoundChannel(ch);
    ch->state = SOUND_UNLOADED;
}

void RestartFadeClock(SoundChannel* ch)
{
    ch->lastCursor = 0;
    ch->carryBytes = 0;
    ch->fadeStart = ClockNowMs();
    ch->fadeEnd = 0;
    ch->pendingSilence = 0;
}

// From the start position: the first half, the pan, then the buffer playing and a fade in from 0.
int StartChannel(ObjectNode* node, SoundChannel* ch, int playError)
{
    if (ch->startMs >= ch->endMs) ch->startMs = 0;
    int result = SeekChannel(ch, ch->startMs);
    if (result < 0) return result;
    ch->bytesPlayed = ch->producedBytes;
    ch->playingHalf = 1;
    ch->writeOffset = 0;
    if ((result = FillSoundHalf(ch)) < 0) return result;
    // A fade of time 0 starts at its target: the mixer may run between the play and the first fade update.
    if (ch->fadeMs == 0) ApplyChannelVolume(node, ch->fadeTo);
    else MuteSoundNode(node);
    ApplySoundPan(ch, ch->pan);
    if (!ch->dsBuffer) return -1;
    if (AudioBufferPlay(ch->dsBuffer) != 0) return playError;
    ch->fadeFrom = 0;
    ch->fadeSlope = FadeSlope(0, ch->fadeTo, ch->fadeMs);
    ch->state = SOUND_FADING_IN;
    return 1;
}

bool IsLoaded(const SoundChannel* ch) { return ch->state != SOUND_UNLOADED; }

// A replay of an unloaded channel: the decoder's plays and the position side's count are made to agree.
// An endless count (0) takes the decoder's (after an end by count that is 1: one more play, then the
// end); a count still running leaves the decoder the plays the position side still counts.
void AgreeLoopCounts(SoundChannel* ch)
{
    if (ch->loopLimit == 0) ch->loopLimit = ch->loopsLeft;
    else ch->loopsLeft = std::max(1, ch->loopLimit - ch->loopsDone);
}

}  // namespace

int SoundCmdLoad(int32_t slot)
{
    ObjectNode* node = NodeOf(slot);
    SoundChannel* ch = ChannelAt(slot);
    if (!ch) return 1;
    if (IsLoaded(ch)) {
        UnloadNode(node, ch);
        return 0;
    }
    std::strncpy(ch->fileName, g_soundQueue.text[slot] ? g_soundQueue.text[slot] : "", SOUND_FILE_NAME_BYTES - 1);
    ch->fileName[SOUND_FILE_NAME_BYTES - 1] = '\0';
    ch->loopsLeft = 0;
    ch->loopsDone = 0;
    ch->playingHalf = 1;
    ch->pan = 256;
    ch->frequency = 256;
    ch->startMs = 0;
    ch->loopStartMs = 0;
    ch->endMs = 0;
    ch->bytesPlayed = 0;
    int result = ReadSoundImage(ch, node->sortKey);
    if (result < 0) return result;
    ch->state = SOUND_LOADED;
    return 1;
}

int SoundCmdPlay(int32_t slot)
{
    ObjectNode* node = NodeOf(slot);
    SoundChannel* ch = ChannelAt(slot);
    if (!ch) return 1;
    ch->fadeMs = ParamOf(slot);
    switch (ch->state) {
    case SOUND_UNLOADED: {
        if (!ch->fileName[0]) return 1;
        ch->playingHalf = 1;
        ch->startMs = 0;
        ch->bytesPlayed = 0;
        RestartFadeClock(ch);
        int result = ReadSoundImage(ch, node->sortKey);
        if (result < 0) return result;
        AgreeLoopCounts(ch);
        return StartChannel(node, ch, -110);
    }
    case SOUND_LOADED:
        RestartFadeClock(ch);
        return StartChannel(node, ch, -120);
    case SOUND_PLAYING:
    case SOUND_FADING_IN: {
        int32_t from = ch->state == SOUND_PLAYING ? ch->volume : ch->baseVolume;
        ch->fadeStart = ClockNowMs();
        ch->fadeEnd = 0;
        ch->fadeFrom = ch->volume;
        ch->fadeSlope = FadeSlope(from, ch->fadeTo, ch->fadeMs);
        ch->state = SOUND_FADING_IN;
        return 1;
    }
    case SOUND_FADING_OUT: {
        // Stops now; the retry loads and plays from the start, fading in to the volume before the fade-out.
        int32_t target = ch->fadeTo;
        ch->fadeTo = ch->fadeFrom;
        ch->fadeFrom = target;
        UnloadNode(node, ch);
        return 0;
    }
    default:
        return 1;
    }
}

int SoundCmdPause(int32_t slot)
{
    SoundChannel* ch = ChannelAt(slot);
    if (!ch) return 1;
    ch->paused = uint8_t(ParamOf(slot));
    int result = SetSoundSubtreePaused(NodeOf(slot), ch->paused);
    return result < 0 ? result : 1;
}

int SoundCmdFadeOut(int32_t slot)
{
    SoundChannel* ch = ChannelAt(slot);
    if (!ch) return 1;
    if (ch->state != SOUND_PLAYING && ch->state != SOUND_FADING_OUT && ch->state != SOUND_FADING_IN) return 1;
    int32_t from = ch->state == SOUND_FADING_IN ? ch->baseVolume : ch->volume;
    ch->fadeMs = ParamOf(slot);
    ch->fadeStart = ClockNowMs();
    ch->fadeEnd = 0;
    ch->fadeFrom = ch->volume;
    ch->fadeTo = 0;
    ch->fadeSlope = FadeSlope(from, 0, ch->fadeMs);
    ch->state = SOUND_FADING_OUT;
    return 1;
}

// The request of an enable change applies the new flag with the volume of this moment; a running fade
// keeps its course and target (its own updates apply the flag).
int SoundCmdSetVolume(int32_t slot)
{
    SoundChannel* ch = ChannelAt(slot);
    if (!ch) return 1;
    if (g_soundQueue.variant[slot] == SOUND_POST_ENABLE_CHANGE) {
        ApplyChannelVolume(NodeOf(slot), ch->volume);
        if (ch->state != SOUND_FADING_IN && ch->state != SOUND_FADING_OUT) ch->baseVolume = ch->fadeTo = ch->volume;
        return 1;
    }
    ch->volume = ch->baseVolume = ch->fadeTo = ParamOf(slot);
    ApplyChannelVolume(NodeOf(slot), ParamOf(slot));
    return 1;
}

int SoundCmdSetFadeTarget(int32_t slot)
{
    SoundChannel* ch = ChannelAt(slot);
    if (!ch) return 1;
    ch->baseVolume = ch->fadeTo;
    ch->fadeTo = ParamOf(slot);
    return 1;
}

int SoundCmdSetLoops(int32_t slot)
{
    SoundChannel* ch = ChannelAt(slot);
    if (ch && IsLoaded(ch)) ch->loopsLeft = ParamOf(slot);
    return 1;
}

int SoundCmdSetEnd(int32_t slot)
{
    SoundChannel* ch = ChannelAt(slot);
    if (ch && IsLoaded(ch)) ch->endMs = int32_t(std::min<int64_t>(ParamOf(slot), ch->lengthMs));
    return 1;
}

int SoundCmdSetStart(int32_t slot)
{
    SoundChannel* ch = ChannelAt(slot);
    if (ch && IsLoaded(ch)) ch->startMs = ParamOf(slot) < ch->lengthMs ? ParamOf(slot) : 0;
    return 1;
}

int SoundCmdSetLoopStart(int32_t slot)
{
    SoundChannel* ch = ChannelAt(slot);
    if (ch && IsLoaded(ch)) ch->loopStartMs = ParamOf(slot) < ch->lengthMs ? ParamOf(slot) : 0;
    return 1;
}

int SoundCmdSetPan(int32_t slot)
{
    SoundChannel* ch = ChannelAt(slot);
    if (ch && IsLoaded(ch)) {
        ch->pan = ParamOf(slot);
        ApplySoundPan(ch, ch->pan);
    }
    return 1;
}

int SoundCmdSetFrequency(int32_t slot)
{
    SoundChannel* ch = ChannelAt(slot);
    if (ch && IsLoaded(ch)) {
        ch->frequency = ParamOf(slot);
        ApplySoundFrequency(ch, ch->frequency);
    }
    return 1;
}

int SoundCmdExists(int32_t) { return 1; }

int SoundCmdStop(int32_t slot)
{
    SoundChannel* ch = ChannelAt(slot);
    if (ch && IsLoaded(ch)) {
        ch->fileName[0] = '\0';
        ch->loopsDone = 0;
        UnloadNode(NodeOf(slot), ch);
    }
    return 1;
}

void RegisterSoundCommands()
{
    g_soundCommandHandlers[SOUND_CMD_LOAD] = SoundCmdLoad;
    g_soundCommandHandlers[SOUND_CMD_PLAY] = SoundCmdPlay;
    g_soundCommandHandlers[SOUND_CMD_PAUSE] = SoundCmdPause;
    g_soundCommandHandlers[SOUND_CMD_FADE_OUT] = SoundCmdFadeOut;
    g_soundCommandHandlers[SOUND_CMD_SET_VOLUME] = SoundCmdSetVolume;
    g_soundCommandHandlers[SOUND_CMD_SET_FADE_TARGET] = SoundCmdSetFadeTarget;
    g_soundCommandHandlers[SOUND_CMD_SET_LOOPS] = SoundCmdSetLoops;
    g_soundCommandHandlers[SOUND_CMD_SET_END] = SoundCmdSetEnd;
    g_soundCommandHandlers[SOUND_CMD_SET_START] = SoundCmdSetStart;
    g_soundCommandHandlers[SOUND_CMD_SET_LOOP_START] = SoundCmdSetLoopStart;
    g_soundCommandHandlers[SOUND_CMD_SET_PAN] = SoundCmdSetPan;
    g_soundCommandHandlers[SOUND_CMD_SET_FREQUENCY] = SoundCmdSetFrequency;
    g_soundCommandHandlers[SOUND_CMD_EXISTS] = SoundCmdExists;
    g_soundCommandHandlers[SOUND_CMD_STOP] = SoundCmdStop;
}
