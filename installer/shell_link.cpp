#include "installer/shell_link.h"

#include <string>

#include "installer/install_manifest.h"
#include "platform/files.h"
#include "platform/files_base.h"
#include "platform/text.h"

namespace {

// A string value: backslashes doubled, line breaks and tabs as escapes, a leading space as "\s".
std::string StringValue(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    if (!out.empty() && out[0] == ' ') out = "\\s" + out.substr(1);
    return out;
}

// The link's name: the file name without its extension.
std::string LinkName(const std::string& native)
{
    std::string name = native.substr(native.rfind('/') + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

std::string DesktopExecArgument(const std::string& native)
{
    std::string quoted = "\"";
    for (unsigned char c : native) {
        if (c < 0x20 || c == 0x7F || c == '=') return {};
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += char(c);
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

std::string DesktopEntryText(const std::string& name, const std::string& exec, const std::string& path)
{
    return "[Desktop Entry]\nType=Application\nName=" + StringValue(name) + "\nExec=" + exec +
           "\nPath=" + StringValue(path) + "\nCategories=Game;\n";
}

int CreateShellLink(const std::string& target, const std::string& linkPath, const char*, const char*,
                    const std::string& workingFolder, const std::string&, int, bool viaOpener, unsigned mode,
                    const std::string& shownName)
{
    const std::string targetNative = FilesResolvePath(target);
    std::string exec = DesktopExecArgument(targetNative);
    if (exec.empty()) return 1;
    if (viaOpener) exec = "xdg-open " + exec;
    std::string folder = FilesResolvePath(workingFolder);
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string linkNative = FilesResolvePath(linkPath);
    const std::string name = shownName.empty() ? LinkName(linkNative) : TextCp932ToUtf8(shownName);
    const std::string text = DesktopEntryText(name, exec, folder);
    ManifestBase base;
    std::string rel;
    if (!ManifestLocate(linkNative, &base, &rel) || base == MANIFEST_ROOT) return 1;
    FileHandle baseFolder = FilesOpenBase(ManifestBaseFolder(base));
    if (!baseFolder) return 1;
    // An entry this run did not make is left as it is (the open refuses it) and is not noted. The manifest
    // lists the entry once it is written; a new one that could not be written or noted is removed.
    const bool listed = ManifestListsFile(linkNative);
    FileHandle file = FilesBaseOpenWrite(baseFolder, rel, mode, listed, nullptr);
    if (!file) return 1;
    if (FilesWriteChunk(file, 0, text.data(), text.size(), linkNative) == 0 && FilesSetMode(file, mode) == 0 &&
        ManifestNoteFile(linkNative))
        return 0;
    if (!listed) FilesBaseDeleteFile(baseFolder, rel);
    return 1;
}
