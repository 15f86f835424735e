// A frame the headless backend wrote with ORVANE_HEADLESS_CAPTURE: a binary PPM, RGB rows top-down.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct PpmFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // The R, G and B bytes of pixel (x, y).
    const uint8_t* At(int x, int y) const { return rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }
};

// False when the file is missing, is no 8-bit binary PPM or ends early.
inline bool ReadPpm(const std::string& path, PpmFrame* frame)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    if (!(in >> magic >> frame->width >> frame->height >> max) || magic != "P6" || max != 255) return false;
    if (frame->width < 0 || frame->height < 0) return false;
    in.get();
    frame->rgb.resize(size_t(frame->width) * size_t(frame->height) * 3);
    return bool(in.read(reinterpret_cast<char*>(frame->rgb.data()), std::streamsize(frame->rgb.size())));
}
