// Shortcuts as freedesktop.org desktop entries: ".desktop" files in place of shell links.
#pragma once
#include <string>

// The Exec value that runs a native program path as one argument, by the Desktop Entry rules: in double
// quotes, '"', '`', '$' and '\' get a backslash and '%' doubles; then, as in every string value, each
// backslash is written "\\". Empty for a path holding a control byte or '=' (no entry is made for it).
std::string DesktopExecArgument(const std::string& native);
// The text of a desktop entry named `name` (UTF-8) that runs `exec` in the native folder `path`.
std::string DesktopEntryText(const std::string& name, const std::string& exec, const std::string& path);
// Writes the desktop entry at the link path (the model's form, ending in ".desktop") that runs the target
// (the model's form) in the working folder; `viaOpener` runs it through xdg-open (a document). The file is
// written from its base and noted in the manifest; a file there that the manifest does not list is left as
// it is; the manifest lists the file once it is written. `mode` its permission bits; `shownName` (CP932) the
// entry's Name, empty for the link's file name without its extension. 0 made, else nonzero.
int CreateShellLink(const std::string& target, const std::string& linkPath, const char* arguments,
                    const char* description, const std::string& workingFolder, const std::string& iconFile,
                    int iconIndex, bool viaOpener = false, unsigned mode = 0644, const std::string& shownName = {});
