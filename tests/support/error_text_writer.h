// Writer of the error-text file ovbin\ove.obn, the mirror of LoadErrorTexts: 8 bytes not
// read, the u32 record count N, 4 bytes not read, then N records of a u32 code and a NUL-ended Shift-JIS
// text.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GameFolder;

struct ErrorTextRecord {
    int32_t code;
    std::string text;  // Shift-JIS bytes, without the NUL
};

struct ErrorTextFile {
    std::vector<ErrorTextRecord> records;
    std::optional<uint32_t> count;  // N as written; default: the number of records
    bool lastWithoutNul = false;    // the file ends right after the last text, without its NUL
};

std::vector<uint8_t> BuildErrorTextFile(const ErrorTextFile& file);
// Appends records whose texts name their codes ("#100010"), for every tenth code from `first` below `end`,
// so that a box says which error it was. The engine keeps the first 256.
void AddNumberedTexts(ErrorTextFile& file, int32_t first, int32_t end);
// Writes ovbin\ove.obn into the game folder; returns its native path.
std::string WriteErrorTextFile(GameFolder& folder, const ErrorTextFile& file);
