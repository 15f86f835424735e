// The input of the fuzz targets that read several text files: the sections of the input, split at each
// zero byte (a text file of these formats holds none). Sections past the input are empty.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::string> SplitSections(const uint8_t* data, size_t size, size_t count)
{
    std::vector<std::string> sections(count);
    size_t section = 0;
    for (size_t i = 0; i < size && section < count; i++) {
        if (data[i] == 0) section++;
        else sections[section] += char(data[i]);
    }
    return sections;
}

inline std::vector<uint8_t> JoinSections(const std::vector<std::string>& sections)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < sections.size(); i++) {
        if (i) out.push_back(0);
        out.insert(out.end(), sections[i].begin(), sections[i].end());
    }
    return out;
}
