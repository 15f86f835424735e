/*
 * Tells whether a movie covers the screen from one configured flag.
 */
#include "core/movie_state.h"

#include "core/config.h"

std::atomic<uint8_t> g_mciMovieOpen{0};
std::atomic<uint8_t> g_moviePlaying{0};

bool MovieCoversScreen()
{
    // The unselected back end's flag is ignored, even when set.
    if (!g_movieUseDirectShow) return g_mciMovieOpen != 0;
    return g_moviePlaying != 0;
}
