// Placing the movie again after a resize of window 0.
#include "core/config.h"
#include "core/movie_state.h"
#include "sound/media_placement.h"
#include "sound/movie.h"

void PlaceMovieWindow(double sx, double sy)
{
    if (!g_moviePlaying) return;
    const MediaDisplay display = CurrentMediaDisplay();
    if (g_movieUseDirectShow) {
        const MediaRect at = ResizePlacement(g_movieRect, display, sx, sy);
        SetMovieWindowRect(at.x, at.y, at.w, at.h);
        return;
    }
    // The command-driven movie follows the resize too.
    const MediaRect at = PlayPlacement(g_movieRect, display, g_aspectMode == 2);
    PlaceMciMovie(at.x, at.y, at.w, at.h);
}
