// Decoding a movie: packets are read from its one file and sent to the picture's and the sound's
// decoders; pictures are converted to BGRA at the area's size and wait for their time, sound is
// resampled to 16-bit stereo at the output rate and written ahead of the buffer's cursor. Damaged packets
// are skipped; the end of the readable data is the end of the movie.
#include "movie_decode.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "../audio.h"
#include "../child_area.h"
#include "../clock.h"
#include "../events.h"

namespace {

constexpr int SOUND_AHEAD_MS = 400;
constexpr int PACKETS_PER_STEP = 64;
constexpr int STEP_MAX_SLEEP_MS = 10;
constexpr size_t FRAMES_AHEAD = 2;
constexpr size_t FRAMES_LATE_MAX = 16;
constexpr int MAX_DRAIN_CALLS = 4096;

uint64_t FramesOfMs(int64_t ms) { return uint64_t(ms) * AUDIO_OUTPUT_RATE / 1000; }

// Queues a decoded picture with its time in ms from the movie's start.
void QueuePicture(Movie& m, AVFrame* frame)
{
    int64_t t = frame->best_effort_timestamp;
    int64_t ms = 0;
    if (t == AV_NOPTS_VALUE) ms = m.lastFrameMs < 0 ? 0 : m.lastFrameMs + int64_t(std::lround(m.frameMs));
    else ms = int64_t(std::llround(double(t) * m.timeBaseMs)) - m.originMs;
    ms = std::max<int64_t>(ms, 0);
    m.lastFrameMs = ms;
    MovieFrame queued;
    queued.timeMs = ms;
    queued.frame.reset(av_frame_alloc());
    if (!queued.frame) return;
    av_frame_move_ref(queued.frame.get(), frame);
    m.frames.push_back(std::move(queued));
}

// Converts a picture to BGRA at the area's size (its own size without an area) into m.picture.
bool ConvertPicture(Movie& m, const AVFrame* frame, int* width, int* height)
{
    const int w = m.areaWidth > 0 ? m.areaWidth : frame->width;
    const int h = m.areaHeight > 0 ? m.areaHeight : frame->height;
    m.scaler = sws_getCachedContext(m.scaler, frame->width, frame->height, AVPixelFormat(frame->format), w, h,
                                    AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m.scaler) return false;
    m.picture.resize(size_t(w) * size_t(h) * 4);
    uint8_t* dst[4] = {m.picture.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    if (sws_scale(m.scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0) return false;
    *width = w, *height = h;
    return true;
}

void ResampleSound(Movie& m, AVFrame* frame)
{
    if (!m.resampler) return;
    // A frame whose layout, format or rate differs from what the resampler was made for gets a resampler of
    // its own kind; one that none can take is left out of the sound.
    if (frame && (frame->format != m.soundFormat || frame->sample_rate != m.soundRate ||
                  av_channel_layout_compare(&frame->ch_layout, m.soundLayout) != 0) &&
        !MakeResampler(m, frame->ch_layout, frame->format, frame->sample_rate))
        return;
    int room = swr_get_out_samples(m.resampler, frame ? frame->nb_samples : 0);
    if (room <= 0) return;
    size_t at = m.pending.size();
    m.pending.resize(at + size_t(room) * 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(m.pending.data() + at);
    int got = swr_convert(m.resampler, &out, room, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                          frame ? frame->nb_samples : 0);
    m.pending.resize(at + size_t(std::max(got, 0)) * 2);
    if (m.buffer == 0) {
        // No output: only the sound's length counts.
        m.soundFrames += uint64_t(std::max(got, 0));
        m.pending.clear();
    }
}

// Takes what the decoder has; at its end marks the stream done.
void ReceiveFrames(Movie& m, AVCodecContext* codec, bool picture)
{
    for (;;) {
        int r = avcodec_receive_frame(codec, m.frame);
        if (r == AVERROR(EAGAIN)) return;
        if (r == AVERROR_EOF) {
            if (picture) m.videoDone = true;
            else {
                ResampleSound(m, nullptr);
                m.audioDone = true;
            }
            return;
        }
        if (r < 0) return;  // a damaged frame: skipped, the decoder goes on with the next packet
        if (picture) QueuePicture(m, m.frame);
        else ResampleSound(m, m.frame);
        av_frame_unref(m.frame);
    }
}

void SendPacket(Movie& m, AVCodecContext* codec, const AVPacket* packet, bool picture)
{
    if (!codec) return;
    // A packet the decoder refuses is skipped; a full decoder is emptied first.
    if (avcodec_send_packet(codec, packet) == AVERROR(EAGAIN)) {
        ReceiveFrames(m, codec, picture);
        avcodec_send_packet(codec, packet);
    }
    ReceiveFrames(m, codec, picture);
}

uint64_t FramesMixed(const Movie& m)
{
    uint64_t mixed = 0;
    if (m.buffer) AudioBufferGetFramesMixed(m.buffer, &mixed);
    return mixed;
}

// Pictures are read ahead until FRAMES_AHEAD wait, and further while every waiting one is already due
// (the decoder is behind the clock): the late ones are then dropped without being converted.
bool NeedsMore(const Movie& m, int64_t clock)
{
    if (m.video && !m.videoDone) {
        if (m.frames.size() < FRAMES_AHEAD) return true;
        if (m.frames.size() < FRAMES_LATE_MAX && m.frames.back().timeMs <= clock) return true;
    }
    if (!m.audio || m.audioDone) return false;
    if (m.buffer == 0) return !m.video || m.videoDone;  // only its length counts
    uint64_t queued = m.framesWritten + m.pending.size() / 2;
    return queued < FramesMixed(m) + FramesOfMs(SOUND_AHEAD_MS);
}

void ReadAhead(Movie& m)
{
    const int64_t clock = MovieClockLocked(m);
    for (int n = 0; n < PACKETS_PER_STEP && NeedsMore(m, clock); n++) {
        if (m.demuxDone) {
            // Draining: the decoders give what they hold, then their end; one that keeps failing instead
            // is taken as ended, so every movie ends.
            if (m.video && !m.videoDone) SendPacket(m, m.video, nullptr, true);
            if (m.audio && !m.audioDone) SendPacket(m, m.audio, nullptr, false);
            if (++m.drainCalls > MAX_DRAIN_CALLS) m.videoDone = m.audioDone = true;
            continue;
        }
        if (av_read_frame(m.format, m.packet) < 0) {
            m.demuxDone = true;
            continue;
        }
        if (m.packet->stream_index == m.videoStream) SendPacket(m, m.video, m.packet, true);
        else if (m.packet->stream_index == m.audioStream) SendPacket(m, m.audio, m.packet, false);
        av_packet_unref(m.packet);
    }
}

// Writes the sound (silence after its end) up to SOUND_AHEAD_MS ahead of what has been mixed.
void WriteSound(Movie& m)
{
    if (m.buffer == 0) return;
    uint64_t mixed = FramesMixed(m);
    if (m.framesWritten < mixed) {
        // Late: what the mixer passed is lost, the sound keeps to the clock.
        uint64_t lost = std::min<uint64_t>(mixed - m.framesWritten, m.pending.size() / 2);
        m.pending.erase(m.pending.begin(), m.pending.begin() + ptrdiff_t(lost * 2));
        m.soundFrames += lost;
        m.framesWritten = mixed;
    }
    uint64_t target = mixed + std::min<uint64_t>(FramesOfMs(SOUND_AHEAD_MS), m.bufferFrames - 1);
    static const int16_t silence[2048] = {};
    while (m.framesWritten < target) {
        uint32_t offset = uint32_t(m.framesWritten % m.bufferFrames);
        uint64_t n = std::min<uint64_t>(target - m.framesWritten, m.bufferFrames - offset);
        const int16_t* src = silence;
        if (!m.pending.empty()) {
            n = std::min<uint64_t>(n, m.pending.size() / 2);
            src = m.pending.data();
        } else if (m.audioDone) {
            n = std::min<uint64_t>(n, std::size(silence) / 2);
        } else {
            return;  // the decoder is behind: nothing to write yet
        }
        if (n == 0) return;
        AudioBufferWrite(m.buffer, offset * 4, src, uint32_t(n * 4));
        if (src != silence) {
            m.pending.erase(m.pending.begin(), m.pending.begin() + ptrdiff_t(n * 2));
            m.soundFrames += n;
        }
        m.framesWritten += n;
    }
}

int64_t EndMs(const Movie& m)
{
    int64_t end = 0;
    if (m.lastFrameMs >= 0) end = m.lastFrameMs + int64_t(std::lround(m.frameMs));
    // The sound's end rounded up: the movie ends once its last sample has been mixed.
    return std::max<int64_t>(end, int64_t((m.soundFrames * 1000 + AUDIO_OUTPUT_RATE - 1) / AUDIO_OUTPUT_RATE));
}

bool AllDecoded(const Movie& m)
{
    return m.demuxDone && (!m.video || m.videoDone) && (!m.audio || m.audioDone) && m.frames.empty() &&
           m.pending.empty();
}

void ShowDueFrame(Movie& m, int64_t clock)
{
    while (!m.frames.empty() && m.frames.front().timeMs <= clock) {
        if (m.frames.size() >= 2 && m.frames[1].timeMs <= clock) {
            m.frames.pop_front();
            m.dropped++;
            continue;
        }
        int w = 0, h = 0;
        if (ConvertPicture(m, m.frames.front().frame.get(), &w, &h))
            ChildAreaSetPicture(m.area, m.picture.data(), w, h, w * 4);
        m.frames.pop_front();
        m.shown++;
        return;
    }
}

void Post(int window, EventType type, int key)
{
    PlatformEvent event;
    event.type = type;
    event.window = window;
    event.key = key;
    EventsPost(event);
}

void EndMovie(Movie& m)
{
    m.ended = true;
    m.running = false;
    if (m.buffer) AudioBufferStop(m.buffer);
    if (m.notify == MOVIE_NOTIFY_EVENTS) {
        m.events.push_back(MOVIE_EVENT_COMPLETE);
        Post(m.window, EVENT_MOVIE_GRAPH, 0);
    } else if (m.notify == MOVIE_NOTIFY_DONE) {
        Post(m.window, EVENT_MOVIE_NOTIFY, 1);
    }
}

}  // namespace

void FreeResampler(Movie& m)
{
    swr_free(&m.resampler);
    if (m.soundLayout) av_channel_layout_uninit(m.soundLayout);
    delete m.soundLayout;
    m.soundLayout = nullptr;
}

bool MakeResampler(Movie& m, AVChannelLayout& layout, int format, int rate)
{
    if (layout.nb_channels <= 0 || format < 0 || rate <= 0) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* made = nullptr;
    if (swr_alloc_set_opts2(&made, &stereo, AV_SAMPLE_FMT_S16, AUDIO_OUTPUT_RATE, &layout, AVSampleFormat(format),
                            rate, 0, nullptr) < 0 ||
        swr_init(made) < 0) {
        swr_free(&made);
        return false;
    }
    auto* kept = new (std::nothrow) AVChannelLayout{};
    if (!kept || av_channel_layout_copy(kept, &layout) < 0) {
        delete kept;
        swr_free(&made);
        return false;
    }
    FreeResampler(m);
    m.resampler = made;
    m.soundLayout = kept;
    m.soundFormat = format;
    m.soundRate = rate;
    return true;
}

void MovieFrameFree::operator()(AVFrame* frame) const { av_frame_free(&frame); }

int64_t MovieClockLocked(const Movie& m)
{
    if (m.buffer) return int64_t(FramesMixed(m) * 1000 / AUDIO_OUTPUT_RATE);
    if (!m.running) return m.clockBeforeRunMs;
    return m.clockBeforeRunMs + int64_t(uint32_t(ClockNowMs() - m.runStartMs));
}

void MoviePrepareLocked(Movie& m)
{
    ReadAhead(m);
    WriteSound(m);
}

int MovieStepLocked(Movie& m)
{
    if (!m.running) return -1;
    ReadAhead(m);
    WriteSound(m);
    int64_t clock = MovieClockLocked(m);
    ShowDueFrame(m, clock);
    if (AllDecoded(m) && clock >= EndMs(m)) {
        EndMovie(m);
        return -1;
    }
    int64_t next = STEP_MAX_SLEEP_MS;
    if (!m.frames.empty()) next = std::min<int64_t>(next, m.frames.front().timeMs - clock);
    else if (AllDecoded(m)) next = std::min<int64_t>(next, EndMs(m) - clock);
    return int(std::max<int64_t>(next, 1));
}
