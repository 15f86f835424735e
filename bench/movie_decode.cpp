// The movie player decoding a generated 1920 x 1080 movie into an area of that size (read, decode,
// convert, show, on the headless platform's clock), against FFmpeg's own loop on the same file in the
// same run (read, send, receive, libswscale to BGRA at that size, the same decoder threads). Printed as a
// ratio, and as the player's time for one frame over the movie's frame time.
#include "bench/ratio_reporter.h"

#if ORVANE_MOVIES
#include <string>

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

void BM_LibraryLoop(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        ReferenceTrack track;
        if (DecodeMovieReference(f.path, W, H, &track) != 0) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(track.frames.data());
    }
}

}  // namespace

BENCHMARK(BM_PlayerIntoArea)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

void PrintFigures(RatioReporter& reporter)
{
    reporter.Row("MPEG-4 1080p movie, 25 frames, player into an area / FFmpeg's loop to BGRA", "BM_PlayerIntoArea",
                 "BM_LibraryLoop", RatioReporter::WALL, 1e3, "ms", "<= 1.30");
    const double engine = reporter.Figure("BM_PlayerIntoArea", RatioReporter::WALL);
    if (engine > 0)
        RatioReporter::PrintRow("MPEG-4 1080p movie, player's time a frame / the frame time (wall)",
                                engine * 1e3 / FRAMES, 1000.0 / FPS, "ms", "<= 0.50");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
#else
int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
#endif
