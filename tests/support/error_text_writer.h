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
// Writes ovbin\ove.obn into the game folder; returns its native path.
std::string WriteErrorTextFile(GameFolder& folder, const ErrorTextFile& file);
