// The manifest of an installation: what it made (folders it created, files it opened for writing, the
// uninstaller copies, the shortcuts), each as a base and a path relative to it. Every removal of an
// installation or an uninstallation takes only what the manifest lists, reached from its base without
// following links. It is saved beside the record as record + ".manifest".
#pragma once
#include <string>
#include <vector>

// The folders an entry is relative to: the destination base of the run, the XDG applications, desktop
// and data folders, and the root (for folders made at or above the destination base).
enum ManifestBase { MANIFEST_DEST = 0, MANIFEST_APPLICATIONS = 1, MANIFEST_DESKTOP = 2, MANIFEST_DATA = 3, MANIFEST_ROOT = 4 };
enum ManifestKind { MANIFEST_FOLDER = 0, MANIFEST_FILE = 1, MANIFEST_ANCESTOR = 2 };

struct ManifestEntry {
    ManifestKind kind;
    ManifestBase base;
    std::string rel;  // native, '/' separators, a plain relative path
};

struct InstallManifest {
    bool active = false;   // begun by a run or read back from its file
    std::string destBase;  // native, ending in '/'; empty: nothing is removed
    std::vector<ManifestEntry> entries;
};

extern InstallManifest g_manifest;

// Starts an empty manifest for a destination base (a native folder path ending in '/').
void ManifestBegin(const std::string& destBaseNative);
void ManifestClear();
// The native folder an entry base stands for, ending in '/'; empty when unknown.
std::string ManifestBaseFolder(ManifestBase base);
// Notes a folder the run created or a file it opens for writing (native absolute paths); a path already
// noted is not noted twice. 1, or 0 when the path has no plain relative form below any base.
int ManifestNoteFolder(const std::string& native);
int ManifestNoteFile(const std::string& native);
// The manifest's text and its reading back; reading fails (0, nothing active) for a text that is cut,
// names an unknown kind or base, or holds a path that is not plain.
std::string ManifestText();
int ManifestParse(const std::string& text);
// Saves through the atomic write (1, or 0) and loads (1, or 0 with nothing active) at a logical path.
int ManifestSave(const std::string& logicalPath);
int ManifestLoad(const std::string& logicalPath);

// True when the manifest lists the native path as a file, or as a folder (of either folder kind).
bool ManifestListsFile(const std::string& native);
bool ManifestListsFolder(const std::string& native);
// True when the native path is a listed folder or lies below one.
bool ManifestInsideCreated(const std::string& native);
// The base and relative path of a native path below a base folder (the destination first); false when it
// lies below none.
bool ManifestLocate(const std::string& native, ManifestBase* base, std::string* rel);
// Deletes a listed file; removes a listed folder when it is empty; deletes a file, or removes an empty
// folder, inside a listed folder. Each reaches its path from its base without following links. 0 or -1.
int ManifestDeleteFile(const std::string& native);
int ManifestRemoveFolder(const std::string& native);
int ManifestDeleteInside(const std::string& native);
int ManifestRemoveInside(const std::string& native);
// Deletes every listed file; removes every listed folder that is empty, the deepest first (a folder that
// still holds something stays, and so do the folders above it). Each answers how many went.
int ManifestDeleteFiles();
int ManifestRemoveFolders();
