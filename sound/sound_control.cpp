// Sound tree control: pause and resume, volumes through the tree, pan and frequency, fades and the play
// position. A folder's volume scales everything below it; disabling or pausing a folder silences or
// pauses its subtree.
#include <cmath>

#include "core/object_tree.h"
#include "core/startup.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "sound/sound_control.h"
#include "sound/sound_decode.h"
#include "sound/sound_stream.h"

// Turns the volume, pan, pause and fade fields of the sound tree's channels into settings of their
// output buffers, and moves channels on as time passes. Requests enter through the Apply and
// Paused functions, while UpdateSoundFades and UpdateSoundPositions walk the tree and take a
// channel from fading to playing to unloaded. Both paths share the SoundChannel fields: a nonzero
// pauseTime marks a channel whose buffers a pause released, and bytesPlayed with lastCursor holds
// the position. A change to a folder must be stored in its channel before the tree is walked,
// because the walks read the stored fields of the ancestors.
uint8_t g_soundFocusPaused = 0;

namespace {

SoundChannel* ChannelOf(ObjectNode* node) { return node ? static_cast<SoundChannel*>(node->payload) : nullptr; }

// The tree's root has no name; the walks up the tree stop below it.
bool IsTreeRoot(const ObjectNode* node) { return !node || !node->name || !node->name[0]; }

// Rests on the order of the enum: a state with a value between the two fades counts as playing.
bool IsPlayingState(uint8_t state) { return state >= SOUND_FADING_IN && state <= SOUND_FADING_OUT; }

// 256 is full level: 128 gives trunc(4000 * log10(0.5)) = -1204, and a ratio above 256 is held at
// 0. Zero and below must return early, as they have no logarithm.
int32_t CentibelsOfRatio(int32_t c)
{
    if (c <= 0) return AUDIO_VOLUME_SILENT;
    double cb = std::trunc(4000.0 * std::log10(c / 256.0));
    if (cb < AUDIO_VOLUME_SILENT) return AUDIO_VOLUME_SILENT;
    return cb > 0 ? 0 : int32_t(cb);
}

// The play cursor's advance since the last look, wrapping at the end of the buffer.
int64_t CursorAdvance(SoundChannel* ch, uint32_t cursor)
{
    // With a buffer of 1000 bytes, a move from 900 to 100 gives -800 + 1000 = 200. A whole lap
    // between two looks cannot be seen. Each call uses up the advance, so the caller has to add
    // the result to its position.
    int64_t delta = int64_t(cursor) - int64_t(ch->lastCursor);
    if (cursor < ch->lastCursor) delta += ch->dsBufferSize;
    ch->lastCursor = cursor;
    return delta;
}

}  // namespace

int32_t VolumeToCentibels(int32_t v) { return CentibelsOfRatio(v); }

int32_t PanToCentibels(int32_t p)
{
    if (p < 0 || p > 512) p = 256;
    if (p <= 256) return CentibelsOfRatio(p);
    // The right side mirrors the left: 384 becomes the ratio 128 and so +1204, 512 becomes 0 and
    // so +10000.
    return -CentibelsOfRatio(512 - p);
}

uint32_t FrequencyToHz(int32_t f, uint32_t rate)
{
    if (f < 0 || f > 512) f = 256;
    int64_t halfRate = rate / 2;
    // The range is half to one and a half times the native rate: at 44100 Hz, 0 gives 22050 and
    // 512 gives 66150.
    return uint32_t(int64_t(rate) + (int64_t(f - 256) * halfRate) / 256);
}

// The walk starts at the node itself, so its own flag counts too; a node without a channel is
// passed over.
int AreAncestorsEnabled(ObjectNode* node)
{
    for (; node && !IsTreeRoot(node); node = node->parent) {
        SoundChannel* ch = ChannelOf(node);
        if (ch && !ch->enabled) return 0;
    }
    return 1;
}

int IsAnyAncestorPaused(ObjectNode* node)
{
    for (; node && !IsTreeRoot(node); node = node->parent) {
        SoundChannel* ch = ChannelOf(node);
        if (ch && ch->paused) return 1;
    }
    return 0;
}

// Scales the node's stored volume by each folder above it, recursively, with 256 as full: a sound
// at 128 in a folder at 128 comes out at 64. A node without a channel yields 0 and so silences
// what lies below it.
int32_t EffectiveVolume(ObjectNode* node)
{
    SoundChannel* ch = ChannelOf(node);
    if (!ch) return 0;
    int32_t v = ch->enabled == 1 ? ch->volume : 0;
    if (!IsTreeRoot(node->parent)) v = int32_t((int64_t(v) * EffectiveVolume(node->parent)) >> 8);
    return v;
}

void SetChannelVolume(ObjectNode* node, int32_t v)
{
    SoundChannel* ch = ChannelOf(node);
    if (ch && ch->dsBuffer) AudioBufferSetVolume(ch->dsBuffer, VolumeToCentibels(v));
}

void ApplyVolumesBelow(ObjectNode* first)
{
    for (ObjectNode* node = first; node; node = node->nextSibling) {
        SetChannelVolume(node, EffectiveVolume(node));
        if (node->isFolder) ApplyVolumesBelow(node->firstChild);
    }
}

// For a sound, v is used in place of the stored volume, so a fade can pass its momentary level.
// For a folder v is ignored and the stored volumes are read, so the new volume must be in the
// channel before the call, as SoundCmdSetVolume does.
int ApplyChannelVolume(ObjectNode* node, int32_t v)
{
    if (!g_directSound) return 0;
    if (node->isFolder) {
        ApplyVolumesBelow(node->firstChild);
        return 1;
    }
    SoundChannel* ch = ChannelOf(node);
    int32_t w = IsTreeRoot(node->parent) ? v : int32_t((int64_t(v) * EffectiveVolume(node->parent)) >> 8);
    if (ch && !ch->enabled) w = 0;
    SetChannelVolume(node, w);
    return 1;
}

int ApplySoundPan(SoundChannel* ch, int32_t p)
{
    if (!g_directSound) return 0;
    if (ch->dsBuffer) AudioBufferSetPan(ch->dsBuffer, PanToCentibels(p));
    return 1;
}

int ApplySoundFrequency(SoundChannel* ch, int32_t f)
{
    if (ch->dsBuffer) AudioBufferSetFrequency(ch->dsBuffer, FrequencyToHz(f, ch->waveFormat.samplesPerSec));
    return 1;
}

void MuteSoundNode(ObjectNode* node)
{
    if (!g_directSound) return;
    if (node->isFolder) ApplyVolumesBelow(node->firstChild);
    else if (SoundChannel* ch = ChannelOf(node); ch && ch->dsBuffer) AudioBufferSetVolume(ch->dsBuffer, AUDIO_VOLUME_SILENT);
}

// The quit level without the change of state (a fade that has not begun plays at it too).
static void ApplyQuitLevel(ObjectNode* node)
{
    if (!g_directSound) return;
    // The level 2 is scaled like a volume: a parent at 128 leaves 1, one at 127 leaves 0, which is
    // full silence.
    if (node->isFolder) ApplyVolumesBelow(node->firstChild);
    else SetChannelVolume(node, IsTreeRoot(node->parent) ? 2 : (2 * EffectiveVolume(node->parent)) >> 8);
}

void SilenceForQuit(ObjectNode* node)
{
    ApplyQuitLevel(node);
    if (SoundChannel* ch = ChannelOf(node)) ch->state = SOUND_UNLOADED;
}

int ChannelCountsAsPaused(const SoundChannel* ch)
{
    return ch->paused || g_soundFocusPaused || ch->pauseTime != 0;
}

int SettlePausedChannel(ObjectNode* node)
{
    SoundChannel* ch = ChannelOf(node);
    // The buffer test keeps a channel without one from turning into the -410 of PauseSoundChannel.
    if (!ch || ch->pauseTime != 0 || !ch->dsBuffer || !IsPlayingState(ch->state)) return 0;
    return PauseSoundChannel(node);
}

int PauseSoundChannel(ObjectNode* node)
{
    SoundChannel* ch = ChannelOf(node);
    if (!ch || !IsPlayingState(ch->state) || ch->pauseTime != 0) return 0;
    if (g_quitRequested) {
        SilenceForQuit(node);
        return 0;
    }
    if (!ch->dsBuffer) return -410;
    uint32_t cursor = 0;
    if (AudioBufferGetCursor(ch->dsBuffer, &cursor) != 0) return -420;
    // The cursor has to be read into bytesPlayed before the buffers go, since the resume rebuilds
    // the position from it. The state is left as it is, so the resume still knows whether the
    // channel was playing or fading.
    ch->bytesPlayed += CursorAdvance(ch, cursor);
    ReleaseSoundBuffers(ch);
    ch->pauseTime = StampNow();
    return 0;
}

int ResumeSoundChannel(ObjectNode* node)
{
    SoundChannel* ch = ChannelOf(node);
    if (!ch || !IsPlayingState(ch->state) || ch->pauseTime == 0) return 0;
    ch->playingHalf = 1;
    // startMs carries the resume position to SeekChannel, replacing the start set before: 264600
    // bytes at 176400 per second give 1500 ms.
    ch->startMs = ch->bytesPerSecond ? int32_t(ch->bytesPlayed * 1000 / ch->bytesPerSecond) : 0;
    ch->bytesPlayed = 0;
    ch->lastCursor = 0;
    ch->carryBytes = 0;
    ch->pendingSilence = 0;
    // Kept across the open, so that an end set by the script survives whatever the open writes to
    // the field.
    int32_t endMs = ch->endMs;
    int result = OpenSoundDecoder(ch);
    ch->endMs = endMs;
    if (result < 0) return result;
    if (ch->startMs >= ch->endMs) ch->startMs = 0;
    if ((result = SeekChannel(ch, ch->startMs)) < 0) return result;
    // The play position starts from where the seek put the decoder, so both count from the same
    // byte.
    ch->bytesPlayed = ch->producedBytes;
    ch->playingHalf = 1;
    ch->writeOffset = 0;
    if ((result = FillSoundHalf(ch)) < 0) return result;
    ApplyChannelVolume(node, ch->fadeTo);
    // Pan and frequency are sent again because the pause released the buffer that had them.
    ApplySoundPan(ch, ch->pan);
    ApplySoundFrequency(ch, ch->frequency);
    if (!ch->dsBuffer) return -430;
    if (AudioBufferPlay(ch->dsBuffer) != 0) return -440;
    // Cleared only once the buffer plays: after an error above, the channel still counts as
    // paused.
    ch->pauseTime = 0;
    return 0;
}

int SetSoundNodePaused(ObjectNode* node, int flag)
{
    if (flag == 1) return PauseSoundChannel(node);
    // Both tests include the node itself, so its paused flag must be cleared before the call. A
    // sound in a paused folder stays paused here, and is reached again when the folder is resumed.
    if (flag == 0 && AreAncestorsEnabled(node) == 1 && IsAnyAncestorPaused(node) == 0) return ResumeSoundChannel(node);
    return 0;
}

int SetSoundTreePaused(ObjectNode* first, int flag)
{
    for (ObjectNode* node = first; node; node = node->nextSibling) {
        int result = SetSoundNodePaused(node, flag);
        if (result < 0) return result;
        if (node->isFolder && (result = SetSoundTreePaused(node->firstChild, flag)) < 0) return result;
    }
    return 0;
}

int SetSoundSubtreePaused(ObjectNode* node, int flag)
{
    // Unlike SetSoundTreePaused, this leaves the node's siblings alone.
    int result = SetSoundNodePaused(node, flag);
    if (result < 0) return result;
    return node->isFolder ? SetSoundTreePaused(node->firstChild, flag) : 0;
}

namespace {

int UpdateChannelFade(ObjectNode* node, SoundChannel* ch)
{
    if (ChannelCountsAsPaused(ch)) {
        int result = SettlePausedChannel(node);
        if (result < 0) return result;
        if (ch->pauseTime != 0) {
            uint32_t now = StampNow();
            // Moves the fade's start along with the clock so that its elapsed time stands still: a
            // stamp of 5000 and a now of 5030 add 30. The stamp then moves to now, or the same 30
            // would be added again next time.
            ch->fadeStart += now - ch->pauseTime;
            ch->pauseTime = now;
        }
        return 0;
    }
    uint32_t now = ClockNowMs();
    int32_t t = int32_t(now - ch->fadeStart);
    if (ch->state == SOUND_FADING_IN && t < 0) {
        ApplyQuitLevel(node);
    } else {
        // A fade of time 0 ends at its target on its first update, at t = 0.
        int32_t v = ch->fadeFrom + int32_t(int64_t(t) * ch->fadeSlope / 1024);
        // The slope is truncated, so a fade can end slightly late: 0 to 256 over 2000 ms has slope
        // 131, which gives 255 at 2000 ms and 256 at 2002. An overshoot is cut back to the target.
        if (ch->fadeMs == 0 || (ch->fadeSlope >= 0 && v >= ch->fadeTo) || (ch->fadeSlope < 0 && v <= ch->fadeTo)) {
            v = ch->fadeTo;
            // fadeEnd serves as the finished flag below, which is why it takes StampNow, whose
            // result is never 0.
            ch->fadeEnd = StampNow();
        }
        ApplyChannelVolume(node, v);
        ch->volume = v;
    }
    if (ch->fadeEnd == 0) return 0;
    ch->fadeEnd = 0;
    if (ch->state == SOUND_FADING_IN) {
        ch->state = SOUND_PLAYING;
    } else {
        // The fade-out left the target at 0; full volume is put back so that a later play does not
        // fade in to silence.
        ch->volume = 256;
        ch->fadeFrom = 0;
        ch->fadeTo = 256;
        ch->baseVolume = 256;
        ch->state = SOUND_UNLOADED;
        UnloadSoundChannel(ch);
    }
    return 0;
}

int UpdateChannelPosition(ObjectNode* node, SoundChannel* ch)
{
    if (g_quitRequested) {
        SilenceForQuit(node);
        return 0;
    }
    if (!IsPlayingState(ch->state)) return 0;
    if (ChannelCountsAsPaused(ch)) return SettlePausedChannel(node);
    if (!ch->dsBuffer) return -310;
    uint32_t cursor = 0;
    if (AudioBufferGetCursor(ch->dsBuffer, &cursor) != 0) return -320;
    int64_t p = ch->bytesPlayed + CursorAdvance(ch, cursor);
    int64_t ms = ch->bytesPerSecond ? p * 1000 / ch->bytesPerSecond : 0;
    if (ms < ch->endMs) {
        ch->bytesPlayed = p;
    } else if (ch->loopLimit > 0 && ch->loopsDone + 1 >= ch->loopLimit) {
        // A count set at or below the ends already passed ends the sound too.
        ch->loopLimit = 0;
        ch->loopsDone = 0;
        ch->bytesPlayed = 0;
        UnloadSoundChannel(ch);
        ch->state = SOUND_UNLOADED;
    } else {
        // Only the count moves here, as DecodeIntoHalf makes the jump in the data itself. With a
        // loopLimit of 3 the first two ends come here and the third unloads; a limit of 0 loops
        // without end.
        ch->loopsDone++;
        ch->bytesPlayed = int64_t(ch->loopStartMs) * ch->bytesPerSecond / 1000;
    }
    return 0;
}

// Runs visit on every node with a channel in a state it takes, the list and the folders' children.
int WalkSoundTree(ObjectNode* first, int (*visit)(ObjectNode*, SoundChannel*), uint8_t minState)
{
    for (ObjectNode* node = first; node; node = node->nextSibling) {
        SoundChannel* ch = ChannelOf(node);
        if (ch && ch->state >= minState) {
            int result = visit(node, ch);
            // An error ends the whole walk, so the nodes after this one are not visited in that
            // round.
            if (result < 0) return result;
        }
        if (node->isFolder) {
            int result = WalkSoundTree(node->firstChild, visit, minState);
            if (result < 0) return result;
        }
    }
    return 0;
}

int FadeVisit(ObjectNode* node, SoundChannel* ch)
{
    // minState is only a lower bound, so the walk can also hand over channels that are not fading.
    if (ch->state != SOUND_FADING_IN && ch->state != SOUND_FADING_OUT) return 0;
    return UpdateChannelFade(node, ch);
}

}  // namespace

int UpdateSoundFades(ObjectNode* first) { return WalkSoundTree(first, FadeVisit, SOUND_FADING_IN); }

// Starts at SOUND_LOADED rather than at the playing states so that a quit also reaches channels
// that are loaded but not playing.
int UpdateSoundPositions(ObjectNode* first) { return WalkSoundTree(first, UpdateChannelPosition, SOUND_LOADED); }
