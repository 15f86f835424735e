// The input of the project fuzz target: the compiled project files in one buffer. Records follow one
// another: a byte choosing the file (an index into PROJECT_FILE_NAMES, modulo its size), a little-endian
// u32 length, then that many bytes (cut at the end of the input). A file without a record is absent.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* PROJECT_FILE_NAMES[] = {
    "ovbin\\ove.obn", "ovbin\\ovc.obn", "ovbin\\ovt.obn", "ovbin\\ovt_list.obn", "ovbin\\ovv.obn",
    "ovbin\\ovl.obn", "ovbin\\ovt00000.obn", "ovbin\\ovt00001.obn", "ovbin\\ovt00002.obn",
    "ovbin\\ovt00003.obn",
};
inline constexpr size_t PROJECT_FILE_COUNT = sizeof PROJECT_FILE_NAMES / sizeof PROJECT_FILE_NAMES[0];

struct ProjectBundle {
    std::vector<uint8_t> files[PROJECT_FILE_COUNT];
    bool present[PROJECT_FILE_COUNT] = {};
};

inline ProjectBundle SplitProjectBundle(const uint8_t* data, size_t size)
{
    ProjectBundle bundle;
    size_t at = 0;
    while (at + 5 <= size) {
        const size_t file = data[at] % PROJECT_FILE_COUNT;
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8 | size_t(data[at + 3]) << 16 |
                        size_t(data[at + 4]) << 24;
        at += 5;
        if (length > size - at) length = size - at;
        bundle.files[file].assign(data + at, data + at + length);
        bundle.present[file] = true;
        at += length;
    }
    return bundle;
}

inline void AppendProjectRecord(std::vector<uint8_t>& out, size_t file, const std::vector<uint8_t>& bytes)
{
    out.push_back(uint8_t(file));
    const uint32_t n = uint32_t(bytes.size());
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(n >> (8 * i)));
    out.insert(out.end(), bytes.begin(), bytes.end());
}
