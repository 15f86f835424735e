/*
 * Encodes 16-bit samples into an Ogg Vorbis image in memory and decodes such an image back,
 * without touching the disk. BuildOgg drives libvorbis and libogg as a chain: samples go into the
 * analysis state, blocks come out, become packets and then pages, which AppendPage copies to the
 * result. DecodeOggWhole goes the other way, with vorbisfile reading a MemoryImage through
 * callbacks that share its position.
 */
#include "tests/support/ogg_writer.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

namespace {

// A page's two pointers lead into the stream's own buffers, which later libogg calls reuse, so the
// bytes are copied at once.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

struct MemoryImage {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

// Works like fread: near the end it hands over what is left, and 0 there tells vorbisfile that the
// data have ended.
size_t ReadImage(void* dest, size_t size, size_t count, void* src)
{
    auto* m = static_cast<MemoryImage*>(src);
    size_t n = std::min(size * count, m->bytes->size() - m->pos);
    std::memcpy(dest, m->bytes->data() + m->pos, n);
    m->pos += n;
    return n / size;
}

int SeekImage(void* src, ogg_int64_t offset, int whence)
{
    auto* m = static_cast<MemoryImage*>(src);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->pos) : int64_t(m->bytes->size());
    m->pos = size_t(base + offset);
    return 0;
}

long TellImage(void* src) { return long(static_cast<MemoryImage*>(src)->pos); }

}  // namespace

std::vector<uint8_t> BuildOgg(const std::vector<int16_t>& samples, int channels, int rate, int serial)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, channels, rate, 0.4f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, comments, codes;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codes);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codes);
    std::vector<uint8_t> out;
    // The flush closes the header pages here, because Vorbis in Ogg requires the first audio
    // packet to start on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) AppendPage(out, page);

    const size_t frames = samples.size() / size_t(channels);
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // 2500 frames go in as 1024, 1024 and 452; the next round finds 0 left and reports the
        // end, which lets the encoder mark its last packet. The page with that mark ends the loop.
        size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; i++)
                for (int c = 0; c < channels; c++) buffer[c][i] = samples[(done + i) * size_t(channels) + size_t(c)] / 32768.0f;
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Each channel runs 0.5 radians ahead of the one before: in frame 0 the first gives 0 and the
// second 12000 * sin(0.5), cut to 5753.
std::vector<int16_t> SinePcm(uint32_t frames, int channels, int rate, double hz)
{
    std::vector<int16_t> out;
    for (uint32_t i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            out.push_back(int16_t(12000 * std::sin(2 * M_PI * hz * i / rate + c * 0.5)));
    return out;
}

std::vector<uint8_t> DecodeOggWhole(const std::vector<uint8_t>& image)
{
    MemoryImage m{&image, 0};
    // There is no close callback, as the image stays the caller's.
    ov_callbacks callbacks = {ReadImage, SeekImage, nullptr, TellImage};
    OggVorbis_File vf;
    std::vector<uint8_t> out;
    if (ov_open_callbacks(&m, &vf, nullptr, 0, callbacks) != 0) return out;
    char buffer[4096];
    int bitstream = 0;
    long r;
    while ((r = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &bitstream)) > 0) out.insert(out.end(), buffer, buffer + r);
    ov_clear(&vf);
    return out;
}
