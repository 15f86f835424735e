// The range checks of integer arguments, by the check kind that the command's definition gives each
// parameter.
#include "core/window_record.h"
#include "script/args.h"

namespace {

struct Range {
    int64_t min, max;
};

// Kinds 3 to 22: the low 32 bits, read as unsigned, must lie in the range (101000).
constexpr Range LOW_WORD_RANGES[] = {
    {0, 1},    {0, 2},    {0, 3},    {1, 3},     {0, 4},    {1, 8},    {0, 15},   {0, 18},
    {0, 256},  {1, 256},  {0, 512},  {0, 1024},  {1, 1024}, {128, 1024}, {0, 2048}, {1, 2048},
    {0, 8192}, {1, 8192}, {16, 8192}, {128, 8192},
};
constexpr int FIRST_LOW_WORD_KIND = 3;
constexpr int LAST_LOW_WORD_KIND = 22;
static_assert(sizeof LOW_WORD_RANGES / sizeof LOW_WORD_RANGES[0] == LAST_LOW_WORD_KIND - FIRST_LOW_WORD_KIND + 1);

bool InLowWord(int64_t value, int64_t min, int64_t max)
{
    int64_t low = int64_t(uint32_t(uint64_t(value)));
    return low >= min && low <= max;
}

}  // namespace

// The range of a kind that tests one, for the reports; kinds 25 and 26 take the window's size.
bool CheckRange(uint8_t kind, int32_t windowWidth, int32_t windowHeight, int64_t* min, int64_t* max)
{
    *min = 0;
    if (kind >= FIRST_LOW_WORD_KIND && kind <= LAST_LOW_WORD_KIND) {
        *min = LOW_WORD_RANGES[kind - FIRST_LOW_WORD_KIND].min;
        *max = LOW_WORD_RANGES[kind - FIRST_LOW_WORD_KIND].max;
        return true;
    }
    switch (kind) {
    case 1: *max = INT64_MAX; return true;
    case 2: *min = 1; *max = INT64_MAX; return true;
    case 23: *min = -1; *max = 0xFFFFFF; return true;
    case 24: *max = 0xFFFFFF; return true;
    case 25: *max = int64_t(windowWidth) - 1; return true;
    case 26: *max = int64_t(windowHeight) - 1; return true;
    case 27: *max = 3; return true;
    default: return false;
    }
}

int32_t CheckArgValue(uint8_t kind, int64_t value, int32_t windowWidth, int32_t windowHeight)
{
    int64_t min = 0, max = 0;
    if (!CheckRange(kind, windowWidth, windowHeight, &min, &max)) return 0;
    switch (kind) {
    case 1:
    case 2: return value >= min ? 0 : ERR_ARG_MINIMUM;
    case 23: {
        int64_t low = int32_t(uint32_t(uint64_t(value)));
        return low >= min && low <= max ? 0 : ERR_ARG_COLOUR;
    }
    case 24: return InLowWord(value, min, max) ? 0 : ERR_ARG_RGB;
    case 27: return value < 0 ? ERR_ARG_BELOW_0 : value > 3 ? ERR_ARG_ABOVE_3 : 0;
    default: return InLowWord(value, min, max) ? 0 : ERR_ARG_RANGE;
    }
}
