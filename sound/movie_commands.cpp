// The movie commands: play (slot 56), stop (57), query (58) and the argument-only slot 59. Their work
// runs on the main thread.
#include <cstring>

#include "core/config.h"
#include "core/errors.h"
#include "core/movie_state.h"
#include "core/object_tree.h"
#include "core/window_record.h"
#include "platform/files.h"
#include "resource/error_codes.h"
#include "script/arg_access.h"
#include "script/variables.h"
#include "sound/media_calls.h"
#include "sound/media_placement.h"
#include "sound/movie.h"

// The name, rectangle and volume outlive the command, so a later play without a file argument uses
// them again.
char g_movieFile[MEDIA_FILE_BYTES] = "";
MediaRect g_movieRect;
int32_t g_movieVolume = MOVIE_VOLUME_FULL;

namespace {

// Ids 2 to 5 are x, y, w and h. Id 6 is the volume for a play but the receiving variable for a
// query.
constexpr int ID_FILE = 0, ID_PLAY = 1, ID_X = 2, ID_VOLUME = 6, ID_QUERY_OUT = 6;

int MainWindow() { return g_windowRecords[0] ? g_windowRecords[0]->hwnd.load() : 0; }

// Without an open movie both back ends ignore this, and StartMovie applies the stored volume
// later. A volume of 128 becomes -1204 in the graph back end and -602 in the command-driven one.
void ApplyMovieVolume()
{
    if (g_movieUseDirectShow) SetDirectShowVolume(g_movieVolume);
    else SetMciVolume(g_movieVolume);
}

// A failed start is reported and answers -1 only in the graph back end; the command-driven one
// answers 0 and shows the failure in g_mciMovieOpen.
int StartMovie(const MediaDisplay& display)
{
    if (g_movieUseDirectShow) {
        const MediaRect at = PlayPlacement(g_movieRect, display, false);
        const int played = PlayDirectShowMovie(MainWindow(), g_movieFile, at.x, at.y, at.w, at.h, g_movieVolume);
        if (played == 0) {
            g_moviePlaying = 1;
            return 0;
        }
        ReportErrorAtLine(played == -1 ? ERR_MOVIE_NO_FILE_NAME : ERR_MOVIE_CANNOT_PLAY, 0);
        return -1;
    }
    const MediaRect at = PlayPlacement(g_movieRect, display, g_aspectMode == 2);
    g_mciMovieOpen = uint8_t(OpenMciMovie(MainWindow(), g_movieFile, at.x, at.y, at.w, at.h));
    // OpenMciMovie takes no volume and SetMciVolume needs an open movie, so this must follow the
    // open.
    SetMciVolume(g_movieVolume);
    if (g_mciMovieOpen) g_moviePlaying = 1;
    return 0;
}

int MoviePlayWork()
{
    char name[MEDIA_FILE_BYTES];
    // An over-long name is refused before anything changes.
    if (ArgGiven(ID_FILE) && NormaliseMediaName(ArgText(ID_FILE), name) != 0) return -1;
    const MediaDisplay display = CurrentMediaDisplay();
    // Operators work on the previous rectangle, so this runs before a new file resets the parts
    // not given.
    ApplyRectArgs(g_movieRect, ID_X);
    if (ArgGiven(ID_FILE)) {
        ResetRectParts(g_movieRect, ID_X, display);
        // Opened only to prove the file exists. When it is missing, the old name and playing flag
        // stay, but the rectangle has already changed.
        FileHandle check = FilesOpenRegular(name);
        if (!check) {
            ReportErrorAtLineF(ERR_FILE_MISSING, 1, name);
            return -1;
        }
        FilesClose(check);
        SetMovieFile(name);
        // Until the new file is started, PlaceMovieWindow does nothing on a resize.
        g_moviePlaying = 0;
    }
    if (ArgGiven(ID_VOLUME)) {
        g_movieVolume = int32_t(ArgInt(ID_VOLUME));
        ApplyMovieVolume();
    }
    if (!ArgGiven(ID_PLAY)) return 0;
    if (ArgInt(ID_PLAY) == 0) {
        // Stopping here keeps the movie open; only MovieStopWork releases it.
        if (g_movieUseDirectShow) StopDirectShowMovie();
        else StopMciMovie();
        g_moviePlaying = 0;
        return 0;
    }
    if (ArgInt(ID_PLAY) == 1) return StartMovie(display);
    return 0;
}

int MovieStopWork()
{
    if (g_movieUseDirectShow) ReleaseDirectShowGraph();
    else CloseMciMovie();
    // An empty name makes a later graph play without a file fail with ERR_MOVIE_NO_FILE_NAME.
    // g_movieRect is kept.
    g_movieFile[0] = '\0';
    g_moviePlaying = 0;
    g_movieVolume = MOVIE_VOLUME_FULL;
    g_mciMovieOpen = 0;
    return 0;
}

}  // namespace

int SetMovieFile(const char* name)
{
    const size_t length = std::strlen(name);
    if (length >= MEDIA_FILE_BYTES) {
        ReportErrorF(ERROR_PATH_TOO_LONG, 1, name);
        return -1;
    }
    std::memcpy(g_movieFile, name, length + 1);
    return 0;
}

int CmdMoviePlay()
{
    if (FetchCommandArgs(SLOT_MOVIE_PLAY) != 0) return -1;
    return RunMediaWorkOnMainThread(MoviePlayWork);
}

int CmdMovieStop()
{
    if (FetchCommandArgs(SLOT_MOVIE_STOP) != 0) return -1;
    return RunMediaWorkOnMainThread(MovieStopWork);
}

int CmdMovieQuery()
{
    if (FetchCommandArgs(SLOT_MOVIE_QUERY) != 0) return -1;
    if (!ArgGiven(ID_QUERY_OUT)) return 0;
    // The index is the argument id, and the first one given wins: with ids 1 and 5 both given,
    // only x is stored.
    const int64_t values[] = {g_moviePlaying, g_movieRect.x, g_movieRect.y, g_movieRect.w, g_movieRect.h,
                              g_movieVolume};
    for (int id = 0; id <= 5; id++)
        if (ArgGiven(id)) {
            SetVarElementInt(ArgVarId(ID_QUERY_OUT), ArgVarElement(ID_QUERY_OUT), values[id]);
            return 0;
        }
    return 0;
}

int CmdArgsOnly59() { return FetchCommandArgs(SLOT_MOVIE_ARGS_ONLY) != 0 ? -1 : 0; }
