// Folders and existence as the file commands see them: logical paths (Shift-JIS, '\' separators).
#pragma once

// Makes the folder up to each '\' of the path in turn (a '\' that is the trail byte of a double-byte
// character does not count); failures are ignored.
void MakeFolderPath(const char* path);
// mode 1: the name is an existing folder; mode 0: the file is found in the preload banks, the compiler's
// files, the packs or on disk, in the order of LoadWholeFile.
bool QueryFileExists(const char* name, int mode);
// True when the text ends with a '\' that is no trail byte of a double-byte character.
bool EndsWithSeparator(const char* text);
