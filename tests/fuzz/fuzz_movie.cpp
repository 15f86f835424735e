// Fuzzes the movie player on FFmpeg's libraries: the input after its first byte is written as a movie (with
// the extension of the writer's row of the first byte's low two bits), opened for a window, shown in an
// area and stepped by hand on the virtual clock to its end or for at most STEP_LIMIT steps, then closed. The
// third bit gives it the sound output. FFmpeg's libraries are not instrumented: what they do inside their
// own memory goes unchecked, but every allocation and free passes the sanitizer, so the player's buffers
// and what it leaks are checked. The libraries have no frame pointers, so the target is run with
// fast_unwind_on_malloc=0 for whole leak stacks there.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/audio.h"
#include "platform/headless/control.h"
#include "platform/movie.h"
#include "platform/window.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/movie_writer.h"

namespace {

constexpr int STEP_LIMIT = 400;
int g_window = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame();
    g_window = WindowCreate({"movie", 0, 0, 160, 120, 0});
    if (g_window <= 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    FuzzResetReports();
    const std::string name = std::string("clip.") + MovieRowExtension(MOVIE_ROWS[data[0] & 3]);
    FuzzWrite(name, data + 1, size - 1);
    const bool sound = data[0] & 4;
    if (sound && AudioOpen() != 0) std::abort();
    const int movie = MovieOpen(name, g_window);
    if (movie > 0) {
        int width = -1, height = -1;
        if (MovieGetPictureSize(movie, &width, &height) != 0 || width < 0 || height < 0 || width > MOVIE_MAX_SIDE ||
            height > MOVIE_MAX_SIDE)
            std::abort();
        MovieSetArea(movie, 8, 8, 64, 48);
        MovieShowArea(movie, true);
        if (MovieRun(movie, false) != 0) std::abort();
        for (int step = 0; step < STEP_LIMIT && MovieEnded(movie) == 0; step++) {
            const int next = MovieStep(movie);
            if (next < 0) break;
            HeadlessAdvanceClock(uint32_t(next > 0 ? next : 1));
        }
        MovieClose(movie);
    } else if (movie != -1 && movie != -2) {
        std::abort();
    }
    if (sound) AudioClose();
    FuzzRemove(name);
    return 0;
}
