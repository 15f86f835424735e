// The FFmpeg player's internals: the movie record and the reader over its one file. Internal to
// platform/movie/.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "../files.h"
#include "../movie.h"
#include "../sync.h"

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;
struct AVChannelLayout;

// Frees a decoded frame (av_frame_free).
struct MovieFrameFree {
    void operator()(AVFrame* frame) const;
};

// One decoded picture waiting for its time. It is converted only when it is shown, so a frame dropped
// because the next one is due too costs no conversion.
struct MovieFrame {
    int64_t timeMs = 0;
    std::unique_ptr<AVFrame, MovieFrameFree> frame;
};

struct Movie {
    int id = 0;
    int window = 0;
    MovieNotify notify = MOVIE_NOTIFY_NONE;
    std::mutex mutex;  // every field below; never held while sleeping or joining

    // The reader: the opened regular file only.
    FileHandle file;
    int64_t fileSize = 0;
    int64_t filePos = 0;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    // Picture.
    int videoStream = -1;
    AVCodecContext* video = nullptr;
    SwsContext* scaler = nullptr;
    double timeBaseMs = 0;     // milliseconds per timestamp unit
    double frameMs = 40;       // one frame's time
    int64_t originMs = 0;      // the first timestamp: the movie's time 0
    bool originKnown = false;
    int64_t lastFrameMs = -1;  // the time of the last decoded frame
    int area = 0;
    int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    std::deque<MovieFrame> frames;
    std::vector<uint8_t> picture;  // the shown frame in BGRA at the area's size, width * 4 a row
    uint64_t shown = 0, dropped = 0;

    // Sound, 16-bit stereo at the output rate.
    int audioStream = -1;
    AVCodecContext* audio = nullptr;
    SwrContext* resampler = nullptr;
    // What the resampler takes: the layout (owned, freed with the resampler), sample format and rate it
    // was made for.
    AVChannelLayout* soundLayout = nullptr;
    int soundFormat = -1;
    int soundRate = 0;
    int buffer = 0;            // the audio module's buffer, 0 without sound
    uint32_t bufferFrames = 0;
    bool ownsOutput = false;
    uint64_t framesWritten = 0;    // into the buffer, counting from the start
    uint64_t soundFrames = 0;      // of them, the movie's own (the rest is silence after its end)
    int32_t volume = 0;
    std::vector<int16_t> pending;  // resampled samples not yet written

    // Clock and state.
    bool running = false;
    uint32_t runStartMs = 0;
    int64_t clockBeforeRunMs = 0;  // platform clock: time run before the last Run
    bool demuxDone = false, videoDone = false, audioDone = false;
    int drainCalls = 0;  // draining calls after the end of the data
    bool ended = false;
    std::deque<int> events;

    // The decode thread of the current run: one whose generation is no longer this ends at its next
    // wake without touching the movie (a stop or close does not wait for it; see movie_player.cpp).
    uint64_t generation = 0;
};

// Makes the movie's resampler for sound of the layout, sample format and rate, to 16-bit stereo at the
// output rate: true, or false with the resampler before left as it was.
bool MakeResampler(Movie& m, AVChannelLayout& layout, int format, int rate);
void FreeResampler(Movie& m);

// Opens the reader over movie.file: 0, or -1. FFmpeg then reads only that file.
int MovieOpenReader(Movie& movie);
void MovieCloseReader(Movie& movie);
