// The desktop's file associations as freedesktop.org lays them down: a file's type from the
// shared-mime-info globs, its default application from mimeapps.list (then mimeinfo.cache), and that
// application's Exec line from its .desktop entry. Internal to platform/.
#pragma once
#include <string>

// The MIME type of a file by its name, "" when no glob matches.
std::string DesktopMimeTypeOf(const std::string& nativePath);
// The desktop entry ("name.desktop") that opens the file by default, "" when none.
std::string DesktopDefaultEntry(const std::string& nativePath);
// The desktop entry that opens a MIME type ("inode/directory", "x-scheme-handler/http", ...), "" when none.
std::string DesktopEntryForType(const std::string& mime);
// The Exec value of a desktop entry's main group, "" when the entry is missing.
std::string ExecOfDesktopEntry(const std::string& entry);
