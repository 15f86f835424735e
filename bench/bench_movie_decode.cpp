// The movie player decoding a generated 1920 x 1080 movie into an area of that size (read, decode,
// convert, show, stepped on the headless platform's clock, which moves at once to each step's time: no
// real-time pacing), against FFmpeg's own loop on the same file in the same run doing the same work (read,
// send, receive, libswscale to BGRA at that size with the same decoder threads, each picture shown in an
// area of the same size). Printed as a ratio, and as the player's time for one frame over the movie's
// frame time.
#include "bench/ratio_reporter.h"

#if ORVANE_MOVIES
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "platform/child_area.h"
#include "platform/clock.h"
#include "platform/headless/control.h"
#include "platform/movie.h"
#include "platform/window.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/movie_writer.h"

namespace {

constexpr int W = 1920, H = 1080, FPS = 25, FRAMES = 25;

struct Fixture {
    HeadlessPlatform platform;
    GameFolder game;
    std::string path;
    int window = 0;
    Fixture()
    {
        MovieSpec spec;
        spec.row = MOVIE_MPEG4_AVI;
        spec.width = W, spec.height = H, spec.fps = FPS;
        spec.colours = {0x804020, 0x208040, 0x402080, 0x808080, 0x202020};
        spec.framesPerColour = FRAMES / 5;
        spec.toneHz = 0;
        path = game.NativePath("big.avi");
        WriteMovieFile(path, spec);
        window = WindowCreate({"bench", 0, 0, W, H, 0});
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_PlayerIntoArea(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        const int movie = MovieOpen("big.avi", f.window);
        if (movie <= 0) {
            state.SkipWithError("open failed");
            break;
        }
        MovieSetArea(movie, 0, 0, W, H);
        MovieRun(movie, false);
        while (MovieEnded(movie) == 0) {
            const int next = MovieStep(movie);
            if (next < 0) break;
            HeadlessAdvanceClock(uint32_t(next));
        }
        MovieClose(movie);
    }
}

// FFmpeg's loop: every picture converted to BGRA at the area's size and shown in an area of the window.
int DecodeAndShow(const std::string& path, int area)
{
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return -1;
    const AVCodec* codec = nullptr;
    const int stream = avformat_find_stream_info(in, nullptr) < 0
                           ? -1
                           : av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* video = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    int shown = -1;
    if (video) {
        video->thread_count = 0;
        avcodec_parameters_to_context(video, in->streams[stream]->codecpar);
    }
    if (video && avcodec_open2(video, codec, nullptr) == 0) {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* scaler = nullptr;
        std::vector<uint8_t> bgra(size_t(W) * H * 4);
        uint8_t* dst[4] = {bgra.data(), nullptr, nullptr, nullptr};
        int stride[4] = {W * 4, 0, 0, 0};
        shown = 0;
        auto receive = [&] {
            while (avcodec_receive_frame(video, frame) == 0) {
                scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), W, H,
                                              AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, stride);
                ChildAreaSetPicture(area, bgra.data(), W, H, W * 4);
                shown++;
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(in, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(video, packet) >= 0) receive();
            av_packet_unref(packet);
        }
        if (avcodec_send_packet(video, nullptr) >= 0) receive();
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&video);
    avformat_close_input(&in);
    return shown;
}

void BM_LibraryLoop(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const int area = ChildAreaCreate(f.window);
    ChildAreaSetRect(area, 0, 0, W, H);
    for (auto _ : state)
        if (DecodeAndShow(f.path, area) != FRAMES) state.SkipWithError("decode failed");
    ChildAreaDestroy(area);
}

}  // namespace

BENCHMARK(BM_PlayerIntoArea)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

void PrintFigures(RatioReporter& reporter)
{
    // UseRealTime adds "/real_time" to the names the runs are kept under.
    reporter.Row("MPEG-4 1080p movie, 25 frames, player into an area / FFmpeg's loop to BGRA into an area",
                 "BM_PlayerIntoArea/real_time", "BM_LibraryLoop/real_time", RatioReporter::WALL, 1e3, "ms", "<= 1.30");
    const double engine = reporter.Figure("BM_PlayerIntoArea/real_time", RatioReporter::WALL);
    if (engine > 0)
        RatioReporter::PrintRow("MPEG-4 1080p movie, player's time a frame / the frame time (wall)",
                                engine * 1e3 / FRAMES, 1000.0 / FPS, "ms", "<= 0.50");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
#else
int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
#endif
