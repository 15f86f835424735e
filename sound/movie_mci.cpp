// The command-driven movie back end: the movie "ovmcimovie" of the platform's player, placed on window
// 0, whose end comes as a notice with key 1. The device stays open after the end until a stop or a new
// play.
#include <algorithm>
#include <cmath>

#include "core/int_math.h"
#include "platform/audio.h"
#include "platform/movie.h"
#include "sound/movie.h"

namespace {

// The open movie, 0 none.
int g_mciMovie = 0;

}  // namespace

int32_t MciLevelOf(int32_t v) { return int32_t(std::clamp<int64_t>(int64_t(v) * 1000 / 256, 0, 1000)); }

int32_t MciLevelAttenuation(int32_t level)
{
    level = std::clamp(level, 0, 1000);
    if (level == 0) return AUDIO_VOLUME_SILENT;
    int64_t att = FloatToInt(2000 * std::log10(level / 1000.0));
    return int32_t(std::clamp<int64_t>(att, AUDIO_VOLUME_SILENT, 0));
}

int OpenMciMovie(int owner, const char* file, int32_t x, int32_t y, int32_t w, int32_t h)
{
    CloseMciMovie();
    const int movie = MovieOpen(file, owner);
    if (movie <= 0) return 0;
    g_mciMovie = movie;
    MovieSetArea(movie, x, y, w, h);
    MovieShowArea(movie, true);
    MovieSetNotify(movie, MOVIE_NOTIFY_DONE);
    MovieRun(movie);
    return 1;
}

void SetMciVolume(int32_t v)
{
    if (g_mciMovie) MovieSetVolume(g_mciMovie, MciLevelAttenuation(MciLevelOf(v)));
}

void StopMciMovie()
{
    if (g_mciMovie) MovieStop(g_mciMovie);
}

int CloseMciMovie()
{
    if (!g_mciMovie) return 0;
    MovieStop(g_mciMovie);
    MovieClose(g_mciMovie);
    g_mciMovie = 0;
    return 0;
}

int PlaceMciMovie(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return g_mciMovie ? MovieSetArea(g_mciMovie, x, y, w, h) : -1;
}
