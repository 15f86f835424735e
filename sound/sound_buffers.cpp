// The output buffer of a channel: writing a decoded half, seeking, the per-pass refill, release and unload.
#include "platform/audio.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "sound/sound_control.h"
#include "sound/sound_stream.h"

int FillSoundHalf(SoundChannel* ch)
{
    if (ch->format == SOUND_FORMAT_OGG) return FillOggHalf(ch);
    if (ch->format == SOUND_FORMAT_WAV) return FillWavHalf(ch);
    return 0;
}

// Writes only the first half's worth of decodeBuffer; decoded bytes beyond it are the carry for
// the next fill. A channel without a buffer answers 0, not an error.
int WriteSoundHalf(SoundChannel* ch)
{
    if (!ch->dsBuffer) return 0;
    int32_t half = ch->dsBufferSize / 2;
    if (AudioBufferWrite(ch->dsBuffer, uint32_t(ch->writeOffset), ch->decodeBuffer.get(), uint32_t(half)) != 0)
        return -3030;
    return 0;
}

int SeekChannel(SoundChannel* ch, int32_t ms)
{
    if (ch->format == SOUND_FORMAT_OGG) return SeekOggAt(ch, ms);
    if (ch->format == SOUND_FORMAT_WAV) return SeekWavChannel(ch, ms);
    return 0;
}

namespace {

// Fills the half that is not being played. With a half of 176400 bytes, playingHalf 1 and cursor
// 10000, the second half is filled at offset 176400; the first is filled again once the cursor has
// passed 176400. Each half is filled once, because playingHalf changes with it.
int RefillChannel(ObjectNode* node, SoundChannel* ch)
{
    if (g_quitRequested) {
        SilenceForQuit(node);
        return 0;
    }
    if (ch->state < SOUND_FADING_IN) return 0;
    if (ChannelCountsAsPaused(ch)) return SettlePausedChannel(node);
    if (!ch->dsBuffer) return -330;
    uint32_t cursor = 0;
    if (AudioBufferGetCursor(ch->dsBuffer, &cursor) != 0) return -340;
    uint32_t half = uint32_t(ch->dsBufferSize / 2);
    if (ch->playingHalf == 1 && cursor < half) {
        ch->playingHalf = 2;
        // Set before the fill, since WriteSoundHalf writes at this offset.
        ch->writeOffset = int32_t(half);
        return FillSoundHalf(ch);
    }
    if (ch->playingHalf == 2 && cursor > half) {
        ch->playingHalf = 1;
        ch->writeOffset = 0;
        return FillSoundHalf(ch);
    }
    return 0;
}

}  // namespace

// Works a node, then its children, then its next sibling. The first negative result ends the whole
// pass, leaving later channels without a refill.
int RefillSoundBuffers(ObjectNode* first)
{
    for (ObjectNode* node = first; node; node = node->nextSibling) {
        SoundChannel* ch = static_cast<SoundChannel*>(node->payload);
        if (ch && ch->state > SOUND_UNLOADED) {
            int result = RefillChannel(node, ch);
            if (result < 0) return result;
        }
        if (node->isFolder) {
            int result = RefillSoundBuffers(node->firstChild);
            if (result < 0) return result;
        }
    }
    return 0;
}

int StopSoundBuffer(SoundChannel* ch)
{
    if (!ch->dsBuffer) return 0;
    AudioBufferStop(ch->dsBuffer);
    return 1;
}

// Clearing the id and both pointers makes a second call harmless.
void ReleaseSoundBuffers(SoundChannel* ch)
{
    StopSoundBuffer(ch);
    if (ch->dsBuffer) AudioBufferRelease(ch->dsBuffer);
    ch->dsBuffer = 0;
    ch->decodeBuffer.reset();
    ch->carryBuffer.reset();
}

void UnloadSoundChannel(SoundChannel* ch)
{
    ReleaseSoundBuffers(ch);
    ch->image.reset();
    ch->imageSize = 0;
    // This pointed into the image just freed, so it must not outlive it.
    ch->wavData = nullptr;
    ch->wavDataSize = 0;
    ch->startMs = 0;
    ch->loopStartMs = 0;
}
