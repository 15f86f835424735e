#include <string>

#include "installer/setup_controller.h"
#include "installer/sjis_text.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/text.h"

// The home folder takes the place of the system drive's root: it is the one folder a user can always write
// to, and the script's sub-path ("#ADDPATH") goes below it as it would below the drive's root.
void FindDefaultInstallPath(char* dst, int dstSize)
{
    if (!dst || dstSize <= 0) return;
    dst[0] = '\0';
    std::string native = SystemHomeFolder();
    if (native.empty() || native[0] != '/') return;
    // A name that CP932 cannot hold would come back with replacement characters and name another folder.
    if (TextCp932ToUtf8(TextUtf8ToCp932(native)) != native) return;
    std::string logical = FilesLogicalFromNative(native);
    if (!EndsWithChar(logical.c_str(), '\\')) logical += '\\';
    if (logical.size() + 1 > size_t(dstSize)) return;
    CopyTextBounded(dst, size_t(dstSize), logical.c_str());
}

namespace {

std::string NativeFolder(const std::string& logical)
{
    std::string native = FilesResolvePath(logical);
    if (native.back() != '/') native += '/';
    return native;
}

}  // namespace

std::string DisplayPath(const std::string& logical)
{
    if (logical.empty()) return {};
    if (EndsWithChar(logical.c_str(), '\\')) return TextUtf8ToCp932(NativeFolder(logical));
    return TextUtf8ToCp932(FilesResolvePath(logical));
}

std::string DisplayPathBelow(const std::string& folder, const std::string& rest)
{
    const std::string native = NativeFolder(folder);
    const std::string below = FilesResolvePathIn(native, rest);
    std::string shown = below.compare(0, native.size(), native) == 0 ? below.substr(native.size()) : below;
    if (EndsWithChar(rest.c_str(), '\\') && !shown.empty()) shown += '/';
    return TextUtf8ToCp932(shown);
}
