// The anchor of the real-program benchmark: a plain SDL program that does what a game of the engine does
// in the same window size, the way a hand-written SDL program would do it.
//
//   sdl_anchor idle <picture.ppm> <present log>
//       shows the picture once and then blocks in SDL's event wait until it is asked to quit;
//   sdl_anchor tick <picture.ppm> <present log>
//       shows the picture once and then wakes at 60 Hz on absolute deadlines, takes the waiting events and
//       does nothing else: the least a program that runs a frame loop at the game's rate costs;
//   sdl_anchor present <present log> <frame.ppm>...
//       presents the frames in turn at 60 Hz, each on its absolute deadline (start + n / 60 s), through a
//       streaming texture as the engine's SDL backend does, until it is asked to quit.
//
// The present log gets one line a present: microseconds of the monotonic clock after the present returned.
// SIGTERM ends either mode through SDL's quit event.
#include <SDL.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // B, G, R, X rows
};

// A binary PPM (P6, maxval 255) as the engine's headless capture writes it.
bool ReadPpm(const char* path, Frame& frame)
{
    std::FILE* in = std::fopen(path, "rb");
    if (!in) return false;
    int maxval = 0;
    bool ok = std::fscanf(in, "P6 %d %d %d", &frame.width, &frame.height, &maxval) == 3 && maxval == 255 &&
              frame.width > 0 && frame.height > 0 && std::fgetc(in) != EOF;
    std::vector<uint8_t> rgb(ok ? size_t(frame.width) * size_t(frame.height) * 3 : 0);
    ok = ok && std::fread(rgb.data(), 1, rgb.size(), in) == rgb.size();
    std::fclose(in);
    if (!ok) return false;
    frame.pixels.resize(size_t(frame.width) * size_t(frame.height) * 4);
    for (size_t i = 0, o = 0; i < rgb.size(); i += 3, o += 4) {
        frame.pixels[o + 0] = rgb[i + 2];
        frame.pixels[o + 1] = rgb[i + 1];
        frame.pixels[o + 2] = rgb[i + 0];
        frame.pixels[o + 3] = 0;
    }
    return true;
}

int64_t NowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void SleepUntilNs(int64_t at)
{
    timespec ts{time_t(at / 1000000000), long(at % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

struct Screen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<int64_t> presents;
};

bool OpenScreen(Screen& s, int width, int height)
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    s.window = SDL_CreateWindow("anchor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
    if (!s.window) return false;
    s.renderer = SDL_CreateRenderer(s.window, -1, 0);
    if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s.renderer) return false;
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    return s.texture != nullptr;
}

void Present(Screen& s, const Frame& f)
{
    SDL_UpdateTexture(s.texture, nullptr, f.pixels.data(), f.width * 4);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_Rect dst{0, 0, f.width, f.height};
    SDL_RenderCopy(s.renderer, s.texture, nullptr, &dst);
    SDL_RenderPresent(s.renderer);
    s.presents.push_back(NowNs() / 1000);
}

// Takes the waiting events; true when one asks to quit.
bool QuitAsked()
{
    SDL_Event e;
    bool quit = false;
    while (SDL_PollEvent(&e))
        if (e.type == SDL_QUIT) quit = true;
    return quit;
}

void RunIdle(Screen& s, const Frame& picture)
{
    Present(s, picture);
    SDL_Event e;
    while (SDL_WaitEvent(&e)) {
        if (e.type == SDL_QUIT) return;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) Present(s, picture);
    }
}

constexpr int64_t SECOND_NS = 1000000000;

void RunTicks(Screen& s, const Frame& picture)
{
    Present(s, picture);
    const int64_t start = NowNs();
    for (int64_t n = 1; !QuitAsked(); n++) SleepUntilNs(start + n * SECOND_NS / 60);
}

void RunFrames(Screen& s, const std::vector<Frame>& frames)
{
    const int64_t start = NowNs();
    for (int64_t n = 0;; n++) {
        Present(s, frames[size_t(n) % frames.size()]);
        if (QuitAsked()) return;
        SleepUntilNs(start + (n + 1) * SECOND_NS / 60);
    }
}

bool WriteLog(const char* path, const std::vector<int64_t>& presents)
{
    std::FILE* out = std::fopen(path, "w");
    if (!out) return false;
    for (int64_t t : presents) std::fprintf(out, "%lld\n", static_cast<long long>(t));
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool tick = argc == 4 && std::strcmp(argv[1], "tick") == 0;
    const bool idle = (argc == 4 && std::strcmp(argv[1], "idle") == 0) || tick;
    const bool present = argc >= 4 && std::strcmp(argv[1], "present") == 0;
    if (!idle && !present) {
        std::fprintf(stderr, "usage: sdl_anchor idle|tick <picture.ppm> <log> | present <log> <frame.ppm>...\n");
        return 2;
    }
    std::vector<Frame> frames;
    for (int i = idle ? 2 : 3; i < (idle ? 3 : argc); i++) {
        frames.emplace_back();
        if (!ReadPpm(argv[i], frames.back())) {
            std::fprintf(stderr, "sdl_anchor: %s is no binary PPM\n", argv[i]);
            return 1;
        }
    }
    Screen s;
    if (!OpenScreen(s, frames[0].width, frames[0].height)) {
        std::fprintf(stderr, "sdl_anchor: %s\n", SDL_GetError());
        return 1;
    }
    if (tick) RunTicks(s, frames[0]);
    else if (idle) RunIdle(s, frames[0]);
    else RunFrames(s, frames);
    SDL_Quit();
    return WriteLog(idle ? argv[3] : argv[2], s.presents) ? 0 : 1;
}
