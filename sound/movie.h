// Movies and Flash: the script commands, their state and the calls the window procedure, the sizing and
// shutdown make. Every use of a movie object runs on the main thread (the commands hand theirs over).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "sound/media_release.h"

constexpr uint8_t SLOT_FLASH_PLAY = 17;
constexpr uint8_t SLOT_FLASH_CLOSE = 18;
constexpr uint8_t SLOT_FLASH_QUERY = 19;
constexpr uint8_t SLOT_MOVIE_PLAY = 56;
constexpr uint8_t SLOT_MOVIE_STOP = 57;
constexpr uint8_t SLOT_MOVIE_QUERY = 58;
constexpr uint8_t SLOT_MOVIE_ARGS_ONLY = 59;

constexpr int32_t ERR_MOVIE_NO_FILE_NAME = 101510;  // not fatal
constexpr int32_t ERR_MOVIE_CANNOT_PLAY = 101520;   // not fatal

// A movie or Flash file name: 260 bytes and its NUL.
constexpr size_t MEDIA_FILE_BYTES = 261;
constexpr int32_t MOVIE_VOLUME_FULL = 256;

struct MediaRect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// The handles of the current graph movie (the platform's movie id in each; 0 none): its builder, its
// control, its picture, its events and its sound.
struct DirectShowHandles {
    int graphBuilder = 0, mediaControl = 0, videoWindow = 0, mediaEvent = 0, basicAudio = 0;
};

extern char g_movieFile[MEDIA_FILE_BYTES];
extern MediaRect g_movieRect;
extern int32_t g_movieVolume;
extern DirectShowHandles g_directShow;

extern char g_flashFile[MEDIA_FILE_BYTES];
extern MediaRect g_flashRect;
extern int g_flashWindow;   // the host's child area, 0 none
extern int g_flashControl;  // never made here: 0
extern int32_t g_flashControlCount;
extern uint8_t g_flashActive;
extern int32_t g_flashTotalFrames;
extern int32_t g_flashUserValue;

int CmdMoviePlay();
int CmdMovieStop();
int CmdMovieQuery();
int CmdArgsOnly59();
int CmdFlashPlay();
int CmdFlashClose();
int CmdFlashQuery();

// Copies the name into g_movieFile: 0, or -1 after 900090 for a name past 260 bytes (nothing changed).
int SetMovieFile(const char* name);
// 0, -1 (empty name) or -2 (the movie cannot be opened, placed or run; what was made stays until the next
// release).
int PlayDirectShowMovie(int owner, const char* file, int32_t x, int32_t y, int32_t w, int32_t h, int32_t volume);
int SetMovieWindowRect(int32_t x, int32_t y, int32_t w, int32_t h);
// The attenuation of a volume 0..256: 0 (and below) -10000, else trunc(4000 x log10(v / 256)) held to
// -10000..0.
int32_t DirectShowVolumeOf(double v);
void SetDirectShowVolume(int32_t v);
void StopDirectShowMovie();
// The graph's events: on its end the graph is released and g_moviePlaying cleared. 1 when it ended.
int DrainMovieEvents();
// 1 when the movie opened and started, else 0.
int OpenMciMovie(int owner, const char* file, int32_t x, int32_t y, int32_t w, int32_t h);
// The command-driven back end's volume level 0..1000 of a volume 0..256, and its attenuation.
int32_t MciLevelOf(int32_t v);
int32_t MciLevelAttenuation(int32_t level);
void SetMciVolume(int32_t v);
void StopMciMovie();
// Moves the command-driven movie's picture (it follows a resize). 0, or -1 without a movie.
int PlaceMciMovie(int32_t x, int32_t y, int32_t w, int32_t h);

// The Flash control's answers: never a control here, so 0.
int32_t CreateFlashControl(int hostWindow, const char* path);
int32_t IsFlashPlaying();
int32_t GetFlashCurrentFrame();
int32_t GetFlashVariable(const char* name);

// After a resize of window 0: sx and sy are its output size over the game size.
void PlaceMovieWindow(double sx, double sy);
void PlaceFlashWindow(double sx, double sy);
