// The reference decode of a movie file and the measures tests take of pictures and sound.
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "tests/support/movie_writer.h"

namespace {

// Owns the FFmpeg objects of one decode, so the early returns of DecodeMovieReference release
// whatever was made so far; the free calls accept null.
struct Reference {
    AVFormatContext* in = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int videoStream = -1, audioStream = -1;
    int width = 0, height = 0;
    int64_t originMs = 0;
    double timeBaseMs = 0;

    ~Reference()
    {
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&in);
    }
};

// Opens a decoder for the best stream of a type. Null means no such stream or a decoder that would
// not open, and the caller then goes on without that track.
AVCodecContext* Open(AVFormatContext* in, AVMediaType type, int* index)
{
    const AVCodec* codec = nullptr;
    *index = av_find_best_stream(in, type, -1, -1, &codec, 0);
    if (*index < 0) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (type == AVMEDIA_TYPE_VIDEO) c->thread_count = 0;
    avcodec_parameters_to_context(c, in->streams[*index]->codecpar);
    if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
    return c;
}

// Scales the frame to the asked size and keeps just its centre pixel as 0x00RRGGBB, with its time
// counted from the stream's start.
void TakePicture(Reference& r, ReferenceTrack* out)
{
    r.scaler = sws_getCachedContext(r.scaler, r.frame->width, r.frame->height, AVPixelFormat(r.frame->format), r.width,
                                    r.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    std::vector<uint8_t> bgra(size_t(r.width) * r.height * 4);
    uint8_t* dst[4] = {bgra.data()};
    int stride[4] = {r.width * 4};
    sws_scale(r.scaler, r.frame->data, r.frame->linesize, 0, r.frame->height, dst, stride);
    // For 64 x 48 this is row 24, column 32, at byte 6272. BGRA order puts red at p[2].
    const uint8_t* p = bgra.data() + (size_t(r.height / 2) * r.width + r.width / 2) * 4;
    int64_t t = r.frame->best_effort_timestamp;
    // A frame without a timestamp is placed one frame length after the last, or at 0 if it is the
    // first. In a 1/90000 time base, 3600 becomes 40 ms before the origin is taken off.
    int64_t ms = t == AV_NOPTS_VALUE ? (out->frames.empty() ? 0 : out->frames.back().timeMs + out->frameMs)
                                      : int64_t(std::llround(double(t) * r.timeBaseMs)) - r.originMs;
    out->frames.push_back({ms, uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]});
}

// Appends the frame as interleaved 16-bit stereo; a null frame draws out what the resampler still
// holds.
void TakeSound(Reference& r, const AVFrame* f, ReferenceTrack* out)
{
    // An upper bound: the vector grows by this much and is cut to the real count after the
    // conversion.
    int room = swr_get_out_samples(r.resampler, f ? f->nb_samples : 0);
    if (room <= 0) return;
    size_t at = out->sound.size();
    out->sound.resize(at + size_t(room) * 2);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out->sound.data() + at);
    int got = swr_convert(r.resampler, &dst, room, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                          f ? f->nb_samples : 0);
    out->sound.resize(at + size_t(got > 0 ? got : 0) * 2);
}

void Receive(Reference& r, AVCodecContext* c, bool picture, ReferenceTrack* out)
{
    while (avcodec_receive_frame(c, r.frame) == 0) {
        if (picture) TakePicture(r, out);
        else TakeSound(r, r.frame, out);
        av_frame_unref(r.frame);
    }
}

}  // namespace

// Returns -1 if the file cannot be opened or probed, or the resampler cannot be set up. Packets a
// decoder refuses are skipped.
int DecodeMovieReference(const std::string& path, int width, int height, ReferenceTrack* out)
{
    av_log_set_level(AV_LOG_ERROR);
    Reference r;
    r.width = width, r.height = height;
    if (avformat_open_input(&r.in, path.c_str(), nullptr, nullptr) < 0) return -1;
    if (avformat_find_stream_info(r.in, nullptr) < 0) return -1;
    r.video = Open(r.in, AVMEDIA_TYPE_VIDEO, &r.videoStream);
    r.audio = Open(r.in, AVMEDIA_TYPE_AUDIO, &r.audioStream);
    if (r.video) {
        const AVStream* s = r.in->streams[r.videoStream];
        r.timeBaseMs = av_q2d(s->time_base) * 1000;
        if (s->start_time != AV_NOPTS_VALUE) r.originMs = int64_t(std::llround(double(s->start_time) * r.timeBaseMs));
        AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
        // 25 frames a second give 40 ms, 30 give 33; 40 also stands in for an unknown rate.
        out->frameMs = rate.num > 0 ? int(std::lround(1000 / av_q2d(rate))) : 40;
    }
    if (r.audio) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&r.resampler, &stereo, AV_SAMPLE_FMT_S16, 44100, &r.audio->ch_layout,
                                r.audio->sample_fmt, r.audio->sample_rate, 0, nullptr) < 0 ||
            swr_init(r.resampler) < 0)
            return -1;
    }
    r.frame = av_frame_alloc();
    r.packet = av_packet_alloc();
    while (av_read_frame(r.in, r.packet) >= 0) {
        bool picture = r.packet->stream_index == r.videoStream;
        AVCodecContext* c = picture ? r.video : r.packet->stream_index == r.audioStream ? r.audio : nullptr;
        if (c && avcodec_send_packet(c, r.packet) >= 0) Receive(r, c, picture, out);
        av_packet_unref(r.packet);
    }
    // A null packet makes the decoder hand over the frames it held back. The resampler is flushed
    // last, after the audio decoder's final frames have gone into it.
    if (r.video && avcodec_send_packet(r.video, nullptr) >= 0) Receive(r, r.video, true, out);
    if (r.audio && avcodec_send_packet(r.audio, nullptr) >= 0) Receive(r, r.audio, false, out);
    if (r.audio) TakeSound(r, nullptr, out);
    return 0;
}

// Counts rises through zero on the left channel: n rises span n - 1 periods. 11 rises over 1000
// frames at 44100 give 10 * 44100 / 1000 = 441 Hz.
double ToneFrequency(const std::vector<int16_t>& stereo, size_t firstFrame, size_t frames, int rate)
{
    size_t end = std::min(stereo.size() / 2, firstFrame + frames);
    int crossings = 0;
    size_t firstCross = 0, lastCross = 0;
    for (size_t i = firstFrame + 1; i < end; i++) {
        if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) {
            if (crossings == 0) firstCross = i;
            lastCross = i;
            crossings++;
        }
    }
    // No whole period was seen, and the distance below would be 0.
    if (crossings < 2) return 0;
    return double(crossings - 1) * rate / double(lastCross - firstCross);
}

// Compares the three low bytes one by one, ignoring the top one. The limit is inclusive: with 8
// levels, 0xC0 matches 0xB8 but not 0xB7.
bool ColoursClose(uint32_t a, uint32_t b, int levels)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > levels || d < -levels) return false;
    }
    return true;
}
