/*
 * Encodes a test movie of flat colours and a sine tone through FFmpeg. WriteMovieFile opens the
 * encoders and their streams, then the output file and its header; WriteAll makes picture and
 * sound frames in time order, flushes both encoders and writes the trailer. One Writer is passed
 * through these steps: it owns the FFmpeg objects, a single frame and packet reused for both
 * tracks, and the text of the error that stopped the work.
 */
#include "tests/support/movie_writer.h"

#include <cmath>
#include <cstdlib>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

const std::vector<uint32_t> MOVIE_COLOURS = {0xC03020, 0x20B040, 0x3050C0, 0xD0C040, 0x202020, 0xE0E0E0};

namespace {

struct RowCodecs {
    const char* muxer;
    const char* video;
    const char* audio;
    AVSampleFormat sampleFormat;
};

// The sample format must be one the row's audio encoder takes, and AudioFrame fills just S16 and
// FLTP.
RowCodecs CodecsOf(MovieRow row)
{
    switch (row) {
    case MOVIE_MPEG1_PS: return {"mpeg", "mpeg1video", "mp2", AV_SAMPLE_FMT_S16};
    case MOVIE_MPEG4_AVI: return {"avi", "mpeg4", "pcm_s16le", AV_SAMPLE_FMT_S16};
    case MOVIE_VP8_WEBM: return {"webm", "libvpx", "libvorbis", AV_SAMPLE_FMT_FLTP};
    case MOVIE_THEORA_OGG: return {"ogg", "libtheora", "libvorbis", AV_SAMPLE_FMT_FLTP};
    }
    return {"mpeg", "mpeg1video", "mp2", AV_SAMPLE_FMT_S16};
}

struct Writer {
    AVFormatContext* out = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* toYuv = nullptr;
    std::string error;

    // The output file is closed before the context that holds its handle is freed. This runs as
    // WriteMovieFile returns, so the caller finds the file closed.
    ~Writer()
    {
        sws_freeContext(toYuv);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (out) {
            if (out->pb) avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }

    bool Fail(const std::string& why)
    {
        error = why;
        return false;
    }

    // Moves the packets that are ready from the encoder to the muxer. EAGAIN means the encoder
    // wants more input and EOF that it is flushed; both end the loop normally.
    bool Drain(AVCodecContext* codec, AVStream* stream)
    {
        for (;;) {
            int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return Fail("receive packet");
            // The muxer may have changed the stream's time base when the header was written. From
            // 1/25 to 1/90000, pts 3 becomes 10800.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(out, packet) < 0) return Fail("write packet");
        }
    }

    // A null frame flushes the encoder; no more frames can be sent after that.
    bool Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* f)
    {
        if (avcodec_send_frame(codec, f) < 0) return Fail("send frame");
        return Drain(codec, stream);
    }
};

// Flags and quality must be set before avcodec_open2, and the stream's parameters copied after it,
// since opening fills in the codec's extra data.
bool OpenVideo(Writer& w, const MovieSpec& spec, const RowCodecs& c)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(c.video);
    if (!codec) return w.Fail(std::string("no encoder ") + c.video);
    w.video = avcodec_alloc_context3(codec);
    w.video->width = spec.width, w.video->height = spec.height;
    w.video->time_base = {1, spec.fps};
    w.video->framerate = {spec.fps, 1};
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    w.video->gop_size = 10;
    w.video->max_b_frames = 0;
    w.video->bit_rate = 4000000;
    // Near-lossless quality, so flat colours come back within a few levels.
    w.video->flags |= AV_CODEC_FLAG_QSCALE;
    w.video->global_quality = FF_QP2LAMBDA * 2;
    // For VP8 the quality is held by quantiser limits instead of a fixed scale.
    if (spec.row == MOVIE_VP8_WEBM) {
        w.video->flags &= ~AV_CODEC_FLAG_QSCALE;
        w.video->qmin = 0, w.video->qmax = 4;
    }
    // libtheora takes this as a quality from 0 to 10 where more is better, the reverse of a
    // quantiser.
    if (spec.row == MOVIE_THEORA_OGG) w.video->global_quality = FF_QP2LAMBDA * 10;
    // Such containers keep the codec headers once in the file header, not in the packets.
    if (w.out->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, codec, nullptr) < 0) return w.Fail("open video encoder");
    w.videoStream = avformat_new_stream(w.out, nullptr);
    w.videoStream->time_base = w.video->time_base;
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
    w.toYuv = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGB24, spec.width, spec.height, AV_PIX_FMT_YUV420P,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
    return w.toYuv != nullptr || w.Fail("scaler");
}

bool OpenAudio(Writer& w, const MovieSpec& spec, const RowCodecs& c)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(c.audio);
    if (!codec) return w.Fail(std::string("no encoder ") + c.audio);
    w.audio = avcodec_alloc_context3(codec);
    w.audio->sample_rate = spec.soundRate;
    w.audio->sample_fmt = c.sampleFormat;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&w.audio->ch_layout, &stereo);
    w.audio->bit_rate = spec.row == MOVIE_MPEG1_PS ? 256000 : 160000;
    // One tick is one sample, so the pts that AudioFrame sets is a sample number.
    w.audio->time_base = {1, spec.soundRate};
    if (w.out->oformat->flags & AVFMT_GLOBALHEADER) w.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.audio, codec, nullptr) < 0) return w.Fail("open audio encoder");
    w.audioStream = avformat_new_stream(w.out, nullptr);
    w.audioStream->time_base = w.audio->time_base;
    avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
    return true;
}

bool VideoFrame(Writer& w, const MovieSpec& spec, int index)
{
    // With 10 frames a colour, frame 25 shows colours[2]; the list starts over when it runs out.
    // framesPerColour must not be 0, nor the list empty.
    uint32_t colour = spec.colours[size_t(index / spec.framesPerColour) % spec.colours.size()];
    std::vector<uint8_t> rgb(size_t(spec.width) * spec.height * 3);
    for (size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = uint8_t(colour >> 16), rgb[i + 1] = uint8_t(colour >> 8), rgb[i + 2] = uint8_t(colour);
    // A corner block that changes every frame, so that no encoder takes a frame for a repeat of the last.
    for (int y = 0; y < 8 && y < spec.height; y++)
        for (int x = 0; x < 8 && x < spec.width; x++) rgb[(size_t(y) * spec.width + x) * 3] = uint8_t(index * 37);
    av_frame_unref(w.frame);
    w.frame->format = AV_PIX_FMT_YUV420P;
    w.frame->width = spec.width, w.frame->height = spec.height;
    if (av_frame_get_buffer(w.frame, 0) < 0) return w.Fail("frame buffer");
    const uint8_t* src[1] = {rgb.data()};
    int srcStride[1] = {spec.width * 3};
    sws_scale(w.toYuv, src, srcStride, 0, spec.height, w.frame->data, w.frame->linesize);
    w.frame->pts = index;
    return w.Encode(w.video, w.videoStream, w.frame);
}

bool AudioFrame(Writer& w, const MovieSpec& spec, int64_t first, int count)
{
    av_frame_unref(w.frame);
    w.frame->format = w.audio->sample_fmt;
    w.frame->nb_samples = count;
    w.frame->sample_rate = spec.soundRate;
    av_channel_layout_copy(&w.frame->ch_layout, &w.audio->ch_layout);
    if (av_frame_get_buffer(w.frame, 0) < 0) return w.Fail("audio buffer");
    for (int i = 0; i < count; i++) {
        // The phase comes from the absolute sample number, so the tone runs on without a jump
        // between chunks.
        double v = 0.5 * std::sin(2 * M_PI * spec.toneHz * double(first + i) / spec.soundRate);
        // FLTP keeps a plane for each channel; S16 interleaves left and right in one.
        if (w.audio->sample_fmt == AV_SAMPLE_FMT_FLTP) {
            reinterpret_cast<float*>(w.frame->data[0])[i] = float(v);
            reinterpret_cast<float*>(w.frame->data[1])[i] = float(v);
        } else {
            int16_t s = int16_t(std::lround(v * 32767));
            reinterpret_cast<int16_t*>(w.frame->data[0])[2 * i] = s;
            reinterpret_cast<int16_t*>(w.frame->data[0])[2 * i + 1] = s;
        }
    }
    w.frame->pts = first;
    return w.Encode(w.audio, w.audioStream, w.frame);
}

bool WriteAll(Writer& w, const MovieSpec& spec)
{
    const int videoFrames = spec.picture ? int(spec.colours.size()) * spec.framesPerColour : 0;
    // A negative soundSeconds means as long as the picture, or one second when there is no
    // picture.
    double seconds = spec.soundSeconds >= 0 ? spec.soundSeconds : (spec.picture ? double(videoFrames) / spec.fps : 1.0);
    const int64_t soundSamples = w.audio ? int64_t(seconds * spec.soundRate) : 0;
    const int chunk = w.audio && w.audio->frame_size > 0 ? w.audio->frame_size : 1024;
    int nextVideo = 0;
    int64_t nextSample = 0;
    while (nextVideo < videoFrames || nextSample < soundSamples) {
        // The track that is behind in time goes next, and picture wins a tie. At 25 fps with
        // chunks of 1152 samples at 44100 Hz the order is picture 0, sound at 0 and 26 ms, then
        // picture 1 at 40 ms. A finished track gets 1e30, so it is not chosen while the other has
        // work.
        double videoTime = nextVideo < videoFrames ? double(nextVideo) / spec.fps : 1e30;
        double soundTime = nextSample < soundSamples ? double(nextSample) / spec.soundRate : 1e30;
        if (videoTime <= soundTime) {
            if (!VideoFrame(w, spec, nextVideo++)) return false;
        } else {
            int count = int(std::min<int64_t>(chunk, soundSamples - nextSample));
            // Encoders with a fixed frame size take only whole frames but the last.
            if (!AudioFrame(w, spec, nextSample, count)) return false;
            nextSample += count;
        }
    }
    // Both encoders must be emptied before the trailer, or the packets they hold back would be
    // lost.
    if (w.video && !w.Encode(w.video, w.videoStream, nullptr)) return false;
    if (w.audio && !w.Encode(w.audio, w.audioStream, nullptr)) return false;
    return av_write_trailer(w.out) == 0 || w.Fail("trailer");
}

}  // namespace

const char* MovieRowName(MovieRow row)
{
    // Indexed by the enum's value, so the order must follow MovieRow.
    static const char* const NAMES[] = {"Mpeg1Ps", "Mpeg4Avi", "Vp8Webm", "TheoraOgg"};
    return NAMES[row];
}

const char* MovieRowExtension(MovieRow row)
{
    static const char* const EXTENSIONS[] = {"mpg", "avi", "webm", "ogv"};
    return EXTENSIONS[row];
}

int WriteMovieFile(const std::string& path, const MovieSpec& spec, std::string* error)
{
    av_log_set_level(AV_LOG_ERROR);
    Writer w;
    const RowCodecs c = CodecsOf(spec.row);
    bool ok = avformat_alloc_output_context2(&w.out, nullptr, c.muxer, path.c_str()) >= 0 && w.out;
    if (!ok) w.error = "muxer";
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    // Each && stops at the first failure, so w.error names the step that failed. The streams must
    // exist before the header is written. A toneHz of 0 or less gives a movie without sound.
    ok = ok && (!spec.picture || OpenVideo(w, spec, c)) && (spec.toneHz <= 0 || OpenAudio(w, spec, c));
    ok = ok && (avio_open(&w.out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 || w.Fail("open file"));
    ok = ok && (avformat_write_header(w.out, nullptr) >= 0 || w.Fail("header"));
    ok = ok && WriteAll(w, spec);
    if (!ok && error) *error = w.error;
    return ok ? 0 : -1;
}
