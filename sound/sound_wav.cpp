// PCM WAV channels: the image is checked by a chunk walk as a RIFF reader descends it, then the "fmt "
// and "data" chunks are found directly in the image, and decoding copies the data chunk's bytes.
#include <algorithm>
#include <cstring>

#include "common/le_load.h"
#include "sound/sound_decode.h"
#include "sound/sound_stream.h"

namespace {

// Checks an in-memory WAV image, points the channel at its sample bytes and then serves them by
// plain copying. OpenWavChannel must succeed first: it fills the format, rate and buffer fields
// that decoding and seeking read. FillWavHalf then decodes one half through ReadWavChunk and
// passes it on with WriteSoundHalf. decoderPos is the shared byte offset into the data, moved
// forward by reads and set anew by seeks.
constexpr uint32_t FMT_COPY_BYTES = 18;

bool IdAt(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The walk a RIFF reader makes: "RIFF" of form "WAVE", "fmt " first and whole, then chunks up to "data".
int ValidateWavImage(const uint8_t* image, size_t size)
{
    if (size == 0) return -10030;
    if (size < 12 || !IdAt(image, "RIFF")) return -10040;
    if (!IdAt(image + 8, "WAVE")) return -10050;
    if (size < 20 || !IdAt(image + 12, "fmt ")) return -10060;
    // Held in 64 bits so that 20 + fmtSize cannot wrap for sizes near 4 GiB and slip past the
    // bound.
    uint64_t fmtSize = LoadU32Le(image + 16);
    if (20 + fmtSize > size) return -10080;
    uint8_t fmt[FMT_COPY_BYTES] = {};
    std::memcpy(fmt, image + 20, size_t(std::min<uint64_t>(fmtSize, FMT_COPY_BYTES)));
    uint64_t pos = 20 + fmtSize + (fmtSize & 1);
    for (;;) {
        if (pos + 8 > size) return -10070;
        if (IdAt(image + pos, "data")) break;
        pos += 8 + uint64_t(LoadU32Le(image + pos + 4)) + (LoadU32Le(image + pos + 4) & 1);
    }
    // Tested after the walk, so a non-PCM image without a data chunk gives -10070, not -10200.
    if (LoadU16Le(fmt) != 1) return -10200;
    return 0;
}

int ReadWavChunk(SoundChannel* ch, void*, uint8_t* dest, int32_t chunk)
{
    int32_t left = ch->wavDataSize - ch->decoderPos;
    if (left <= 0) return 0;
    int32_t r = std::min(chunk, left);
    std::memcpy(dest, ch->wavData + ch->decoderPos, size_t(r));
    ch->decoderPos += r;
    return r;
}

int SeekWavLoopStart(SoundChannel* ch, void*) { return SeekWavChannel(ch, ch->loopStartMs); }

}  // namespace

int FindRiffWaveChunks(const uint8_t* image, size_t size, RiffWaveChunks* out)
{
    *out = RiffWaveChunks{};
    if (size < 12 || !IdAt(image, "RIFF") || !IdAt(image + 8, "WAVE")) return -1;
    for (uint64_t pos = 12; pos + 8 <= size;) {
        uint32_t chunkSize = LoadU32Le(image + pos + 4);
        uint64_t body = pos + 8;
        // A data chunk that declares 1000 bytes with 600 left in the image is taken as 600.
        uint32_t held = uint32_t(std::min<uint64_t>(chunkSize, size - body));
        if (IdAt(image + pos, "fmt ") && !out->fmt) {
            // OpenWavChannel reads as far as the two bytes of blockAlign at offset 12, hence 14.
            if (chunkSize < 14 || held < 14) return -1;
            out->fmt = image + body;
            out->fmtSize = held;
        } else if (IdAt(image + pos, "data") && !out->data) {
            out->data = image + body;
            out->dataSize = held;
        }
        if (out->fmt && out->data) return 0;
        // Steps by the declared size plus a pad byte when it is odd: a 5-byte body advances 14 in
        // all.
        pos = body + chunkSize + (chunkSize & 1);
    }
    return -1;
}

int OpenWavChannel(SoundChannel* ch)
{
    const uint8_t* image = ch->image.get();
    size_t size = size_t(std::max(ch->imageSize, 0));
    int result = ValidateWavImage(image, size);
    if (result != 0) return result;
    RiffWaveChunks chunks;
    // Fails here when "fmt " is shorter than 14 bytes, which the first walk accepts.
    if (FindRiffWaveChunks(image, size, &chunks) != 0) return -10090;
    SoundWaveFormat& w = ch->waveFormat;
    w.formatTag = LoadU16Le(chunks.fmt);
    w.channels = LoadU16Le(chunks.fmt + 2);
    w.samplesPerSec = LoadU32Le(chunks.fmt + 4);
    w.avgBytesPerSec = LoadU32Le(chunks.fmt + 8);
    w.blockAlign = LoadU16Le(chunks.fmt + 12);
    w.bitsPerSample = chunks.fmtSize >= 16 ? LoadU16Le(chunks.fmt + 14) : 0;
    w.extraSize = 0;
    double bytesPerSecond = double(w.blockAlign) * w.samplesPerSec;
    // At 176400 bytes per second, 441000 data bytes give 2500 ms; a zero rate gives 0 instead of a
    // division by zero.
    ch->lengthMs = bytesPerSecond == 0 ? 0 : int64_t(chunks.dataSize / bytesPerSecond * 1000.0);
    ch->endMs = int32_t(std::min<int64_t>(ch->lengthMs, INT32_MAX));
    // Points into ch->image, so the image must stay in place for as long as the channel is read.
    ch->wavData = chunks.data;
    ch->wavDataSize = int32_t(std::min<uint32_t>(chunks.dataSize, INT32_MAX));
    ch->bytesPerSecond = int64_t(w.blockAlign) * w.samplesPerSec;
    ch->dsBufferSize = int32_t(std::min<int64_t>(ch->bytesPerSecond * 2, INT32_MAX));
    static const int32_t WAV_BUFFER_ERRORS[5] = {-10500, -10510, -10520, -10530, -10560};
    return AllocChannelBuffers(ch, WAV_BUFFER_ERRORS);
}

int DecodeWavIntoHalf(SoundChannel* ch)
{
    HalfSource source{ReadWavChunk, SeekWavLoopStart, 1, nullptr};
    return DecodeIntoHalf(ch, source);
}

int FillWavHalf(SoundChannel* ch)
{
    if (!ch->decodeBuffer || !ch->carryBuffer) return -3030;
    int n = DecodeWavIntoHalf(ch);
    if (n < 0) return n;
    return WriteSoundHalf(ch);
}

int SeekWavChannel(SoundChannel* ch, int32_t ms)
{
    int32_t target = PrepareSeek(ch, ms);
    const int64_t align = std::max<int64_t>(ch->waveFormat.blockAlign, 1);
    int64_t offset = int64_t(target) * ch->bytesPerSecond / 1000;
    // At 176400 bytes per second with 4-byte blocks, 5 ms is byte 882, rounded down to 880 so that
    // no block is split.
    offset -= offset % align;
    // A target at or past the end steps back one block: 1000 bytes with an align of 4 give 996.
    ch->decoderPos = offset >= ch->wavDataSize ? int32_t(std::max<int64_t>(ch->wavDataSize - align, 0)) : int32_t(offset);
    return 0;
}
