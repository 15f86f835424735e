/*
 * Checks paths written with '\', makes or removes the folders they name, and finds disc and shell
 * folders. Making and removing start alike: the path is checked, its quotes and drive letter are
 * resolved, and it is cut at its separators into prefixes. Making walks these from the root down
 * and notes each new folder in the shared manifest. Removing walks them from the deepest up and
 * asks that manifest, so a folder not listed there stays.
 */
#include "installer/folder_tree.h"

#include <cstring>
#include <string>

#include "common/ascii_case.h"
#include "installer/install_manifest.h"
#include "installer/setup_records.h"
#include "installer/sjis_text.h"
#include "platform/files.h"
#include "platform/files_base.h"
#include "platform/system.h"
#include "platform/text.h"

namespace {

// The offsets of the path's '\' separators (double-byte characters stepped over).
std::vector<size_t> Separators(const std::string& path)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < path.size(); i++) {
        // In Shift-JIS the second byte of a character can be 0x5C, the value of '\', so the pair
        // is skipped whole; a cut there would split the character.
        if (IsSjisLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) i++;
        else if (path[i] == '\\') at.push_back(i);
    }
    return at;
}

std::string WithSeparator(std::string folder)
{
    if (!EndsWithChar(folder.c_str(), '\\')) folder += '\\';
    return folder;
}

std::string ModelForm(const std::string& native) { return WithSeparator(FilesLogicalFromNative(native)); }

std::string WithSlash(std::string native)
{
    // Empty stays empty, since a slash alone would name the root.
    if (!native.empty() && native.back() != '/') native += '/';
    return native;
}

// Makes one folder: below a manifest base other than the root from that base, else by its path. 0 made,
// 1 there already, -1 failure.
int MakeOne(const std::string& logical, const std::string& native)
{
    ManifestBase base;
    std::string rel;
    // The destination folder itself does not lie below its own base, so unless another base holds
    // it, it is made by its path.
    if (g_manifest.active && ManifestLocate(native, &base, &rel) && base != MANIFEST_ROOT) {
        FileHandle folder = FilesOpenBase(ManifestBaseFolder(base));
        return folder ? FilesBaseMakeFolder(folder, rel) : -1;
    }
    return FilesMakeFolder(logical);
}

}  // namespace

int IsValidAbsolutePath(const char* path)
{
    if (!path) return 0;
    size_t length = std::strlen(path);
    size_t start = 0, end = length;
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (length >= 2 && path[0] == '"' && path[length - 1] == '"') {
        start = 1;
        end = length - 1;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(path);
    size_t i = start;
    if (end > start && p[start] == '\\') {
        i = start + 1;
    } else if (end >= start + 3 && ToLowerAscii(char(p[start])) >= 'a' && ToLowerAscii(char(p[start])) <= 'z' && p[start + 1] == ':' && p[start + 2] == '\\') {
        i = start + 3;
    } else {
        return 0;
    }
    // The root's '\' has just been passed, so a second one directly after it is refused.
    bool afterSeparator = true;
    for (; i < end; i++) {
        if (i >= PATH_SIZE) return 0;
        // The second byte is not held against the forbidden characters: as half of a character it
        // may equal '\' or '|'.
        if (IsSjisLeadByte(p[i]) && i + 1 < end) {
            i++;
            afterSeparator = false;
            continue;
        }
        if (std::strchr("\"*,/:;<>?|", p[i])) return 0;
        if (p[i] == '\\' && afterSeparator) return 0;
        afterSeparator = p[i] == '\\';
    }
    // An unquoted path of 259 bytes passes and one of 260 gives 0; the offset also counts an
    // opening quote.
    return i < PATH_SIZE ? 1 : 0;
}

std::string AbsoluteLogicalPath(const char* path)
{
    std::string text = path ? path : "";
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    if (text.size() >= 3 && text[1] == ':' && text[2] == '\\') {
        std::string disc = DiscFolder(text[0]);
        // The disc's folder already ends in '\', so all three bytes of the letter form go: with
        // "\mnt\cd\" for D, "D:\data\a" becomes "\mnt\cd\data\a".
        return disc.empty() ? std::string() : disc + text.substr(3);
    }
    return text;
}

int CreateDirectoryTree(const char* path)
{
    if (!IsValidAbsolutePath(path)) return 0;
    std::string logical = AbsoluteLogicalPath(path);
    if (logical.empty()) return 0;
    // In "\a\b\c" the separators are at 0, 2 and 4: the root is passed over, then "\a" and "\a\b"
    // are made, parent before child.
    for (size_t at : Separators(logical)) {
        if (at == 0) continue;  // the root
        std::string prefix = logical.substr(0, at);
        std::string native = FilesResolvePath(prefix);
        int made = MakeOne(prefix, native);
        if (made < 0) return 0;
        // A folder that was there already (1) is not noted, which keeps a later removal from
        // taking it on this run's account.
        if (made == 0) ManifestNoteFolder(native);
    }
    return 1;
}

int RemoveDirectoryTree(const char* path)
{
    if (!IsValidAbsolutePath(path)) return 0;
    std::string logical = AbsoluteLogicalPath(path);
    std::vector<size_t> at = Separators(logical);
    // Deepest first, since a parent can be empty only after its child is gone.
    for (size_t k = at.size(); k-- > 0;) {
        if (at[k] == 0) break;
        std::string native = FilesResolvePath(logical.substr(0, at[k]));
        if (ManifestRemoveFolder(native) != 0) break;
    }
    // The result says that the path passed the check, not that a folder was removed.
    return 1;
}

std::string DiscFolder(char letter)
{
    for (const SystemDisc& disc : SystemDiscs())
        if (ToLowerAscii(disc.letter) == ToLowerAscii(letter) && !disc.folder.empty()) return ModelForm(disc.folder);
    return {};
}

char FindCdDriveByVolumeLabel(const char* label)
{
    if (!label) return 0;
    std::string wanted = TextCp932ToUtf8(label);
    std::vector<SystemDisc> discs = SystemDiscs();
    // Letters form the outer loop, so when two discs share a label the lowest letter wins,
    // whatever the order of the list.
    for (char letter = 'a'; letter <= 'z'; letter++)
        for (const SystemDisc& disc : discs)
            if (ToLowerAscii(disc.letter) == letter && EqualsNoCase(disc.label.c_str(), wanted.c_str())) return letter;
    return 0;
}

void GetSpecialFolder(int csidl, char* buffer, int size)
{
    if (!buffer || size <= 0) return;
    std::string folder;
    if (csidl == CSIDL_APPDATA) folder = ModelForm(SystemDataFolder());
    if (csidl == CSIDL_PROGRAMS) folder = ModelForm(WithSlash(SystemDataFolder()) + "applications");
    if (csidl == CSIDL_DESKTOPDIRECTORY) folder = ModelForm(SystemDesktopFolder());
    // A folder that does not fit with its terminator gives an empty text, because a shortened path
    // would name a different folder.
    CopyTextBounded(buffer, size_t(size), folder.size() < size_t(size) ? folder.c_str() : "");
}
