// The graph movie back end: one movie of the platform's player, placed on window 0, whose end comes as
// an event that the window procedure drains.
#include <algorithm>
#include <cmath>

#include "core/int_math.h"
#include "core/movie_state.h"
#include "platform/audio.h"
#include "platform/movie.h"
#include "sound/movie.h"

DirectShowHandles g_directShow;

int32_t DirectShowVolumeOf(double v)
{
    if (!(v > 0)) return AUDIO_VOLUME_SILENT;
    int64_t att = FloatToInt(std::log10(v * 0.00390625) * 40 * 100);
    return int32_t(std::clamp<int64_t>(att, AUDIO_VOLUME_SILENT, 0));
}

void SetDirectShowVolume(int32_t v)
{
    if (g_directShow.basicAudio) MovieSetVolume(g_directShow.basicAudio, DirectShowVolumeOf(v));
}

int SetMovieWindowRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!g_directShow.videoWindow) return -1;
    return MovieSetArea(g_directShow.videoWindow, x, y, w, h) == 0 ? 0 : -1;
}

int PlayDirectShowMovie(int owner, const char* file, int32_t x, int32_t y, int32_t w, int32_t h, int32_t volume)
{
    if (!file || !*file) return -1;
    ReleaseDirectShowGraph();
    const int movie = MovieOpen(file, owner);
    if (movie <= 0) return -2;
    g_directShow = {movie, movie, movie, movie, movie};
    if (SetMovieWindowRect(x, y, w, h) != 0 || MovieShowArea(movie, true) != 0) return -2;
    MovieSetNotify(movie, MOVIE_NOTIFY_EVENTS);
    SetDirectShowVolume(volume);
    return MovieRun(movie) == 0 ? 0 : -2;
}

void StopDirectShowMovie()
{
    if (g_directShow.mediaControl) MovieStop(g_directShow.mediaControl);
}

int ReleaseDirectShowGraph()
{
    const int movie = g_directShow.graphBuilder;
    if (!movie) return 0;
    MovieSetNotify(movie, MOVIE_NOTIFY_NONE);
    MovieStop(movie);
    MovieShowArea(movie, false);
    MovieClose(movie);
    g_directShow = {};
    return 0;
}

int DrainMovieEvents()
{
    // A notice posted before a release arrives after it: without the events there is nothing to drain.
    const int events = g_directShow.mediaEvent;
    if (!events) return 0;
    int code = 0;
    while (MovieGetEvent(events, &code) == 0) {
        if (code != MOVIE_EVENT_COMPLETE) continue;
        ReleaseDirectShowGraph();
        g_moviePlaying = 0;
        return 1;
    }
    return 0;
}
