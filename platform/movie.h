// Movies: a player of one file at a time per movie, decoding in the engine (FFmpeg's libraries, when the
// build has movies). It reads only the file it opened: no name or playlist inside a file reaches another
// file or the network. The picture goes to a child area of the owner window (platform/child_area.h), a
// frame shown when its time comes and dropped when the next one is due too; the sound to a looping buffer
// of the audio module at the output rate, written ahead of its cursor, so the mixer plays it. The clock
// is the sound's (frames mixed from that buffer) when there is sound, else the platform clock from Run on,
// stopped time not counted. A decode thread per movie runs from Run to Stop, sleeping on the platform
// clock; MovieStep is that thread's one step, for callers that drive a movie without it. At the end of
// the readable data the movie ends: the notice chosen with MovieSetNotify is posted to the owner window
// (none when the movie is closed or stopped before). Every call is safe from any thread.
#pragma once
#include <cstdint>
#include <string_view>

// The event codes MovieGetEvent answers.
constexpr int MOVIE_EVENT_COMPLETE = 1;

constexpr int MOVIE_MAX_SIDE = 8192;

// How the end is told: MOVIE_NOTIFY_EVENTS posts EVENT_MOVIE_GRAPH and queues MOVIE_EVENT_COMPLETE for
// MovieGetEvent; MOVIE_NOTIFY_DONE posts EVENT_MOVIE_NOTIFY with key 1.
enum MovieNotify { MOVIE_NOTIFY_NONE = 0, MOVIE_NOTIFY_EVENTS = 1, MOVIE_NOTIFY_DONE = 2 };

// 1 when the build plays movies.
int MovieAvailable();
// Opens a logical path (a regular file) for the owner window: a movie id (> 0); -1 when the file does not
// open; -2 when no stream decodes, a picture side is 0 or above MOVIE_MAX_SIDE, or the build has no
// movies. The picture's area is hidden at (0, 0, 0, 0); the movie is stopped at its start. With sound
// and no open output the movie opens the output itself and closes it when it is closed; with no output
// it plays silent.
int MovieOpen(std::string_view logical, int ownerWindow);
// Stops the thread, releases the picture's area (exposing the window) and the sound. Unknown ids: nothing.
void MovieClose(int movie);
int MovieSetNotify(int movie, MovieNotify notify);
// The picture's area in the owner's client pixels; each new frame is converted at this size.
int MovieSetArea(int movie, int x, int y, int width, int height);
int MovieShowArea(int movie, bool shown);
// The sound's volume in 1/100 dB, -10000..0 (held to that range).
int MovieSetVolume(int movie, int32_t volume);
// Run starts (or goes on from where it stopped) and starts the decode thread unless `threaded` is false;
// Stop halts both in place: the picture stays, the sound is silent. 0, or -1 for no such movie.
int MovieRun(int movie, bool threaded = true);
int MovieStop(int movie);
// One step of a running movie: shows the frame that is due, writes the sound ahead, notices the end.
// Answers the milliseconds until the next step is needed, or -1 when the movie is not running.
int MovieStep(int movie);
// The next queued event code (0 answered), or -1 when none waits or there is no such movie.
int MovieGetEvent(int movie, int* code);
// The movie's clock in milliseconds from its start; -1 for no such movie.
int64_t MovieClockMs(int movie);
// 1 when the movie has ended, 0 when not, -1 for no such movie.
int MovieEnded(int movie);
// Frames shown and dropped so far, for tests and measures. 0, or -1.
int MovieFrameCounts(int movie, uint64_t* shown, uint64_t* dropped);
// The size of the movie's picture (0 x 0 without one). 0, or -1.
int MovieGetPictureSize(int movie, int* width, int* height);
