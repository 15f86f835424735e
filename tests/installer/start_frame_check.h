// Checks a presented start page: outside the shaded boxes the background widened exactly, inside them the
// shaded background, and ink (a run's colour) only inside the cells of the recorded runs.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "installer/setup_records.h"
#include "tests/support/markup_recorder.h"

// The five-bit channel widened to eight bits, as the pictures' table gives it.
inline const int START_WIDEN[32] = {0,   8,   16,  24,  33,  41,  49,  57,  66,  74,  82,  90,  99,  107, 115, 123,
                                    132, 140, 148, 156, 165, 173, 181, 189, 198, 206, 214, 222, 231, 238, 246, 255};

// `rgb(x, y, c)` gives channel c (0 red, 1 green, 2 blue) of a frame pixel.
template <typename Pixel>
void CheckStartFrame(int width, int height, Pixel rgb, const std::vector<uint16_t>& background,
                     const std::vector<BoxRect>& boxes, int factor, const std::vector<RecordedRun>& runs)
{
    int ink = 0, wrong = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint16_t w = background[size_t(y) * size_t(width) + size_t(x)];
            int ch[3] = {w >> 10 & 31, w >> 5 & 31, w & 31};
            bool shaded = false;
            for (const BoxRect& b : boxes) shaded = shaded || (x >= b.left && x < b.right && y >= b.top && y < b.bottom);
            bool same = true;
            for (int c = 0; c < 3; c++) same = same && rgb(x, y, c) == START_WIDEN[shaded ? ch[c] * factor / 31 : ch[c]];
            if (same) continue;
            bool inked = false;
            for (const RecordedRun& r : runs) {
                bool inCell = x >= r.x && x < r.x + r.advance + r.bold && y >= r.y && y < r.y + r.charHeight;
                inked = inked || (inCell && rgb(x, y, 0) == int(r.colour & 0xFF) && rgb(x, y, 1) == int(r.colour >> 8 & 0xFF) &&
                                  rgb(x, y, 2) == int(r.colour >> 16 & 0xFF));
            }
            if (inked) ink++;
            else if (wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y << " is neither page nor ink";
        }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(wrong, 0);
}
