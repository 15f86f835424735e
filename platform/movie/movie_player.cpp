// The movie player over FFmpeg's libraries: the table of open movies, opening a file's decoders, the
// picture's area, the sound's buffer, and the decode thread that steps a running movie on the platform
// clock.
#include <algorithm>
#include <cmath>
#include <map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "../audio.h"
#include "../child_area.h"
#include "../clock.h"
#include "../platform.h"
#include "movie_decode.h"
#include "movie_ffmpeg.h"

namespace {

// Two seconds of sound: a frame is two 16-bit channels, 4 bytes, so OpenSound asks for this many
// times 4 bytes.
constexpr uint32_t SOUND_BUFFER_FRAMES = AUDIO_OUTPUT_RATE * 2;

// Guards the table, the id counter and the thread list. It is held only briefly and never together
// with a movie's own mutex, so the two cannot deadlock.
std::mutex g_moviesMutex;
std::map<int, std::shared_ptr<Movie>> g_movies;
// Ids count up from 1, so an id cannot be mistaken for the negative error codes of MovieOpen.
int g_nextMovieId = 1;
// The decode threads started and not yet joined (under g_moviesMutex). One ends by itself at its movie's
// end, or at its next wake once a stop, a close or a new run has changed its movie's generation. A stop
// or close never waits for it (on the main thread, for a command of the engine thread that waits
// meanwhile, that would hold the headless clock); an ended one is joined at the next open or run, and
// the platform's shutdown joins the rest.
std::vector<ThreadHandle> g_decodeThreads;

// Hands out a shared pointer, so the record stays in memory for the caller even when MovieClose
// erases the table entry meanwhile. Null for an unknown id.
std::shared_ptr<Movie> FindMovie(int id)
{
    std::lock_guard<std::mutex> lock(g_moviesMutex);
    auto it = g_movies.find(id);
    return it == g_movies.end() ? nullptr : it->second;
}

// Opens the decoder of the stream FFmpeg judges best for the type. The index is written only on
// success, so a movie without such a stream keeps its -1.
AVCodecContext* OpenDecoder(AVFormatContext* format, AVMediaType type, int* index)
{
    const AVCodec* codec = nullptr;
    int found = av_find_best_stream(format, type, -1, -1, &codec, 0);
    if (found < 0 || !codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    // Pictures decode on as many threads as the library chooses.
    if (type == AVMEDIA_TYPE_VIDEO) context->thread_count = 0;
    if (avcodec_parameters_to_context(context, format->streams[found]->codecpar) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    *index = found;
    return context;
}

// A movie without a picture is accepted with 0, as it may still have sound; a picture with a side
// outside 1 to MOVIE_MAX_SIDE gives -1 and refuses the whole movie.
int OpenPicture(Movie& m)
{
    m.video = OpenDecoder(m.format, AVMEDIA_TYPE_VIDEO, &m.videoStream);
    if (!m.video) return 0;
    if (m.video->width <= 0 || m.video->height <= 0 || m.video->width > MOVIE_MAX_SIDE ||
        m.video->height > MOVIE_MAX_SIDE)
        return -1;
    const AVStream* stream = m.format->streams[m.videoStream];
    // A time base of 1/90000 gives 1/90 ms a unit, so timestamp 90000 stands for 1000 ms.
    m.timeBaseMs = av_q2d(stream->time_base) * 1000.0;
    // Without an average rate the stream's base rate serves. 25/1 gives 40 ms a frame, 30000/1001
    // about 33.37; with neither, the record's default of 40 stays.
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) m.frameMs = 1000.0 / av_q2d(rate);
    if (stream->start_time != AV_NOPTS_VALUE) m.originMs = int64_t(std::llround(double(stream->start_time) * m.timeBaseMs));
    return 0;
}

// Returns nothing because sound is optional: whatever fails here leaves buffer at 0, and a movie
// with a picture still opens.
void OpenSound(Movie& m)
{
    m.audio = OpenDecoder(m.format, AVMEDIA_TYPE_AUDIO, &m.audioStream);
    if (!m.audio) return;
    if (m.audio->ch_layout.nb_channels <= 0) av_channel_layout_default(&m.audio->ch_layout, 2);
    if (!MakeResampler(m, m.audio->ch_layout, m.audio->sample_fmt, m.audio->sample_rate)) {
        avcodec_free_context(&m.audio);
        // With the decoder freed and the index back at -1, the movie counts as one without sound.
        m.audioStream = -1;
        return;
    }
    // Remembers whether this movie opened the output itself, since only then does FreeMovie close
    // it.
    if (!AudioIsOpen()) m.ownsOutput = AudioOpen() == 0;
    AudioFormat format{2, 16, AUDIO_OUTPUT_RATE, 4};
    m.buffer = AudioIsOpen() ? AudioBufferCreate(format, SOUND_BUFFER_FRAMES * 4) : 0;
    m.bufferFrames = m.buffer ? SOUND_BUFFER_FRAMES : 0;
}

// Also serves a half-opened movie: FFmpeg's free functions take null, and the other handles are
// tested first. The caller holds the movie's mutex, or, in MovieOpen, is the only one that knows
// the movie.
void FreeMovie(Movie& m)
{
    m.frames.clear();
    if (m.area) ChildAreaDestroy(m.area);
    if (m.buffer) AudioBufferRelease(m.buffer);
    if (m.ownsOutput) AudioClose();
    sws_freeContext(m.scaler);
    FreeResampler(m);
    avcodec_free_context(&m.video);
    avcodec_free_context(&m.audio);
    av_packet_free(&m.packet);
    av_frame_free(&m.frame);
    MovieCloseReader(m);
}

// What a decode thread starts with: a share in the movie, which keeps the record alive after a
// close, and the generation of its own run.
struct DecodeThreadArg {
    std::shared_ptr<Movie> movie;
    uint64_t generation;
};

void DecodeThreadMain(void* arg)
{
    // Takes over the argument from MovieRun, so each way out of the loop frees it and the share in
    // the movie.
    std::unique_ptr<DecodeThreadArg> own(static_cast<DecodeThreadArg*>(arg));
    Movie& m = *own->movie;
    for (;;) {
        int next = 0;
        {
            std::lock_guard<std::mutex> lock(m.mutex);
            // Tested under the same lock as the step: MovieClose raises the generation and frees
            // the decoders under that lock, so a stale thread cannot step a freed movie.
            if (m.generation != own->generation) return;
            next = MovieStepLocked(m);
        }
        if (next < 0) return;
        // Sleeps with the mutex released, so a stop, a close or a query gets in between two steps.
        ClockSleep(uint32_t(next));
    }
}

// Moves the finished threads out of the list under the lock and joins them after it, so the table
// is not blocked meanwhile. Threads still running stay in the list.
void JoinEndedDecodeThreads()
{
    std::vector<ThreadHandle> ended;
    {
        std::lock_guard<std::mutex> lock(g_moviesMutex);
        for (auto it = g_decodeThreads.begin(); it != g_decodeThreads.end();) {
            if (!it->finished->load()) {
                ++it;
                continue;
            }
            ended.push_back(std::move(*it));
            it = g_decodeThreads.erase(it);
        }
    }
    for (ThreadHandle& thread : ended) ThreadJoin(thread);
}

// The platform's shutdown step: every decode thread is asked to end and joined.
void JoinAllDecodeThreads()
{
    std::vector<std::shared_ptr<Movie>> open;
    std::vector<ThreadHandle> threads;
    {
        std::lock_guard<std::mutex> lock(g_moviesMutex);
        for (const auto& [id, movie] : g_movies) open.push_back(movie);
        threads.swap(g_decodeThreads);
    }
    // The raised generation makes each thread return at its next check. That check needs the
    // movie's mutex, so the joins below come after every lock is released.
    for (const std::shared_ptr<Movie>& movie : open) {
        std::lock_guard<std::mutex> lock(movie->mutex);
        movie->generation++;
    }
    for (ThreadHandle& thread : threads) ThreadJoin(thread);
}

}  // namespace

int MovieAvailable() { return 1; }

// Returns a positive id, -1 when the file does not open, or -2 when it opens but has no picture or
// sound that can be decoded.
int MovieOpen(std::string_view logical, int ownerWindow)
{
    av_log_set_level(AV_LOG_ERROR);
    // Repeated at each open: a step already in the list is not added twice, and a shutdown empties
    // the list.
    PlatformAddShutdownStep(JoinAllDecodeThreads);
    JoinEndedDecodeThreads();
    auto m = std::make_shared<Movie>();
    m->file = FilesOpenRegular(logical);
    if (!m->file) return -1;
    m->window = ownerWindow;
    m->packet = av_packet_alloc();
    m->frame = av_frame_alloc();
    // The order matters: OpenPicture looks for its stream in the format that MovieOpenReader sets
    // up.
    bool ok = m->packet && m->frame && MovieOpenReader(*m) == 0 && OpenPicture(*m) == 0;
    if (ok) OpenSound(*m);
    if (!ok || (!m->video && !m->audio)) {
        FreeMovie(*m);
        return -2;
    }
    m->area = ChildAreaCreate(ownerWindow);
    // Until it enters the table no other thread can reach the movie, so the work above needs no
    // lock.
    std::lock_guard<std::mutex> lock(g_moviesMutex);
    m->id = g_nextMovieId++;
    g_movies[m->id] = m;
    return m->id;
}

// Erasing the entry first makes later calls fail to find the movie; taking its mutex then waits
// for a step in progress before anything is freed. An unknown id is ignored.
void MovieClose(int id)
{
    std::shared_ptr<Movie> m;
    {
        std::lock_guard<std::mutex> lock(g_moviesMutex);
        auto it = g_movies.find(id);
        if (it == g_movies.end()) return;
        m = it->second;
        g_movies.erase(it);
    }
    std::lock_guard<std::mutex> lock(m->mutex);
    m->generation++;
    FreeMovie(*m);
}

int MovieSetNotify(int id, MovieNotify notify)
{
    auto m = FindMovie(id);
    if (!m) return -1;
    std::lock_guard<std::mutex> lock(m->mutex);
    m->notify = notify;
    return 0;
}

int MovieSetArea(int id, int x, int y, int width, int height)
{
    auto m = FindMovie(id);
    if (!m) return -1;
    std::lock_guard<std::mutex> lock(m->mutex);
    m->areaX = x, m->areaY = y;
    // A negative size becomes 0 and one too large MOVIE_MAX_SIDE; the position is passed on as
    // given.
    m->areaWidth = std::clamp(width, 0, MOVIE_MAX_SIDE), m->areaHeight = std::clamp(height, 0, MOVIE_MAX_SIDE);
    return ChildAreaSetRect(m->area, x, y, m->areaWidth, m->areaHeight);
}

int MovieShowArea(int id, bool shown)
{
    auto m = FindMovie(id);
    if (!m) return -1;
    std::lock_guard<std::mutex> lock(m->mutex);
    return ChildAreaShow(m->area, shown);
}

int MovieSetVolume(int id, int32_t volume)
{
    auto m = FindMovie(id);
    if (!m) return -1;
    std::lock_guard<std::mutex> lock(m->mutex);
    // 0 is the loudest. The value is kept even when there is no buffer to set it on.
    m->volume = std::clamp(volume, AUDIO_VOLUME_SILENT, 0);
    if (m->buffer) AudioBufferSetVolume(m->buffer, m->volume);
    return 0;
}

// Starts or resumes the movie; one already running or ended is left alone with 0, so no second
// thread starts for the same run.
int MovieRun(int id, bool threaded)
{
    auto m = FindMovie(id);
    if (!m) return -1;
    JoinEndedDecodeThreads();
    DecodeThreadArg* arg = nullptr;
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        if (m->running || m->ended) return 0;
        // Decoding ahead comes before the start time is taken, so the time it needs does not count
        // as played.
        MoviePrepareLocked(*m);
        m->running = true;
        m->runStartMs = ClockNowMs();
        // A thread of an earlier run may still be asleep after a quick stop and run; the new
        // number makes it end instead of stepping beside the new one.
        m->generation++;
        if (m->buffer) AudioBufferPlay(m->buffer);
        // Without a thread the caller drives the movie through MovieStep.
        if (!threaded) return 0;
        arg = new DecodeThreadArg{m, m->generation};
    }
    ThreadHandle thread;
    if (ThreadStartTakingPart(thread, DecodeThreadMain, arg) != 0) {
        delete arg;
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_moviesMutex);
    g_decodeThreads.push_back(std::move(thread));
    return 0;
}

int MovieStop(int id)
{
    auto m = FindMovie(id);
    if (!m) return -1;
    std::lock_guard<std::mutex> lock(m->mutex);
    if (m->running) {
        // The time reached becomes the base of the next run: stopped at 3000 ms, the movie goes on
        // from 3000.
        m->clockBeforeRunMs = MovieClockLocked(*m);
        m->running = false;
        if (m->buffer) AudioBufferStop(m->buffer);
    }
    m->generation++;
    return 0;
}

int MovieStep(int id)
{
    auto m = FindMovie(id);
    if (!m) return -1;
    std::lock_guard<std::mutex> lock(m->mutex);
    return MovieStepLocked(*m);
}

// Takes the oldest event first. With none waiting it returns -1, as for an unknown movie, and
// leaves code untouched.
int MovieGetEvent(int id, int* code)
{
    auto m = FindMovie(id);
    if (!m) return -1;
    std::lock_guard<std::mutex> lock(m->mutex);
    if (m->events.empty()) return -1;
    *code = m->events.front();
    m->events.pop_front();
    return 0;
}

int64_t MovieClockMs(int id)
{
    auto m = FindMovie(id);
    if (!m) return -1;
    std::lock_guard<std::mutex> lock(m->mutex);
    return MovieClockLocked(*m);
}

int MovieEnded(int id)
{
    auto m = FindMovie(id);
    if (!m) return -1;
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->ended ? 1 : 0;
}

int MovieFrameCounts(int id, uint64_t* shown, uint64_t* dropped)
{
    auto m = FindMovie(id);
    if (!m) return -1;
    std::lock_guard<std::mutex> lock(m->mutex);
    *shown = m->shown, *dropped = m->dropped;
    return 0;
}

// A movie with sound only reports 0 by 0.
int MovieGetPictureSize(int id, int* width, int* height)
{
    auto m = FindMovie(id);
    if (!m) return -1;
    std::lock_guard<std::mutex> lock(m->mutex);
    *width = m->video ? m->video->width : 0;
    *height = m->video ? m->video->height : 0;
    return 0;
}
