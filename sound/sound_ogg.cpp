// Ogg Vorbis channels: vorbisfile reads the image in memory through four callbacks, and is opened anew
// for every fill and every seek, so nothing of it lives between passes.
#include <algorithm>
#include <cstring>

#include <vorbis/vorbisfile.h>

#include "sound/sound_decode.h"
#include "sound/sound_stream.h"

namespace {

// Decodes a channel's Ogg image one half at a time. Opening reads the format and length and sizes
// the buffers; each fill or seek then works on a short-lived OggVorbis_File that ov_clear ends.
// Two positions matter: imageReadPos is the byte cursor vorbisfile moves through the callbacks,
// and decoderPos is the PCM frame carried from one opening to the next. A fill seeks to
// decoderPos, decodes through DecodeIntoHalf, stores the new frame and ends in WriteSoundHalf.
const ov_callbacks g_oggMemoryCallbacks = {ReadOggMemory, SeekOggMemory, CloseOggMemory, TellOggMemory};

int DecodeOggIntoHalf(SoundChannel* ch, OggVorbis_File* vf);
int SeekOggChannel(SoundChannel* ch, int32_t ms, OggVorbis_File* vf);

int OpenOggImage(SoundChannel* ch, OggVorbis_File* vf)
{
    // The last opening left the cursor wherever it stopped, and ov_open_callbacks expects the
    // stream's first header there.
    ch->imageReadPos = 0;
    return ov_open_callbacks(ch, vf, nullptr, 0, g_oggMemoryCallbacks);
}

int ReadOggChunk(SoundChannel* ch, void* ctx, uint8_t* dest, int32_t chunk)
{
    int bitstream = 0;
    // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples; ov_read may give fewer
    // bytes than chunk.
    long r = ov_read(static_cast<OggVorbis_File*>(ctx), reinterpret_cast<char*>(dest), chunk, 0, 2, 1, &bitstream);
    if (r >= 0) return int(r);
    // The decode buffer goes with the failure; the caller closes vorbisfile once.
    ch->decodeBuffer.reset();
    if (r == OV_HOLE) return -90001;
    if (r == OV_EBADLINK) return -90002;
    return int(r);
}

int SeekOggLoopStart(SoundChannel* ch, void* ctx)
{
    return SeekOggChannel(ch, ch->loopStartMs, static_cast<OggVorbis_File*>(ctx)) < 0 ? -4030 : 0;
}

}  // namespace

size_t ReadOggMemory(void* dest, size_t size, size_t count, void* channel)
{
    SoundChannel* ch = static_cast<SoundChannel*>(channel);
    if (size == 0 || ch->imageReadPos >= ch->imageSize) return 0;
    size_t left = size_t(ch->imageSize - ch->imageReadPos);
    // Dividing left avoids an overflow in size * count. With 10 bytes left, size 4 and count 5, 5
    // > 2 holds, so all 10 bytes are copied and 2 whole items are reported.
    size_t bytes = count > left / size ? left : size * count;
    std::memcpy(dest, ch->image.get() + ch->imageReadPos, bytes);
    ch->imageReadPos += int32_t(bytes);
    return bytes / size;
}

int SeekOggMemory(void* channel, ogg_int64_t offset, int whence)
{
    SoundChannel* ch = static_cast<SoundChannel*>(channel);
    int64_t base;
    if (whence == SEEK_SET) base = 0;
    else if (whence == SEEK_CUR) base = ch->imageReadPos;
    else if (whence == SEEK_END) base = ch->imageSize;
    else return -1;
    // Keeps base + offset within int64_t for whatever offset comes in.
    if (offset < -int64_t(INT32_MAX) * 2 || offset > int64_t(INT32_MAX) * 2) return -1;
    int64_t target = base + offset;
    // A target equal to imageSize is allowed, because vorbisfile seeks to the end to learn the
    // stream's length.
    if (target < 0 || target > ch->imageSize) return -1;
    ch->imageReadPos = int32_t(target);
    return 0;
}

// The channel owns the image, so ov_clear has nothing to free here.
int CloseOggMemory(void*) { return 1; }

long TellOggMemory(void* channel) { return static_cast<SoundChannel*>(channel)->imageReadPos; }

int OpenOggChannel(SoundChannel* ch)
{
    OggVorbis_File vf;
    if (OpenOggImage(ch, &vf) != 0) return -1030;
    int result = 0;
    vorbis_info* info = nullptr;
    if (!ov_seekable(&vf)) result = -1040;
    else if (ov_streams(&vf) > 1) result = -1045;
    else if (!(info = ov_info(&vf, -1))) result = -1050;
    if (result == 0) {
        ch->lengthMs = int64_t(ov_time_total(&vf, -1) * 1000.0);
        ch->endMs = int32_t(ch->lengthMs);
        SoundWaveFormat& w = ch->waveFormat;
        w.formatTag = 1;
        w.channels = uint16_t(info->channels);
        w.samplesPerSec = uint32_t(info->rate);
        w.bitsPerSample = 16;
        w.blockAlign = uint16_t(info->channels * 2);
        w.avgBytesPerSec = uint32_t(info->rate) * w.blockAlign;
        w.extraSize = 18;
        ch->bytesPerSecond = int64_t(w.blockAlign) * w.samplesPerSec;
        // Two seconds, one per half: 44100 Hz stereo gives 4 * 44100 = 176400 bytes a second and a
        // 352800-byte buffer.
        ch->dsBufferSize = int32_t(std::min<int64_t>(ch->bytesPerSecond * 2, INT32_MAX));
    }
    // info points into vf, so the format must be copied out before this.
    ov_clear(&vf);
    if (result != 0) return result;
    static const int32_t OGG_BUFFER_ERRORS[5] = {-1060, -1070, -1080, -1090, -1120};
    return AllocChannelBuffers(ch, OGG_BUFFER_ERRORS);
}

namespace {

int DecodeOggIntoHalf(SoundChannel* ch, OggVorbis_File* vf)
{
    HalfSource source{ReadOggChunk, SeekOggLoopStart, 32, vf};
    int n = DecodeIntoHalf(ch, source);
    if (n < 0) return n;
    ch->decoderPos = int32_t(ov_pcm_tell(vf));
    return n;
}

}  // namespace

int FillOggHalf(SoundChannel* ch)
{
    if (!ch->decodeBuffer || !ch->carryBuffer) return -3030;
    OggVorbis_File vf;
    if (OpenOggImage(ch, &vf) != 0) return -3010;
    // A failed seek skips the decoding but still reaches ov_clear.
    int result = ov_pcm_seek(&vf, ch->decoderPos) != 0 ? -3020 : DecodeOggIntoHalf(ch, &vf);
    ov_clear(&vf);
    if (result < 0) return result;
    return WriteSoundHalf(ch);
}

namespace {

int SeekOggChannel(SoundChannel* ch, int32_t ms, OggVorbis_File* vf)
{
    int32_t target = PrepareSeek(ch, ms);
    if (ov_time_seek(vf, target / 1000.0) != 0) return -2020;
    ch->decoderPos = int32_t(ov_pcm_tell(vf));
    return 0;
}

}  // namespace

int SeekOggAt(SoundChannel* ch, int32_t ms)
{
    OggVorbis_File vf;
    if (OpenOggImage(ch, &vf) != 0) return -2010;
    SeekOggChannel(ch, ms, &vf);
    ov_clear(&vf);
    return 0;
}
