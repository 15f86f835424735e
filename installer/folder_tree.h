// Paths and folders of a run: the absolute-path check, making and removing folder trees (recorded in and
// confined by the installation's manifest), the discs in the drives and the shell folders.
#pragma once
#include <string>

// A path in the model's form that names a folder from the root: '\' first (the root), or a disc's letter,
// ':' and '\'; optionally in double quotes; none of '"', '*', ',', '/', ':', ';', '<', '>', '?', '|'
// after that and no "\\"; shorter than 260 bytes. Double-byte characters are stepped over.
int IsValidAbsolutePath(const char* path);
// The path with a disc's letter form replaced by the disc's folder (quotes dropped); empty for a letter
// without a disc.
std::string AbsoluteLogicalPath(const char* path);
// Makes every folder of the path that ends before a '\' (the part after the last '\' is not made). Each
// folder made is noted in the manifest; folders below one of the manifest's bases are made from that base
// without following links. 0 when the path is not valid or a folder cannot be made.
int CreateDirectoryTree(const char* path);
// Removes the folder named by the path (up to its last '\'), then its parents upwards, each only when the
// manifest lists it as made and it is empty; stops at the first that is not removed.
int RemoveDirectoryTree(const char* path);
// The letter of the disc whose label (CP932) equals the label without regard to ASCII case; 0 when none.
char FindCdDriveByVolumeLabel(const char* label);
// The disc folder of a letter in the model's form, ending in '\'; empty without a disc.
std::string DiscFolder(char letter);
// Shell folders by their CSIDL numbers: 0x1A application data (the XDG data folder), 0x02 programs (the
// XDG applications folder), 0x10 the desktop; in the model's form ending in '\'. Empty for a null buffer
// or another number; nothing is created.
enum SpecialFolder { CSIDL_PROGRAMS = 0x02, CSIDL_DESKTOPDIRECTORY = 0x10, CSIDL_APPDATA = 0x1A };
void GetSpecialFolder(int csidl, char* buffer, int size);
