/*
 * Remembers which files and folders an installation made, so that removal can be held to them. The
 * state is g_manifest: a destination base and entries of kind, base and path relative to that
 * base. ManifestBegin or a successful ManifestLoad makes it active, and noting has no effect
 * before that. A native path is matched to a base, noted or looked up as an entry, and deleted
 * through a handle opened on that base. The text form writes one entry a line and is read back
 * whole or not at all.
 */
#include "installer/install_manifest.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/files_base.h"
#include "platform/system.h"

InstallManifest g_manifest;

namespace {

// Both name tables are indexed by the enum values when writing and searched to get those values
// back when reading, so their order must match the enums.
const char* const BASE_NAMES[] = {"base", "applications", "desktop", "data", "root"};
const char* const KIND_NAMES[] = {"folder", "file", "ancestor"};
// The reader compares this line whole, so a changed header makes manifests saved with the old one
// unreadable.
const char HEADER[] = "orvane install manifest 1";

std::string WithSlash(std::string folder)
{
    // An unset base stays empty and is then skipped by Below, instead of becoming "/" and holding
    // every path.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool Below(const std::string& native, const std::string& folder)
{
    // The folder must end in '/', otherwise "/opt/xy" would count as below "/opt/x". The folder
    // itself is not below itself.
    return !folder.empty() && native.size() > folder.size() && native.compare(0, folder.size(), folder) == 0;
}

// Bytes below 0x21, '%' and 0x7F as %XX.
std::string Escape(const std::string& text)
{
    std::string out;
    // Spaces and line feeds separate fields and lines in the text, so they may not appear raw in a
    // path: "My Game" is written as "My%20Game". The unsigned type keeps bytes from 0x80 up out of
    // the first test, so they pass unchanged.
    for (unsigned char c : text) {
        if (c < 0x21 || c == '%' || c == 0x7F) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A sequence cut off by the end of the text gets -1 and is refused like a wrong digit.
        // "%20" gives 2 * 16 + 0 = 32, a space.
        int hi = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1, lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

int IndexOf(const char* const* names, int count, const std::string& word)
{
    for (int i = 0; i < count; i++)
        if (word == names[i]) return i;
    return -1;
}

const ManifestEntry* Find(const std::string& native, bool wantFile)
{
    ManifestBase base;
    std::string rel;
    // The pointer returned points into g_manifest.entries, so it must not be kept across a note, a
    // load or a clear.
    if (!g_manifest.active || g_manifest.destBase.empty()) return nullptr;
    // All bases that hold the path are tried, not just the first, because Note may have filed a
    // folder under a wider base, as it does with ancestors.
    for (int b = MANIFEST_DEST; b <= MANIFEST_ROOT; b++) {
        std::string folder = ManifestBaseFolder(ManifestBase(b));
        if (!Below(native, folder)) continue;
        base = ManifestBase(b);
        rel = native.substr(folder.size());
        while (!rel.empty() && rel.back() == '/') rel.pop_back();
        // With wantFile false, both plain folders and ancestors match.
        for (const ManifestEntry& e : g_manifest.entries)
            if (e.base == base && e.rel == rel && (e.kind == MANIFEST_FILE) == wantFile) return &e;
    }
    return nullptr;
}

// The first base from `first` on that the path lies below, with its relative path.
bool LocateFrom(int first, const std::string& native, ManifestBase* base, std::string* rel)
{
    for (int b = first; b <= MANIFEST_ROOT; b++) {
        std::string folder = ManifestBaseFolder(ManifestBase(b));
        if (!Below(native, folder)) continue;
        std::string r = native.substr(folder.size());
        while (!r.empty() && r.back() == '/') r.pop_back();
        // A path refused here ends the search instead of being tried against a wider base; the
        // outputs are set only on success.
        if (!FilesIsPlainRelative(r)) return false;
        *base = ManifestBase(b);
        *rel = r;
        return true;
    }
    return false;
}

// A file by the first base it lies below; a folder below the destination base by that base, a folder at
// or above it by the root (an ancestor), any other by the first of the XDG bases, else by the root.
int Note(ManifestKind kind, const std::string& native)
{
    ManifestBase base;
    std::string rel;
    if (kind == MANIFEST_FILE) {
        // With destination "/opt/x/", the file "/opt/x/a.dat" is filed under the destination base
        // as "a.dat".
        if (!LocateFrom(MANIFEST_DEST, native, &base, &rel)) return 0;
    } else if (LocateFrom(MANIFEST_DEST, native, &base, &rel) && base == MANIFEST_DEST) {
        kind = MANIFEST_FOLDER;
    } else {
        std::string path = WithSlash(native);
        // True for the destination folder and its parents: with "/opt/x/", both "/opt/x" and
        // "/opt" qualify and become the ancestors "opt/x" and "opt", even when an XDG base holds
        // them too.
        bool aboveDest = !g_manifest.destBase.empty() && g_manifest.destBase.compare(0, path.size(), path) == 0;
        if (aboveDest || !LocateFrom(MANIFEST_APPLICATIONS, native, &base, &rel) || base == MANIFEST_ROOT) {
            if (!LocateFrom(MANIFEST_ROOT, native, &base, &rel)) return 0;
            kind = MANIFEST_ANCESTOR;
        } else {
            kind = MANIFEST_FOLDER;
        }
    }
    // Noting the same thing twice succeeds without a second entry, so the counts of deleted files
    // and folders stay right.
    for (const ManifestEntry& e : g_manifest.entries)
        if (e.base == base && e.rel == rel && e.kind == kind) return 1;
    g_manifest.entries.push_back({kind, base, rel});
    return 1;
}

// Runs op on the path from the base of its entry.
template <typename Op> int OnEntry(const ManifestEntry* entry, Op op)
{
    // This is where a path the manifest does not list stops: no entry gives -1 and nothing is
    // opened.
    if (!entry) return -1;
    FileHandle folder = FilesOpenBase(ManifestBaseFolder(entry->base));
    return folder ? op(folder, entry->rel) : -1;
}

// Runs op on the path from the first base it lies below.
template <typename Op> int OnBase(const std::string& native, Op op)
{
    ManifestBase base;
    std::string rel;
    // No entry is needed here, so callers must first check that the path lies inside a folder the
    // installation made.
    if (!LocateFrom(MANIFEST_DEST, native, &base, &rel)) return -1;
    FileHandle folder = FilesOpenBase(ManifestBaseFolder(base));
    return folder ? op(folder, rel) : -1;
}

}  // namespace

void ManifestClear() { g_manifest = InstallManifest(); }

void ManifestBegin(const std::string& destBaseNative)
{
    // Entries of an earlier run go first, otherwise they would be removed along with this one's.
    ManifestClear();
    g_manifest.active = true;
    g_manifest.destBase = WithSlash(destBaseNative);
}

std::string ManifestBaseFolder(ManifestBase base)
{
    switch (base) {
    case MANIFEST_DEST: return g_manifest.destBase;
    // The applications folder lies inside the data folder and must come before it in the search,
    // or its files would be filed under data.
    case MANIFEST_APPLICATIONS: return WithSlash(SystemDataFolder()) + "applications/";
    case MANIFEST_DESKTOP: return WithSlash(SystemDesktopFolder());
    case MANIFEST_DATA: return WithSlash(SystemDataFolder());
    case MANIFEST_ROOT: return "/";
    }
    return {};
}

bool ManifestLocate(const std::string& native, ManifestBase* base, std::string* rel)
{
    return LocateFrom(MANIFEST_DEST, native, base, rel);
}

// The entry may be stored as an ancestor instead, depending on where the folder lies.
int ManifestNoteFolder(const std::string& native) { return g_manifest.active ? Note(MANIFEST_FOLDER, native) : 0; }
int ManifestNoteFile(const std::string& native) { return g_manifest.active ? Note(MANIFEST_FILE, native) : 0; }

std::string ManifestText()
{
    std::string text = std::string(HEADER) + "\n" + "base " + Escape(g_manifest.destBase) + "\n";
    for (const ManifestEntry& e : g_manifest.entries)
        text += std::string(KIND_NAMES[e.kind]) + " " + BASE_NAMES[e.base] + " " + Escape(e.rel) + "\n";
    return text + "end\n";
}

int ManifestParse(const std::string& text)
{
    // Cleared before any check, so refused text leaves no entries of the previous manifest to act
    // on.
    ManifestClear();
    InstallManifest read;
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    // Every line ends in a line feed and the last is "end": a cut file names nothing.
    if (start != text.size() || lines.size() < 3 || lines[0] != HEADER || lines.back() != "end") return 0;
    if (lines[1].rfind("base ", 0) != 0 || !Unescape(lines[1].substr(5), read.destBase)) return 0;
    // The base must be absolute, end in '/' and not be the root itself; for "/opt/x/" the part
    // checked as plain is "opt/x".
    if (read.destBase.size() < 2 || read.destBase[0] != '/' || read.destBase.back() != '/' ||
        !FilesIsPlainRelative(read.destBase.substr(1, read.destBase.size() - 2)))
        return 0;
    for (size_t i = 2; i + 1 < lines.size(); i++) {
        // The first two spaces split the line: "file base a%20b" has them at 4 and 9, giving
        // "file", "base" and the escaped path.
        size_t a = lines[i].find(' '), b = a == std::string::npos ? a : lines[i].find(' ', a + 1);
        if (b == std::string::npos) return 0;
        int kind = IndexOf(KIND_NAMES, 3, lines[i].substr(0, a));
        int base = IndexOf(BASE_NAMES, 5, lines[i].substr(a + 1, b - a - 1));
        std::string rel;
        if (kind < 0 || base < 0 || !Unescape(lines[i].substr(b + 1), rel) || !FilesIsPlainRelative(rel)) return 0;
        // An ancestor must name root and a root entry must be an ancestor, so "folder root opt"
        // and "ancestor base x" each refuse the whole text.
        if ((kind == MANIFEST_ANCESTOR) != (base == MANIFEST_ROOT)) return 0;
        read.entries.push_back({ManifestKind(kind), ManifestBase(base), rel});
    }
    read.active = true;
    // Taken over only after the last line has passed, so a bad line never leaves half a list.
    g_manifest = read;
    return 1;
}

int ManifestSave(const std::string& logicalPath)
{
    std::string text = ManifestText();
    return FilesWriteAtomic(logicalPath, text.data(), text.size()) == 0 ? 1 : 0;
}

int ManifestLoad(const std::string& logicalPath)
{
    std::vector<uint8_t> bytes;
    ManifestClear();
    if (FilesReadWhole(logicalPath, bytes) != 0) return 0;
    return ManifestParse(std::string(bytes.begin(), bytes.end()));
}

bool ManifestListsFile(const std::string& native) { return Find(native, true) != nullptr; }
bool ManifestListsFolder(const std::string& native) { return Find(native, false) != nullptr; }

bool ManifestInsideCreated(const std::string& native)
{
    std::string path = native;
    while (!path.empty() && path.back() == '/') path.pop_back();
    // Tries the path, then each parent: with only "/opt/x" listed, "/opt/x/save/a" is found at the
    // third lookup. The root is not tried.
    while (path.size() > 1) {
        if (ManifestListsFolder(path)) return true;
        size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0) break;
        path.resize(slash);
    }
    return false;
}

int ManifestDeleteFile(const std::string& native)
{
    // The entry stays in the list after the deletion.
    return OnEntry(Find(native, true), [](const FileHandle& b, const std::string& rel) { return FilesBaseDeleteFile(b, rel); });
}

int ManifestRemoveFolder(const std::string& native)
{
    // RemoveDirectoryTree goes on to the parent only on 0, so the -1 for an unlisted folder ends
    // its walk.
    return OnEntry(Find(native, false),
                   [](const FileHandle& b, const std::string& rel) { return FilesBaseRemoveFolder(b, rel); });
}

int ManifestDeleteInside(const std::string& native)
{
    size_t slash = native.rfind('/');
    // The file itself need not be listed, but its folder must be one the installation made or lie
    // inside one; this reaches files that appeared there later.
    if (slash == std::string::npos || !ManifestInsideCreated(native.substr(0, slash))) return -1;
    return OnBase(native, [](const FileHandle& b, const std::string& rel) { return FilesBaseDeleteFile(b, rel); });
}

int ManifestRemoveInside(const std::string& native)
{
    // The folder given may itself be the listed one.
    if (!ManifestInsideCreated(native)) return -1;
    return OnBase(native, [](const FileHandle& b, const std::string& rel) { return FilesBaseRemoveFolder(b, rel); });
}

int ManifestDeleteFiles()
{
    int deleted = 0;
    // A failed deletion is not counted and does not stop the rest. Files must go before
    // ManifestRemoveFolders, or their folders are not yet empty.
    for (const ManifestEntry& e : g_manifest.entries)
        if (e.kind == MANIFEST_FILE)
            deleted += OnEntry(&e, [](const FileHandle& b, const std::string& rel) { return FilesBaseDeleteFile(b, rel); }) == 0;
    return deleted;
}

int ManifestRemoveFolders()
{
    std::vector<const ManifestEntry*> folders;
    for (const ManifestEntry& e : g_manifest.entries)
        if (e.kind != MANIFEST_FILE) folders.push_back(&e);
    // A folder's path is longer than its parent's: the longest first takes children before parents.
    auto length = [](const ManifestEntry* e) { return ManifestBaseFolder(e->base).size() + e->rel.size(); };
    std::stable_sort(folders.begin(), folders.end(),
                     [&](const ManifestEntry* a, const ManifestEntry* b) { return length(a) > length(b); });
    int removed = 0;
    for (const ManifestEntry* e : folders)
        removed += OnEntry(e, [](const FileHandle& b, const std::string& rel) { return FilesBaseRemoveFolder(b, rel); }) == 0;
    return removed;
}
