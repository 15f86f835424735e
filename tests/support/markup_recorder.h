// A sink for the markup layout that records what it is asked to do: the restore rectangle, each run (its
// bytes copied) and the present rectangle.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "installer/markup_text.h"

struct RecordedRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const RecordedRect&) const = default;
};

struct RecordedRun {
    int x, y;
    std::string bytes;
    int charWidth, charHeight, advance;
    int bold, italic;
    uint32_t colour;
    bool operator==(const RecordedRun&) const = default;
};

struct MarkupRecorder {
    bool restored = false;
    RecordedRect restore;
    std::vector<RecordedRun> runs;
    bool presented = false;
    RecordedRect present;

    MarkupSink Sink();
};
