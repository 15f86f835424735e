// Dropped files: the last drop's list, as logical paths.
#include <algorithm>

#include "shell/engine_window.h"
#include "core/sjis.h"
#include "platform/text.h"

int32_t g_droppedFileCount = 0;
std::vector<std::string> g_droppedFiles;

namespace {

// Shift-JIS with '\' separators, at most 260 bytes, never ending inside a double-byte character.
std::string LogicalDropPath(const std::string& native)
{
    std::string path = TextUtf8ToCp932(native);
    size_t end = 0;
    for (size_t i = 0; i < path.size();) {
        size_t width = IsSjisLeadByte(path[i]) && i + 1 < path.size() ? 2 : 1;
        if (width == 1 && path[i] == '/') path[i] = '\\';
        if (i + width > DROPPED_FILE_BYTES - 1) break;
        i += width;
        end = i;
    }
    path.resize(end);
    return path;
}

}  // namespace

void HandleDropFiles(const std::vector<std::string>& nativePaths)
{
    g_droppedFiles.clear();
    g_droppedFiles.shrink_to_fit();
    size_t count = std::min(nativePaths.size(), size_t(MAX_DROPPED_FILES));
    g_droppedFiles.reserve(count);
    for (size_t i = 0; i < count; i++) g_droppedFiles.push_back(LogicalDropPath(nativePaths[i]));
    g_droppedFileCount = int32_t(count);
}
