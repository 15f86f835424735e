// Decoding one half. A half is one second of the sound (bytesPerSecond); reads may run up to one chunk
// past it, and those bytes are carried into the next half so that halves join without a gap.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/audio.h"
#include "platform/clock.h"
#include "sound/sound_decode.h"
#include "sound/sound_stream.h"

namespace {

// Unsigned 8-bit samples are silent at 0x80, signed 16-bit ones at 0.
int SilenceByte(const SoundChannel* ch) { return ch->waveFormat.bitsPerSample == 8 ? 0x80 : 0x00; }

// Fills the rest of the half with silence and makes every later fill silence too.
int32_t EndLastPlay(SoundChannel* ch, uint8_t* buffer, int32_t n, int32_t half)
{
    ch->loopsLeft = 1;
    std::memset(buffer + n, SilenceByte(ch), size_t(half - n));
    return half;
}

}  // namespace

int DecodeIntoHalf(SoundChannel* ch, const HalfSource& source)
{
    const int32_t half = int32_t(ch->bytesPerSecond);
    const int32_t align = std::max<int32_t>(ch->waveFormat.blockAlign, 1);
    uint8_t* buffer = ch->decodeBuffer.get();
    std::memcpy(buffer, ch->carryBuffer.get(), size_t(ch->carryBytes));
    int32_t n = ch->carryBytes;
    int32_t produced = 0;
    // A loop that yields nothing between its jump and the next end would jump for ever: it ends the play.
    bool looped = false, yieldedSinceLoop = false;
    while (n < half) {
        if (ch->pendingSilence > 0) {
            int32_t s = int32_t(std::min<int64_t>(ch->pendingSilence, half - n));
            std::memset(buffer + n, SilenceByte(ch), size_t(s));
            ch->pendingSilence -= s;
            n += s;
            produced += s;
            continue;
        }
        int64_t limit = int64_t(ch->endMs) * ch->bytesPerSecond / 1000;
        int64_t pos = int64_t(ch->producedBytes) + produced;
        int64_t chunk = SOUND_CHUNK_BYTES;
        if (pos + SOUND_CHUNK_BYTES >= limit) {
            chunk = limit - pos;
            if (chunk > 0) chunk -= chunk % align;
        }
        int r = 0;
        if (chunk >= source.minChunk) {
            r = source.read(ch, source.ctx, buffer + n, int32_t(chunk));
            if (r < 0) return r;
        }
        if (r > 0) {
            n += r;
            produced += r;
            yieldedSinceLoop = true;
            continue;
        }
        if (ch->loopsLeft == 1 || (looped && !yieldedSinceLoop)) {
            n = EndLastPlay(ch, buffer, n, half);
            break;
        }
        if (ch->loopsLeft != 0) ch->loopsLeft--;
        if (ch->loopStartMs >= ch->endMs) ch->loopStartMs = 0;
        int rs = source.seekLoopStart(ch, source.ctx);
        if (rs < 0) return rs;
        produced = 0;
        looped = true;
        yieldedSinceLoop = false;
    }
    ch->producedBytes += produced;
    ch->carryBytes = n - half;
    if (ch->carryBytes > 0) std::memcpy(ch->carryBuffer.get(), buffer + half, size_t(ch->carryBytes));
    else ch->carryBytes = 0;
    return n;
}

int32_t PrepareSeek(SoundChannel* ch, int32_t ms)
{
    int64_t target = ms;
    if (target >= ch->lengthMs) target = ch->lengthMs - 10;
    const int64_t align = std::max<int64_t>(ch->waveFormat.blockAlign, 1);
    if (target < 0) {
        int64_t silence = ch->pendingSilence + (-target) * ch->bytesPerSecond / 1000;
        ch->pendingSilence = silence - silence % align;
    }
    ch->producedBytes = int32_t(target * ch->bytesPerSecond / 1000);
    return int32_t(std::max<int64_t>(target, 0));
}

int AllocChannelBuffers(SoundChannel* ch, const int32_t errors[5])
{
    const SoundWaveFormat& w = ch->waveFormat;
    AudioFormat format{w.channels, w.bitsPerSample, w.samplesPerSec, w.blockAlign};
    // A format the output cannot play is refused before its buffers are sized from it.
    if (!AudioFormatValid(format, uint64_t(ch->bytesPerSecond) * 2)) return errors[4];
    if (ch->carryBuffer) return errors[0];
    ch->carryBuffer.reset(new (std::nothrow) uint8_t[SOUND_CHUNK_BYTES]);
    if (!ch->carryBuffer) return errors[1];
    if (ch->decodeBuffer) return errors[2];
    size_t decodeBytes = size_t(ch->bytesPerSecond) + SOUND_CHUNK_BYTES;
    ch->decodeBuffer.reset(new (std::nothrow) uint8_t[decodeBytes]);
    if (!ch->decodeBuffer) return errors[3];
    std::memset(ch->decodeBuffer.get(), SilenceByte(ch), decodeBytes);
    if (g_directSound) {
        ch->dsBuffer = AudioBufferCreate(format, uint32_t(ch->dsBufferSize));
        if (ch->dsBuffer == 0) return errors[4];
    }
    return 0;
}

uint32_t StampNow()
{
    uint32_t now = ClockNowMs();
    return now ? now : 1;
}
