// Writers of the two configuration files, the mirrors of shell/engine_settings.cpp and
// shell/project_config.cpp: the engine settings ovcfg.dat and the project configuration ovbin\ovcfg.obn.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GameFolder;

// ovcfg.dat: the words as little-endian u32, as many as given (the engine reads 32; fewer make a short
// file, none an empty one).
std::vector<uint8_t> EngineSettingsBytes(const std::vector<uint32_t>& words);
// The 32 words of a file that changes nothing: every word keeps its global's default where a value can.
std::vector<uint32_t> NeutralEngineSettingWords();
// Writes ovcfg.dat into the game folder's base (beside the executable).
void WriteEngineSettings(GameFolder& folder, const std::vector<uint32_t>& words);

// ovbin\ovcfg.obn, field by field.
struct ProjectConfigFile {
    uint32_t width = 800, height = 600;
    uint32_t showFlag = 1;
    uint8_t imageOrder[8] = {1, 2, 3, 4, 0, 0, 0, 0};
    uint8_t soundOrder[4] = {1, 2, 0, 0};
    uint32_t engineThread = 0;
    uint32_t debug = 0;
    uint32_t sound = 1;
    uint32_t resizable = 0;
    uint32_t framed = 1;
    std::string title = "orvane test";  // Shift-JIS bytes
    // Hostile forms: a title length L that differs from the title's byte count, and a file cut to a size.
    std::optional<uint16_t> titleLength;
    std::optional<size_t> truncateTo;
};
std::vector<uint8_t> ProjectConfigBytes(const ProjectConfigFile& config);
// Writes ovbin\ovcfg.obn into the game folder.
void WriteProjectConfig(GameFolder& folder, const ProjectConfigFile& config);
