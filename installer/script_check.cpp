// The installer-script parser: the checks at "#END" and the store of path fields.
#include <cstring>
#include <string_view>

#include "installer/script_parser_internal.h"
#include "installer/sjis_text.h"
#include "platform/text.h"

static bool IsPathSeparator(unsigned char b) { return b == '\\' || b == '/'; }

static bool IsAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// A name that stays inside the folder it is taken below: no drive prefix, no leading separator, no ".."
// component and no control byte. Double-byte characters are stepped over, so their trail bytes are never
// taken for separators.
static bool StaysInside(const char* name)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    if (IsPathSeparator(p[0])) return false;
    if (IsAsciiLetter(p[0]) && p[1] == ':') return false;
    const unsigned char* component = p;
    for (;;) {
        unsigned char b = *p;
        if (b == '\0' || IsPathSeparator(b)) {
            if (p - component == 2 && component[0] == '.' && component[1] == '.') return false;
            if (b == '\0') return true;
            component = ++p;
            continue;
        }
        if (b < 0x20) return false;
        p += (IsSjisLeadByte(b) && p[1] != '\0') ? 2 : 1;
    }
}

// The longest file name the file systems take, in bytes of its UTF-8 form (the form new files are made in).
constexpr size_t NAME_BYTES = 255;
// What the installer adds to a name: the application's desktop entries, the record's manifest while it is
// written (its temporary).
constexpr size_t DESKTOP_SUFFIX = sizeof(".desktop") - 1;
constexpr size_t MANIFEST_SUFFIX = sizeof(".manifest.tmpXXXXXX") - 1;

// Every component of the path fits a file name in UTF-8, the last with `suffix` bytes added.
static bool ComponentsFit(const char* path, size_t suffix)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(path);
    const unsigned char* component = p;
    for (;;) {
        if (*p == '\0' || IsPathSeparator(*p)) {
            std::string_view name(reinterpret_cast<const char*>(component), size_t(p - component));
            if (TextCp932ToUtf8(name).size() + (*p == '\0' ? suffix : 0) > NAME_BYTES) return false;
            if (*p == '\0') return true;
            component = ++p;
            continue;
        }
        p += (IsSjisLeadByte(*p) && p[1] != '\0') ? 2 : 1;
    }
}

static bool IsSafeName(const char* name, size_t suffix = 0) { return StaysInside(name) && ComponentsFit(name, suffix); }

// The application's name becomes one folder and the shortcuts' names: one component, not "." or "..".
static bool IsOneName(const char* name)
{
    if (name[0] == '\0' || !StaysInside(name)) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    while (*p) {
        if (IsPathSeparator(*p)) return false;
        p += (IsSjisLeadByte(*p) && p[1] != '\0') ? 2 : 1;
    }
    return ComponentsFit(name, DESKTOP_SUFFIX);
}

static int RefusePath(SetupController& s, const char* directive, const char* name)
{
    char text[TEXT_SIZE + 64];
    CopyTextBounded(text, sizeof text, "パスの指定が不正です：");
    AppendTextBounded(text, sizeof text, name);
    ShowScriptMessage(s, directive, text);
    return 0;
}

int StoreScriptPath(SetupController& s, const char* directive, char* field, const char* token, bool append)
{
    const size_t kept = append ? std::strlen(field) : 0;
    if (kept + std::strlen(token) >= size_t(PATH_SIZE)) return RefusePath(s, directive, token);
    std::strcpy(field + kept, token);
    return 1;
}

int CheckScriptPaths(SetupController& s)
{
    if (!IsSafeName(s.addPath)) return RefusePath(s, "#ADDPATH", s.addPath);
    for (int i = 0; i <= s.lastPage && i < MAX_PAGES; i++) {
        const InstallBlock* block = s.pages[i].install.get();
        if (!block) continue;
        for (int k = 0; k <= block->lastComponent && k < MAX_COMPONENTS; k++) {
            const char* folder = block->components[k].subfolder;
            if (!IsSafeName(folder)) return RefusePath(s, "#CUSTOM", folder);
        }
    }
    if (!IsSafeName(s.saveFolder)) return RefusePath(s, "#SAVEFOLDER", s.saveFolder);
    for (const auto& name : s.saveFiles) {
        if (!IsSafeName(name)) return RefusePath(s, "#SAVEFILE", name);
    }
    if (!IsSafeName(s.infoFile, MANIFEST_SUFFIX)) return RefusePath(s, "#INFOFILE", s.infoFile);
    // The game's program, the uninstaller and the read-me are taken below the installation folder.
    if (!IsSafeName(s.exeFile)) return RefusePath(s, "#EXEFILE", s.exeFile);
    if (!IsSafeName(s.setupExe)) return RefusePath(s, "#SETUPEXE", s.setupExe);
    if (!IsSafeName(s.readme)) return RefusePath(s, "#README", s.readme);
    // A script without pages never starts a run, so it may leave the application unnamed.
    bool unnamedAllowed = s.lastPage < 0 && s.application[0] == '\0';
    if (!unnamedAllowed && !IsOneName(s.application)) return RefusePath(s, "#APPLICATION", s.application);
    return 1;
}

static bool PageIsComplete(const InstallPage& page)
{
    return page.id >= FIRST_PAGE_ID && page.title[0] && page.items[0].label[0] && page.items[0].help[0] &&
           (page.paneText || page.options || page.install);
}

static bool IsEmptyBox(const BoxRect& box) { return !box.left && !box.top && !box.right && !box.bottom; }

void RunFinalCheck(SetupController& s)
{
    if (!CheckScriptPaths(s)) {
        s.ResetInstallerScript();
        s.mode = MODE_PARSE_FAILED;
        return;
    }
    for (int i = s.lastPage < MAX_PAGES ? s.lastPage : MAX_PAGES - 1; i >= 0; i--) {
        if (!PageIsComplete(s.pages[i])) {
            s.ResetInstallerScript();
            break;
        }
    }
    if (s.caption[0] == '\0') s.ResetInstallerScript();
    if (s.backgroundName[0] == '\0') s.ResetInstallerScript();
    if (IsEmptyBox(s.menuBox) || IsEmptyBox(s.paneBox) || IsEmptyBox(s.helpBox)) {
        s.menuBox = BoxRect{16, 16, 160, 220};
        s.paneBox = BoxRect{176, 16, 618, 340};
        s.helpBox = BoxRect{176, 356, 618, 438};
    }
    s.mode = s.caption[0] != '\0' ? MODE_MENU_MODE : MODE_PARSE_FAILED;
}
