// The decoding steps of a movie, called with its mutex held. Internal to platform/movie/.
#pragma once
#include <cstdint>

#include "movie_ffmpeg.h"

// The movie's clock in milliseconds from its start.
int64_t MovieClockLocked(const Movie& movie);
// Decodes ahead and writes the sound ahead, before the sound starts.
void MoviePrepareLocked(Movie& movie);
// One step: milliseconds until the next, or -1 when the movie is not running (it may just have ended).
int MovieStepLocked(Movie& movie);
