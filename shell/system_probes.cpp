// The DirectX version estimate from the libraries of the system folder, and the system-information probe.
#include "shell/system_probes.h"

#include <string>

#include "platform/files.h"
#include "platform/system.h"

namespace {

// Estimates the DirectX version by walking a table of system libraries and keeping the last row
// whose file version reaches its threshold. Each version is joined from two 32-bit words into one
// 64-bit number, so that unsigned comparison orders all four parts. An unreadable file only skips
// its row, and if nothing matches the answer is 0.0 with a blank letter. The system-information
// probe is independent of this and only deletes a file.
enum ProbeCondition : uint8_t { AT_LEAST = 0, READABLE = 1 };

struct DirectXRow {
    const char* file;
    ProbeCondition condition;
    uint64_t first;   // the threshold (a file whose first part is 4 where a second one is given)
    uint64_t second;  // the threshold for a first part of 5; 0: the first applies to every version
    int32_t major, minor;
    char letter;
};

constexpr uint64_t V(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    // The parts are widened before shifting, as a 32-bit int could not be shifted by 32 or 48.
    // V(4, 9, 0, 134) gives 0x0004000900000086.
    return uint64_t(a) << 48 | uint64_t(b) << 32 | uint64_t(c) << 16 | d;
}

// The order matters: a later match overwrites an earlier one, so rows run from the oldest version
// to the newest. The READABLE row must stay last because matching it ends the search.
constexpr DirectXRow DIRECTX_ROWS[] = {
    {"ddraw.dll", AT_LEAST, V(4, 2, 0, 95), 0, 1, 0, ' '},
    {"ddraw.dll", AT_LEAST, V(4, 3, 0, 1096), 0, 2, 0, ' '},
    {"ddraw.dll", AT_LEAST, V(4, 4, 0, 68), 0, 3, 0, ' '},
    {"d3drg8x.dll", AT_LEAST, V(4, 4, 0, 70), 0, 3, 0, 'a'},
    {"ddraw.dll", AT_LEAST, V(4, 5, 0, 155), 0, 5, 0, ' '},
    {"ddraw.dll", AT_LEAST, V(4, 6, 0, 318), 0, 6, 0, ' '},
    {"ddraw.dll", AT_LEAST, V(4, 6, 0, 436), 0, 6, 1, ' '},
    {"dplayx.dll", AT_LEAST, V(4, 6, 3, 518), 0, 6, 1, 'a'},
    {"ddraw.dll", AT_LEAST, V(4, 7, 0, 700), 0, 7, 0, ' '},
    {"dinput.dll", AT_LEAST, V(4, 7, 0, 716), 0, 7, 0, 'a'},
    {"ddraw.dll", AT_LEAST, V(4, 8, 0, 400), V(5, 1, 2258, 400), 8, 0, ' '},
    {"d3d8.dll", AT_LEAST, V(4, 8, 1, 881), V(5, 1, 2600, 881), 8, 1, ' '},
    {"d3d8.dll", AT_LEAST, V(4, 8, 1, 901), V(5, 1, 2600, 901), 8, 1, 'a'},
    {"mpg2splt.ax", AT_LEAST, V(6, 3, 1, 885), 0, 8, 1, 'b'},
    {"dpnet.dll", AT_LEAST, V(4, 9, 0, 134), V(5, 2, 3677, 134), 8, 2, ' '},
    {"d3d9.dll", READABLE, 0, 0, 9, 0, ' '},
};

bool RowMatches(const DirectXRow& row, uint64_t version)
{
    if (row.condition == READABLE) return true;
    if (row.second == 0) return CompareFileVersion64(version, row.first) >= 0;
    // Any 5.x number is above every 4.x threshold, so comparing with `first` alone would accept
    // all 5.x files. With `second`, d3d8.dll 5.1.2600.881 matches 8.1 but not 8.1a, which needs
    // 901. Other first parts match no row with two thresholds.
    uint64_t firstPart = version >> 48;
    if (firstPart == 4) return CompareFileVersion64(version, row.first) >= 0;
    if (firstPart == 5) return CompareFileVersion64(version, row.second) >= 0;
    return false;
}

void WriteVersion(int32_t* major, int32_t* minor, char* letter, int32_t a, int32_t b, char c)
{
    if (major) *major = a;
    if (minor) *minor = b;
    if (letter) *letter = c;
}

}  // namespace

uint64_t PackFileVersion64(uint16_t a, uint16_t b, uint16_t c, uint16_t d) { return V(a, b, c, d); }

int CompareFileVersion64(uint64_t x, uint64_t y)
{
    uint32_t xHigh = uint32_t(x >> 32), yHigh = uint32_t(y >> 32);
    if (xHigh != yHigh) return xHigh < yHigh ? -1 : 1;
    uint32_t xLow = uint32_t(x), yLow = uint32_t(y);
    if (xLow != yLow) return xLow < yLow ? -1 : 1;
    return 0;
}

int32_t GetFileVersion(const char* path, uint32_t* out)
{
    if (!path || !out) return E_INVALIDARG;
    // The words are read into a local array first, so `out` is written only on success and callers
    // must check the result before using it.
    uint32_t words[2] = {0, 0};
    if (SystemFileVersion(path, words) != 0) return E_FAIL;
    out[0] = words[0];
    out[1] = words[1];
    return 0;
}

int DetectDirectXVersion(int32_t* major, int32_t* minor, char* letter)
{
    std::string folder;
    // Without a folder, or with a path of 260 bytes or more, the outputs still get defined values
    // and the result is still 0.
    if (SystemLibraryFolder(&folder) != 0 || folder.size() >= 260) {
        WriteVersion(major, minor, letter, 0, 0, ' ');
        return 0;
    }
    bool matched = false;
    for (size_t i = 0; i < sizeof DIRECTX_ROWS / sizeof DIRECTX_ROWS[0]; i++) {
        const DirectXRow& row = DIRECTX_ROWS[i];
        const std::string path = folder + "\\" + row.file;
        uint32_t words[2];
        // Both error codes are negative as signed numbers, so this test catches either.
        if (GetFileVersion(path.c_str(), words) < 0) continue;
        if (!RowMatches(row, uint64_t(words[1]) << 32 | words[0])) continue;
        WriteVersion(major, minor, letter, row.major, row.minor, row.letter);
        matched = true;
        if (row.condition == READABLE) return 0;
    }
    if (!matched) WriteVersion(major, minor, letter, 0, 0, ' ');
    return 0;
}

int ProbeSystemInfo()
{
    constexpr char INFO_FILE[] = "info.txt";
    // The outcome of the deletion is not looked at, so the answer is 0 either way.
    if (FilesOpenRegular(INFO_FILE)) FilesDelete(INFO_FILE);
    return 0;
}
