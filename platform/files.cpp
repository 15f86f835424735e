/*
 * Turns logical Shift-JIS paths into native ones and does whole-file reads and writes, deletion,
 * folder listing and disk queries on the result. A path is cut into components, and MatchComponent
 * looks them up one after the other while the native path grows; FindFolded answers the case-blind
 * part from cached folder listings. FilesWriteAtomic, FilesCreateExclusive and FilesDelete resolve
 * first, then ask the test hooks with the native path, and drop the cached listings before their
 * last step. Shared state is the base folder pair and the listing cache, with a mutex each, and
 * two atomic hook pointers. Register the base folder before resolving paths below it, or they are
 * taken from the current folder or the root.
 */
#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unordered_map>

#include "common/ascii_case.h"
#include "common/sjis_lead.h"
#include "files_internal.h"
#include "text.h"

namespace {

// Guards both base strings together, so a resolver never pairs a new logical base with an old
// native one.
std::mutex g_baseMutex;
std::string g_logicalBase;
std::string g_nativeBase;
std::atomic<FileFailureHook> g_failureHook{nullptr};
std::atomic<FileFaultHook> g_faultHook{nullptr};

// Splits a logical path at '\' and '/', stepping over double-byte characters (a trail byte 0x5C is no
// separator). Empty and "." components are dropped.
std::vector<std::string> SplitLogical(std::string_view path)
{
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < path.size(); i++) {
        unsigned char c = path[i];
        // Both bytes are copied at once, so a trail byte is never tested as a separator. A lead
        // byte that ends the path has no trail and is kept as an ordinary byte. ".." stays in the
        // result: "a//.\..\b" gives "a", "..", "b".
        if (IsSjisLead(c) && i + 1 < path.size()) {
            current += path[i];
            current += path[++i];
        } else if (c == '\\' || c == '/') {
            if (!current.empty() && current != ".") parts.push_back(current);
            current.clear();
        } else {
            current += path[i];
        }
    }
    if (!current.empty() && current != ".") parts.push_back(current);
    return parts;
}

// In UTF-8 the bytes of a non-ASCII character are all 0x80 or above, so folding a UTF-8 name
// changes its ASCII letters alone.
std::string FoldAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = ToLowerAscii(c);
    return out;
}

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow a link, so a link whose target is gone still counts as existing. A
    // failure for another reason, such as a folder that may not be searched, reads as "not there".
    return lstat(path.c_str(), &st) == 0;
}

// Sorts names with ASCII letters folded; equal folded names in byte order.
void SortFolded(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string fa = FoldAscii(a), fb = FoldAscii(b);
        // The byte-order tie-break matters because std::sort is not stable: "README" comes before
        // "readme" whatever order the folder returned them in, so the winner of a case-blind match
        // does not change between runs.
        return fa != fb ? fa < fb : a < b;
    });
}

// Listings of folders, kept while the folder's modification time stays the same. Our own writes drop
// them all; a listing read within LISTING_SETTLE_NS of the folder's last change is used once and not kept,
// since a change in the same clock tick would leave the time as it was.
constexpr int64_t LISTING_SETTLE_NS = 200 * 1000 * 1000;
// Reaching the limit empties the whole cache rather than evicting one entry: the 257th folder to
// be kept starts a new cache.
constexpr size_t MAX_CACHED_LISTINGS = 256;

// Device and inode tell which folder was read, and the modification time tells which state of it.
// All three must agree with a new stat before the names are reused.
struct FolderListing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    // Folded name -> the first name in folded sorted order that folds to it.
    std::unordered_map<std::string, std::string> firstByFolded;
};

// Held for the whole of FindFolded, since that function works through a pointer into the map that
// a clear from another thread would leave dangling.
std::mutex g_listingMutex;
std::unordered_map<std::string, FolderListing> g_listings;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Negative when `to` is earlier, as with a folder stamped in the future; such a listing is then
// not kept. From 10.9 s to 11.1 s gives 1000000000 + (100000000 - 900000000) = 200000000, which is
// not above LISTING_SETTLE_NS, so that one is not kept either.
int64_t NanosBetween(const timespec& from, const timespec& to)
{
    return (int64_t(to.tv_sec) - int64_t(from.tv_sec)) * 1000000000 + (int64_t(to.tv_nsec) - int64_t(from.tv_nsec));
}

bool ReadListing(const std::string& path, FolderListing* listing)
{
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
    closedir(d);
    SortFolded(names);
    // emplace leaves an existing key alone, so with the names sorted beforehand the first of
    // several equal folded names stays.
    for (const std::string& n : names) listing->firstByFolded.emplace(FoldAscii(n), n);
    return true;
}


// The name in folder `dir` that matches `utf8` (or `raw`) without regard to ASCII case; among several the
// first in case-folded sorted order. Empty when none does.
std::string FindFolded(const std::string& dir, const std::string& utf8, const std::string& raw)
{
    // The key "." stands for another folder after FilesSetCurrentFolder. The device and inode
    // comparison below notices this and has the listing read again.
    const std::string path = dir.empty() ? "." : dir;
    struct stat st;
    // The stat comes before the listing is read. If the folder changes in between, the older time
    // is stored with the listing, and the next lookup sees a different time and reads again.
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    std::lock_guard<std::mutex> lock(g_listingMutex);
    auto it = g_listings.find(path);
    // Declared at function level because `listing` may point at it until the return, when the
    // listing is too recent to be kept.
    FolderListing fresh;
    const FolderListing* listing = nullptr;
    if (it != g_listings.end() && it->second.device == st.st_dev && it->second.inode == st.st_ino &&
        SameTime(it->second.modified, st.st_mtim)) {
        listing = &it->second;
    } else {
        if (it != g_listings.end()) g_listings.erase(it);
        if (!ReadListing(path, &fresh)) return {};
        fresh.device = st.st_dev;
        fresh.inode = st.st_ino;
        fresh.modified = st.st_mtim;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        if (NanosBetween(st.st_mtim, now) > LISTING_SETTLE_NS) {
            if (g_listings.size() >= MAX_CACHED_LISTINGS) g_listings.clear();
            listing = &g_listings.emplace(path, std::move(fresh)).first->second;
        } else {
            listing = &fresh;
        }
    }
    auto hit = listing->firstByFolded.find(FoldAscii(utf8));
    // Names on disk may still be in CP932 bytes, so the unconverted form gets a second lookup, but
    // only when conversion changed it.
    if (hit == listing->firstByFolded.end() && raw != utf8) hit = listing->firstByFolded.find(FoldAscii(raw));
    // The name is copied out while the lock is still held.
    return hit == listing->firstByFolded.end() ? std::string() : hit->second;
}

// One logical component matched in a native folder: the name to append, and whether it exists.
struct ComponentMatch {
    // Filled in even when nothing matched: it is then the UTF-8 name a new file would get.
    std::string name;
    bool found;
};

// CP932 and UTF-8 agree on every byte below 0x80, so most names need no conversion.
std::string ComponentToUtf8(const std::string& component)
{
    for (char c : component)
        if (static_cast<unsigned char>(c) >= 0x80) return TextCp932ToUtf8(component);
    return component;
}

// Tries the cheapest and strictest match first: one lstat for the exact UTF-8 name, then the
// folded listing. With "save.dat" on disk, "SAVE.DAT" gives {"save.dat", true}; with neither there
// it gives {"SAVE.DAT", false}.
ComponentMatch MatchComponent(const std::string& dir, const std::string& component)
{
    // ".." is passed on unchecked and left to the operating system, so it climbs from wherever
    // links have led.
    if (component == "..") return {"..", true};
    std::string utf8 = ComponentToUtf8(component);
    std::string prefix = dir.empty() ? "" : (dir.back() == '/' ? dir : dir + "/");
    if (Exists(prefix + utf8)) return {utf8, true};
    std::string folded = FindFolded(dir, utf8, component);
    if (!folded.empty()) return {folded, true};
    // Still needed for a folder that may be searched but not listed: FindFolded returns empty
    // there, while lstat on a known name works.
    if (component != utf8 && Exists(prefix + component)) return {component, true};
    return {utf8, false};
}

bool StartsWithFolded(std::string_view text, std::string_view prefix)
{
    // An empty prefix matches nothing, so no path is mapped until a base has been registered.
    if (prefix.empty() || text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); i++) {
        char a = text[i], b = prefix[i];
        // Both separators compare equal, so "d:/game/" matches a base written "D:\GAME\".
        if (a == '/') a = '\\';
        if (b == '/') b = '\\';
        if (ToLowerAscii(a) != ToLowerAscii(b)) return false;
    }
    return true;
}

}  // namespace

// Call this around any change to a folder's names. It takes the listing mutex, so it must not be
// called with that mutex held.
void FilesForgetListings()
{
    std::lock_guard<std::mutex> lock(g_listingMutex);
    g_listings.clear();
}

int FilesAskHooks(FileOperation op, const std::string& native, uint64_t position, size_t* count)
{
    // The pointer is loaded once, so a hook removed by another thread cannot become null between
    // the test and the call.
    const FileFailureHook failure = g_failureHook.load();
    const bool plainOp = op == FILE_OP_CREATE || op == FILE_OP_WRITE || op == FILE_OP_DELETE;
    // Whatever nonzero value the failure hook gives becomes EACCES, and the fault hook is then not
    // asked. The byte, sync and rename steps skip this hook and go straight to the fault hook.
    if (plainOp && failure && failure(op, native) != 0) return EACCES;
    const FileFaultHook fault = g_faultHook.load();
    return fault ? fault(op, native, position, count) : 0;
}

// "save/a.dat" gives "save", "/a.dat" gives "/", and a bare "a.dat" gives ".", so the result can
// be opened as a folder in all three cases.
std::string FilesFolderOf(const std::string& native)
{
    size_t slash = native.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

// Returns 0 or an errno value, not -1. A short write moves the pointer on and tries the rest, and
// an interrupted one is repeated.
int FilesWriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // A write of zero bytes sets no errno and would loop for ever, so it is reported as EIO.
        if (n == 0) return EIO;
        data += n;
        size -= size_t(n);
    }
    return 0;
}

// A rename lives in the folder, not in the file, so the folder needs its own fsync to put the new
// name on disk. Errors are dropped, and callers cannot learn of them.
void FilesSyncFolder(const std::string& folder)
{
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

void FilesSetBaseFolder(std::string_view logical, std::string_view native)
{
    std::lock_guard<std::mutex> lock(g_baseMutex);
    g_logicalBase = logical;
    g_nativeBase = native;
}

// Walks down from `nativeFolder`, which is itself not matched. With "/g/" and "Data\New\A.txt",
// where only "data" exists, the result is "/g/data/New/A.txt". An empty folder means the current
// one and gives a relative path, or "." when no component is left.
std::string FilesResolvePathIn(const std::string& nativeFolder, std::string_view logicalRest)
{
    std::string native = nativeFolder;
    // Below a component that exists in no form nothing exists either: the rest keeps its UTF-8 names.
    bool found = true;
    for (const std::string& component : SplitLogical(logicalRest)) {
        std::string name;
        if (found) {
            ComponentMatch m = MatchComponent(native, component);
            name = std::move(m.name);
            found = m.found;
        } else {
            name = component == ".." ? component : ComponentToUtf8(component);
        }
        // Added only between parts, so an empty start stays relative instead of turning into
        // "/name".
        if (!native.empty() && native.back() != '/') native += '/';
        native += name;
    }
    if (native.empty()) native = ".";
    return native;
}

std::string FilesResolvePath(std::string_view logical)
{
    std::string native;
    std::string_view rest = logical;
    {
        // The lock covers only the copy of the base; the disk lookups that follow run without it.
        std::lock_guard<std::mutex> lock(g_baseMutex);
        if (StartsWithFolded(logical, g_logicalBase)) {
            native = g_nativeBase;
            // With the base "D:\GAME\" mapped to "/srv/game/", "d:\game\a.txt" leaves "a.txt" to
            // be resolved below "/srv/game/". The separator at the end of the base keeps
            // "D:\GAMES\a.txt" from matching.
            rest = logical.substr(g_logicalBase.size());
        }
    }
    // Only a leading separator makes an unmapped path absolute. A drive such as "C:" outside the
    // base is an ordinary component, looked up in the current folder.
    if (native.empty() && !logical.empty() && (logical[0] == '\\' || logical[0] == '/')) native = "/";
    return FilesResolvePathIn(native, rest);
}

std::string FilesLogicalFromNative(std::string_view native)
{
    std::string logical = TextUtf8ToCp932(native);
    // Separators are changed after the conversion, so the loop steps over double-byte pairs just
    // as SplitLogical does and touches single bytes only.
    for (size_t i = 0; i < logical.size(); i++) {
        unsigned char c = logical[i];
        if (IsSjisLead(c) && i + 1 < logical.size()) i++;
        else if (c == '/') logical[i] = '\\';
    }
    return logical;
}

int FilesReadWholeNative(const std::string& native, std::vector<uint8_t>& out)
{
    out.clear();
    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    // Asked of the descriptor, not the path, so the answer is about the very file that was opened.
    // Folders and devices are refused here.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    uint8_t buffer[65536];
    // Reads until read returns 0 instead of relying on the size from fstat, so a file that grows
    // or shrinks meanwhile is still read to its end. An error empties `out`, so no partial content
    // is returned.
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            out.clear();
            return -1;
        }
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    close(fd);
    return 0;
}

int FilesReadWhole(std::string_view logical, std::vector<uint8_t>& out)
{
    return FilesReadWholeNative(FilesResolvePath(logical), out);
}

namespace {

// Writes the bytes to a new temporary beside `native` and renames it over `native`; with `flush` the
// temporary reaches the disk before the rename. 0, or -1 with the temporary removed.
int WriteThroughTemporary(const std::string& native, const void* data, size_t size, bool flush)
{
    std::string temp = native + ".tmpXXXXXX";
    // mkostemp writes the final letters into its argument, hence a writable copy with its own
    // terminator. The temporary lies beside the target because rename cannot cross file systems.
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    bool ok = FilesWriteAll(fd, static_cast<const uint8_t*>(data), size) == 0 && (!flush || fsync(fd) == 0);
    // close stands first so that it runs even after a failed write. Its own result counts too, as
    // a delayed write error may first show up there.
    ok = close(fd) == 0 && ok;
    FilesForgetListings();
    // rename swaps the name in one step, so another reader opens either the old file or the new
    // one, never a half-written mixture.
    if (!ok || rename(name.data(), native.c_str()) != 0) {
        unlink(name.data());
        return -1;
    }
    return 0;
}

}  // namespace

int FilesWriteAtomic(std::string_view logical, const void* data, size_t size)
{
    std::string native = FilesResolvePath(logical);
    if (FilesAskHooks(FILE_OP_WRITE, native) != 0) return -1;
    if (WriteThroughTemporary(native, data, size, true) != 0) return -1;
    // Comes last, since the folder entry it flushes is the one the rename just made.
    FilesSyncFolder(FilesFolderOf(native));
    return 0;
}

int FilesWriteWholeNative(const std::string& native, const void* data, size_t size)
{
    return WriteThroughTemporary(native, data, size, false);
}

int FilesCreateExclusive(std::string_view logical)
{
    std::string native = FilesResolvePath(logical);
    if (FilesAskHooks(FILE_OP_CREATE, native) != 0) return -1;
    FilesForgetListings();
    // O_EXCL joins the test and the creation in one step. As the resolver matches without regard
    // to case, asking for "SAVE.DAT" when "save.dat" exists opens the latter's name and gives 1.
    int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST ? 1 : -1;
    close(fd);
    return 0;
}

int FilesDelete(std::string_view logical)
{
    std::string native = FilesResolvePath(logical);
    if (FilesAskHooks(FILE_OP_DELETE, native) != 0) return -1;
    FilesForgetListings();
    // unlink removes a link itself and not its target, and it fails on a folder.
    return unlink(native.c_str()) == 0 ? 0 : -1;
}

bool FilesExists(std::string_view logical) { return Exists(FilesResolvePath(logical)); }

int FilesListFolder(std::string_view logical, std::vector<FolderEntry>& out)
{
    out.clear();
    std::string native = FilesResolvePath(logical);
    DIR* d = opendir(native.c_str());
    if (!d) return -1;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
    }
    closedir(d);
    SortFolded(names);
    for (const std::string& n : names) {
        const std::string path = native + "/" + n;
        FolderEntry entry;
        entry.name = TextUtf8ToCp932(n);
        // Converted there and back: a character that CP932 lacks was replaced on the way, so the
        // result differs and the flag is false.
        entry.exactName = TextCp932ToUtf8(entry.name) == n;
        struct stat st;
        // Two calls because a link has two answers: stat describes its target, lstat the link.
        // With a missing target, isFolder and isRegular stay false and size 0 while kind is
        // ENTRY_LINK. A name deleted since it was read keeps all the defaults but is still listed.
        if (stat(path.c_str(), &st) == 0) {
            entry.isFolder = S_ISDIR(st.st_mode);
            entry.isRegular = S_ISREG(st.st_mode);
            entry.size = uint64_t(st.st_size);
        }
        if (lstat(path.c_str(), &st) == 0)
            entry.kind = S_ISREG(st.st_mode) ? ENTRY_FILE : S_ISDIR(st.st_mode) ? ENTRY_FOLDER
                       : S_ISLNK(st.st_mode) ? ENTRY_LINK : ENTRY_OTHER;
        out.push_back(std::move(entry));
    }
    return 0;
}

// The current folder belongs to the whole process, so relative paths in other threads move with
// it.
int FilesSetCurrentFolder(const std::string& native) { return chdir(native.c_str()) == 0 ? 0 : -1; }

bool FilesIsExecutable(const std::string& native)
{
    struct stat st;
    // The regular-file test is needed because access with X_OK also succeeds on a folder that may
    // be searched.
    return stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(native.c_str(), X_OK) == 0;
}

std::string FilesCurrentFolder()
{
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        // ERANGE means the buffer was too small. It doubles from 4096 bytes, and the last attempt
        // is made with 2 MiB; any other error ends the loop at once.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
    std::string folder = buffer.data();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Cuts one component at a time until stat finds a folder. For "/a/b/" with only "/a" present, the
// trailing separator goes first, giving "/a/b", then the cut at index 2 leaves "/a". A path naming
// a file gives the folder that holds it.
std::string FilesNearestFolder(const std::string& native)
{
    if (native.empty() || native[0] != '/') return {};
    std::string path = native;
    for (;;) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return path;
        size_t cut = path.find_last_of('/');
        while (cut != std::string::npos && cut + 1 == path.size() && cut > 0) {
            path.pop_back();  // a trailing separator
            cut = path.find_last_of('/');
        }
        if (cut == 0 || cut == std::string::npos) return "/";
        path.resize(cut);
    }
}

uint64_t FilesFreeSpaceKb(const std::string& native)
{
    const std::string folder = FilesNearestFolder(native);
    struct statvfs vfs;
    if (folder.empty() || statvfs(folder.c_str(), &vfs) != 0) return 0;
    // Multiplied before dividing, since a fragment size below 1024 would otherwise round to 0.
    // 1000 blocks of 4096 bytes give 4000 KB.
    return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize) / 1024;
}

bool FilesOnWritableFileSystem(const std::string& native)
{
    const std::string folder = FilesNearestFolder(native);
    struct statvfs vfs;
    // Looks at the mount flag only; the folder's own permissions may still forbid writing. A
    // relative path or a failed query gives false.
    return !folder.empty() && statvfs(folder.c_str(), &vfs) == 0 && !(vfs.f_flag & ST_RDONLY);
}

// A null pointer switches the hook off. The change applies from the next FilesAskHooks call.
void FilesSetFailureHook(FileFailureHook hook) { g_failureHook = hook; }

void FilesSetFaultHook(FileFaultHook hook) { g_faultHook = hook; }
