// Facts about the machine and the user's folders.
#pragma once
#include <string>

int SystemProcessorCount();
// Native path of the running program.
std::string SystemExecutablePath();
// The XDG data folder ($XDG_DATA_HOME or ~/.local/share) and documents folder (xdg-user-dirs' DOCUMENTS,
// else ~/Documents), native, with no trailing '/'. Neither is created.
std::string SystemDataFolder();
std::string SystemDocumentsFolder();
