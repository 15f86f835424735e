// What the frame and the window procedure need to know of movies.
#pragma once
#include <atomic>
#include <cstdint>

// A movie of the command-driven back end is open.
extern std::atomic<uint8_t> g_mciMovieOpen;
// A movie of the graph back end plays.
extern std::atomic<uint8_t> g_moviePlaying;

// A movie covers the screen: the frame neither composes nor presents.
bool MovieCoversScreen();
