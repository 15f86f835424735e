// The decoding loop that Ogg and WAV share: one half of decoded bytes from the carry, the pending
// silence and the source's chunks, with the end point, the loop count and the jump to the loop start.
#pragma once
#include <cstdint>

#include "sound/sound_channel.h"

struct HalfSource {
    // Up to `chunk` bytes into dest: the bytes read, 0 at the end of the stream, or a negative error.
    int (*read)(SoundChannel* ch, void* ctx, uint8_t* dest, int32_t chunk);
    // The jump to loopStartMs: 0 or a negative error.
    int (*seekLoopStart)(SoundChannel* ch, void* ctx);
    int32_t minChunk;  // a chunk shorter than this counts as the end
    void* ctx;
};

int DecodeIntoHalf(SoundChannel* ch, const HalfSource& source);
// What Ogg and WAV seeks share: the target held inside the sound, the silence before a
// negative target, and the stream position. Returns the target, 0 or above.
int32_t PrepareSeek(SoundChannel* ch, int32_t ms);
// The output buffer's format check and the carry and decode buffers with the output buffer; errors in
// the order carry present, carry memory, decode present, decode memory, output buffer.
int AllocChannelBuffers(SoundChannel* ch, const int32_t errors[5]);
// The clock for a stamp where 0 means "none": 1 in place of 0.
uint32_t StampNow();
