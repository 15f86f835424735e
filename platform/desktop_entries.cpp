/*
 * Answers which application opens a file by reading the desktop's text databases afresh on each
 * call; nothing is cached. A file name is matched against the globs to get a MIME type, the type
 * is looked up in the association lists to get an entry name, and a key can then be read from that
 * entry. The data folders are searched in one fixed order throughout, so a personal setting wins
 * over a system one. A missing file reads as an empty one, and a failed lookup gives an empty
 * string.
 */
#include "desktop_entries.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/ascii_case.h"
#include "system.h"

namespace {

std::string Env(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    // A variable set to nothing counts as unset and takes the fallback too.
    return v && *v ? v : fallback;
}

std::vector<std::string> SplitList(const std::string& list, char sep)
{
    std::vector<std::string> out;
    std::stringstream ss(list);
    std::string item;
    // Empty items are dropped, so the closing separator in "a.desktop;b.desktop;" adds no third
    // item.
    while (std::getline(ss, item, sep))
        if (!item.empty()) out.push_back(item);
    return out;
}

std::string Home() { return Env("HOME", "/"); }

// Data folders, most personal first.
std::vector<std::string> DataFolders()
{
    std::vector<std::string> folders{SystemDataFolder()};
    for (const std::string& d : SplitList(Env("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':'))
        folders.push_back(d);
    return folders;
}

std::string Lower(std::string s)
{
    for (char& c : s) c = ToLowerAscii(c);
    return s;
}

// A shell glob with '*' and '?' only, which is what the mime globs use for names. On a mismatch the last
// '*' takes one more character and the match goes on after it: an earlier '*' taking more cannot match
// where the last one failed, so every pattern ends in at most length(pattern) x length(text) steps.
bool GlobMatch(const char* pattern, const char* text)
{
    const char* star = nullptr;  // the last '*' met
    const char* resume = nullptr;  // the text that '*' leaves for the rest
    while (*text) {
        if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (*pattern && (*pattern == '?' || *pattern == *text)) {
            pattern++;
            text++;
        } else if (star) {
            // "*.gz" against "a.g.gz": the '*' first takes "a", then ".g" matches but 'z' fails on
            // '.', so the '*' grows until ".gz" lines up with the end.
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') pattern++;
    // The text is used up, so whatever pattern remains must be empty: "a?" does not match "a".
    return *pattern == '\0';
}

std::string BaseName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Being able to open the file is the test, so an unreadable entry counts as missing.
bool EntryExists(const std::string& entry)
{
    for (const std::string& folder : DataFolders())
        if (std::ifstream(folder + "/applications/" + entry)) return true;
    return false;
}

// The first existing entry that `file` lists for `mime` in `group` ("a.desktop;b.desktop;").
std::string EntryFromList(const std::string& file, const std::string& group, const std::string& mime)
{
    std::ifstream in(file);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inGroup = line == group;
            continue;
        }
        // The '=' belongs to the prefix: without it "text/x" would also accept a line for
        // "text/x-c".
        if (!inGroup || line.rfind(mime + "=", 0) != 0) continue;
        // Lists may name applications that are no longer installed; those are passed over, and the
        // search goes on to the next name and then to later lines of the group.
        for (const std::string& entry : SplitList(line.substr(mime.size() + 1), ';'))
            if (EntryExists(entry)) return entry;
    }
    return {};
}

}  // namespace

std::string DesktopMimeTypeOf(const std::string& nativePath)
{
    // Name and patterns are both lowered, so "README.TXT" matches "*.txt".
    std::string name = Lower(BaseName(nativePath));
    std::string best;
    int bestWeight = -1;
    size_t bestLength = 0;
    for (const std::string& folder : DataFolders()) {
        std::ifstream in(folder + "/mime/globs2");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            // A line reads weight:type:pattern, as in "50:text/plain:*.txt"; fields after the
            // third are ignored.
            std::vector<std::string> f = SplitList(line, ':');
            if (f.size() < 3) continue;
            int weight = std::atoi(f[0].c_str());
            std::string pattern = Lower(f[2]);
            if (!GlobMatch(pattern.c_str(), name.c_str())) continue;
            // At equal weight the longer pattern wins: for "a.tar.gz", "*.tar.gz" (8) beats "*.gz"
            // (4). On a full tie the glob read first stays.
            if (weight > bestWeight || (weight == bestWeight && pattern.size() > bestLength)) {
                best = f[1];
                bestWeight = weight;
                bestLength = pattern.size();
            }
        }
        // A match in a more personal folder ends the search, even if a later folder has a heavier
        // glob.
        if (!best.empty()) break;
    }
    if (best.empty() && name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) best = "text/plain";
    return best;
}

std::string DesktopDefaultEntry(const std::string& nativePath)
{
    return DesktopEntryForType(DesktopMimeTypeOf(nativePath));
}

std::string DesktopEntryForType(const std::string& mime)
{
    if (mime.empty()) return {};
    std::vector<std::string> lists{Env("XDG_CONFIG_HOME", Home() + "/.config") + "/mimeapps.list"};
    for (const std::string& d : SplitList(Env("XDG_CONFIG_DIRS", "/etc/xdg"), ':')) lists.push_back(d + "/mimeapps.list");
    for (const std::string& d : DataFolders()) lists.push_back(d + "/applications/mimeapps.list");
    // The group is the outer loop: a default in the last list still beats an added association in
    // the first.
    for (const char* group : {"[Default Applications]", "[Added Associations]"})
        for (const std::string& list : lists) {
            std::string entry = EntryFromList(list, group, mime);
            if (!entry.empty()) return entry;
        }
    // The cache comes last because it just tells which applications can handle the type, not which
    // one was chosen.
    for (const std::string& d : DataFolders()) {
        std::string entry = EntryFromList(d + "/applications/mimeinfo.cache", "[MIME Cache]", mime);
        if (!entry.empty()) return entry;
    }
    return {};
}

std::string DesktopEntryValue(const std::string& entry, const std::string& key)
{
    for (const std::string& folder : DataFolders()) {
        std::ifstream in(folder + "/applications/" + entry);
        if (!in) continue;
        std::string line;
        bool inMain = false;
        while (std::getline(in, line)) {
            // The length test keeps line[key.size()] in range, and the '=' must follow the key
            // directly, so "Name[de]=" is not taken for "Name".
            if (!line.empty() && line[0] == '[') inMain = line == "[Desktop Entry]";
            else if (inMain && line.size() > key.size() && line[key.size()] == '=' && line.compare(0, key.size(), key) == 0)
                return line.substr(key.size() + 1);
        }
        return {};  // the first entry of that name hides those of the folders after it
    }
    return {};
}
