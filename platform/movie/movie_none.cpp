// The movie player of a build without movies: no file opens as a movie.
#include <atomic>
#include <cstdio>

#include "../files.h"
#include "../movie.h"

int MovieAvailable() { return 0; }

int MovieOpen(std::string_view logical, int)
{
    FileHandle file = FilesOpenRegular(logical);
    if (!file) return -1;
    // Said once a run, as the sound output says it is off.
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        std::fprintf(stderr, "orvane: movies do not play: this orvane was built without them (ORVANE_MOVIES=OFF)\n");
    return -2;
}

void MovieClose(int) {}
int MovieSetNotify(int, MovieNotify) { return -1; }
int MovieSetArea(int, int, int, int, int) { return -1; }
int MovieShowArea(int, bool) { return -1; }
int MovieSetVolume(int, int32_t) { return -1; }
int MovieRun(int, bool) { return -1; }
int MovieStop(int) { return -1; }
int MovieStep(int) { return -1; }
int MovieGetEvent(int, int*) { return -1; }
int64_t MovieClockMs(int) { return -1; }
int MovieEnded(int) { return -1; }
int MovieFrameCounts(int, uint64_t*, uint64_t*) { return -1; }
int MovieGetPictureSize(int, int*, int*) { return -1; }
