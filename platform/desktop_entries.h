// The desktop's file associations as freedesktop.org lays them down: a file's type from the
// shared-mime-info globs, its default application from mimeapps.list (then mimeinfo.cache), and that
// application's Exec and Terminal lines from its .desktop entry. Internal to platform/.
#pragma once
#include <string>

// The MIME type of a file by its name, "" when no glob matches.
std::string DesktopMimeTypeOf(const std::string& nativePath);
// The desktop entry ("name.desktop") that opens the file by default, "" when none.
std::string DesktopDefaultEntry(const std::string& nativePath);
// The desktop entry that opens a MIME type ("inode/directory", "x-scheme-handler/http", ...), "" when none.
std::string DesktopEntryForType(const std::string& mime);
// The value of a key ("Exec", "Terminal") in a desktop entry's main group, from the first data folder
// that holds the entry; "" when the entry or the key is missing.
std::string DesktopEntryValue(const std::string& entry, const std::string& key);
