// The movie player on the sdl backend and the real clock, on an X display of the test's own: each colour
// of a generated movie shows at about its time and the movie ends at about its length, with no sound
// output (the platform clock paces it) and with SDL's dummy output (the sound's clock does). The bounds
// are wide: this checks that the movie keeps to its times, not how fast anything runs.
#include <gtest/gtest.h>

#if ORVANE_MOVIES
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/movie.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "tests/support/game_folder.h"
#include "tests/support/movie_writer.h"
#include "tests/support/x_window_grab.h"
#include "tests/support/xvfb_display.h"

namespace {

constexpr int W = 640, H = 480;            // the movie
constexpr int AREA_W = 640, AREA_H = 480;  // the area it shows in
constexpr int FPS = 25, FRAMES_PER_COLOUR = 25;  // a second a colour
constexpr int COLOUR_MS = 1000 * FRAMES_PER_COLOUR / FPS;
constexpr size_t COLOURS = 4;
constexpr int START_SLACK_MS = 1500, SLACK_MS = 400;

struct RealClockCase {
    const char* name;
    MovieRow row;
    const char* audioDriver;  // SDL_AUDIODRIVER; a name SDL does not know leaves no output
    bool withOutput;
};

const RealClockCase CASES[] = {
    {"Mpeg1NoOutput", MOVIE_MPEG1_PS, "none", false},
    {"TheoraNoOutput", MOVIE_THEORA_OGG, "none", false},
    {"Mpeg1DummyOutput", MOVIE_MPEG1_PS, "dummy", true},
};

// The colour of a screen pixel, 0xRRGGBB.
uint32_t ScreenPixel(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// Plays the movie of the case on the sdl backend and answers what went wrong ("" when nothing did).
std::string PlayAndCheck(const RealClockCase& c)
{
    std::string problems;
    auto problem = [&](const std::string& what) { problems += what + "\n"; };
    setenv("SDL_AUDIODRIVER", c.audioDriver, 1);
    if (PlatformInitWith(PLATFORM_SDL) != 0) return "the sdl backend does not start";
    Display* display = OpenOwnXConnection();
    if (!display) return "no connection to the display";

    GameFolder game;
    MovieSpec spec;
    spec.row = c.row;
    spec.width = W, spec.height = H, spec.fps = FPS, spec.framesPerColour = FRAMES_PER_COLOUR;
    spec.colours.resize(COLOURS);
    const std::string name = std::string("clip.") + MovieRowExtension(spec.row);
    std::string error;
    if (WriteMovieFile(game.NativePath(name), spec, &error) != 0) return "the movie was not written: " + error;

    const int window = WindowCreate({"m", 0, 0, AREA_W, AREA_H, WINDOW_VISIBLE});
    int originX = 0, originY = 0;
    WindowGetClientOrigin(window, &originX, &originY);
    const int movie = MovieOpen(name, window);
    if (movie <= 0) return "the movie does not open";
    if (AudioIsOpen() != (c.withOutput ? 1 : 0)) problem("the output is not as the case has it");
    MovieSetArea(movie, 0, 0, AREA_W, AREA_H);
    MovieShowArea(movie, true);

    // The first time each colour is on the screen, in ms from Run.
    std::vector<int64_t> firstSeen(COLOURS, -1);
    std::vector<PlatformEvent> events;
    const uint32_t start = ClockNowMs();
    MovieRun(movie);
    int64_t endedAt = -1;
    while (endedAt < 0 && ClockNowMs() - start < 20000) {
        EventsPump(events);
        events.clear();
        const int64_t now = int64_t(ClockNowMs() - start);
        const uint32_t centre = ScreenPixel(display, originX + AREA_W / 2, originY + AREA_H / 2);
        for (size_t k = 0; k < COLOURS; k++)
            if (firstSeen[k] < 0 && ColoursClose(centre, spec.colours[k], 8)) firstSeen[k] = now;
        if (MovieEnded(movie) == 1) endedAt = now;
        ClockSleep(5);
    }
    // The picture may start a little late (the first conversion, the sound device's start); from the
    // first colour on each comes at its time and the end at the length.
    const int64_t first = firstSeen[0];
    if (first < 0 || first > START_SLACK_MS) problem("the first colour showed at " + std::to_string(first) + " ms");
    for (size_t k = 1; k < COLOURS; k++) {
        const int64_t due = first + int64_t(k) * COLOUR_MS;
        if (firstSeen[k] < due - SLACK_MS || firstSeen[k] > due + SLACK_MS)
            problem("colour " + std::to_string(k) + " due at " + std::to_string(due) + " ms showed at " +
                    std::to_string(firstSeen[k]) + " ms");
    }
    const int64_t end = first + int64_t(COLOURS) * COLOUR_MS;
    if (endedAt < end - SLACK_MS || endedAt > end + SLACK_MS)
        problem("the end, due at " + std::to_string(end) + " ms, came at " + std::to_string(endedAt) + " ms");
    MovieClose(movie);
    CloseOwnXConnection(display);
    return problems;
}

struct MovieRealClockTest : ::testing::TestWithParam<RealClockCase> {};

// The sdl part runs in a child process of its own that ends without the library's end of process: SDL
// and the X libraries keep a few blocks to the end of a process (the session bus connection, the GL
// dispatch), which the leak check would report.
TEST_P(MovieRealClockTest, ColoursShowAtTheirTimesAndTheEndAtTheLength)
{
    ScopedXvfb x("1024x768x24");
    if (!x.ok) GTEST_SKIP() << "no Xvfb on this machine";
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            const std::string problems = PlayAndCheck(GetParam());
            std::fputs(problems.c_str(), stderr);
            std::fflush(stderr);
            _exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, MovieRealClockTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
#endif
