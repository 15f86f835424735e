// A temporary game folder: files written by relative logical-style paths ("ovbin\\ovcfg.obn"), the
// engine's base folder pointed at it, removed again at the end.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct GameFolder {
    std::string native;   // ends in '/'
    std::string logical;  // g_baseFolder's form: CP932, '\', lower-cased, ends in '\'

    // Makes the folder under the system's temporary folder. With `enter` set it becomes the current
    // folder and the engine's base folder.
    explicit GameFolder(bool enter = true);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // Writes a file; '\' in the path separates folders, which are made as needed. Returns its native path.
    std::string Write(std::string_view relative, const std::vector<uint8_t>& bytes);
    std::string Write(std::string_view relative, std::string_view bytes);
    bool Exists(std::string_view relative) const;
    std::vector<uint8_t> Read(std::string_view relative) const;
    std::string NativePath(std::string_view relative) const;

private:
    std::string previousCwd_;
    bool entered_ = false;
};

// The logical form the engine keeps of a native folder: CP932, '/' to '\', ASCII lower-cased, one
// trailing '\'.
std::string LogicalFolderOf(const std::string& native);
