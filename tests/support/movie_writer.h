// Movies made at test time with FFmpeg's own encoders: flat colours from a table, a frame run each, and a
// sine tone, in one of four container and codec rows. And the reference decode of a movie file, as a
// test reads it back: each frame's time and centre colour at a size, and the sound resampled to 16-bit
// stereo at the output rate.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum MovieRow {
    MOVIE_MPEG1_PS = 0,   // MPEG-1 video, MP2 sound, program stream (.mpg)
    MOVIE_MPEG4_AVI,      // MPEG-4 Part 2 video, PCM sound, AVI (.avi)
    MOVIE_VP8_WEBM,       // VP8 video, Vorbis sound, WebM (.webm)
    MOVIE_THEORA_OGG,     // Theora video, Vorbis sound, Ogg (.ogv)
};
constexpr MovieRow MOVIE_ROWS[] = {MOVIE_MPEG1_PS, MOVIE_MPEG4_AVI, MOVIE_VP8_WEBM, MOVIE_THEORA_OGG};
const char* MovieRowName(MovieRow row);
const char* MovieRowExtension(MovieRow row);

// The flat colours movies are made of (0xRRGGBB), far apart so each is told from the others.
extern const std::vector<uint32_t> MOVIE_COLOURS;

struct MovieSpec {
    MovieRow row = MOVIE_MPEG1_PS;
    int width = 64, height = 48;
    int fps = 25;
    std::vector<uint32_t> colours = MOVIE_COLOURS;
    int framesPerColour = 5;
    bool picture = true;
    double toneHz = 440;     // 0: no sound
    int soundRate = 44100;
    double soundSeconds = -1;  // below 0: as long as the picture (or 1 s without one)
};

// Writes the movie to a native path: 0, or -1 with the reason in *error.
int WriteMovieFile(const std::string& path, const MovieSpec& spec, std::string* error = nullptr);

struct ReferenceFrame {
    int64_t timeMs = 0;
    uint32_t centre = 0;  // 0xRRGGBB of the centre pixel
};
struct ReferenceTrack {
    std::vector<ReferenceFrame> frames;
    std::vector<int16_t> sound;  // interleaved stereo at 44100 Hz
    int frameMs = 0;
};
// Decodes a movie file the plain way (read, send, receive; libswscale to BGRA at width x height,
// libswresample to the output format): 0, or -1.
int DecodeMovieReference(const std::string& path, int width, int height, ReferenceTrack* out);

// The strongest frequency of a stretch of the left channel, by counting rising zero crossings.
double ToneFrequency(const std::vector<int16_t>& stereo, size_t firstFrame, size_t frames, int rate = 44100);
// Each channel of two colours differs by at most `levels`.
bool ColoursClose(uint32_t a, uint32_t b, int levels);
