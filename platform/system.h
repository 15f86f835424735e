// Facts about the machine and the user's folders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

int SystemProcessorCount();
// Native path of the running program.
std::string SystemExecutablePath();
// The home folder: $HOME as it is set, native; empty when it is unset or empty.
std::string SystemHomeFolder();
// The XDG data folder ($XDG_DATA_HOME or ~/.local/share) and documents folder (xdg-user-dirs' DOCUMENTS,
// else ~/Documents), native, with no trailing '/'. Neither is created.
std::string SystemDataFolder();
std::string SystemDocumentsFolder();
// The XDG desktop folder (xdg-user-dirs' DESKTOP, else ~/Desktop), native, with no trailing '/'. Not created.
std::string SystemDesktopFolder();

// The discs in the drives: a drive letter ('a' to 'z'), the volume label (UTF-8) and the native folder
// the disc is mounted at. headless: the list HeadlessSetDiscs gave; sdl: SystemMountedDiscs.
struct SystemDisc {
    char letter = 0;
    std::string label;
    std::string folder;
};
std::vector<SystemDisc> SystemDiscs();
// The discs the mount table holds: its iso9660 and udf mounts in the table's order, lettered from 'd', each
// at its mount point (the table's "\040" escapes undone) and labelled by the /dev/disk/by-label entry
// that leads to its device ("\x20" escapes undone), else by its mount point's last component (desktops
// mount a disc under its label). ORVANE_MOUNT_TABLE and ORVANE_DISK_BY_LABEL name another table and
// another label folder (the tests use them).
std::vector<SystemDisc> SystemMountedDiscs();

// The user's login name from the password database (native); empty when it has none.
std::string SystemUserName();
// The system's text of the last failed call's error (native, UTF-8).
std::string SystemLastErrorText();

// The clipboard's text. The engine's side is CP932; the clipboard holds UTF-8, converted at this edge (a
// character CP932 lacks becomes '?'). sdl: SDL's clipboard, asked on the main thread; on X11 the text
// outlives the program only where a clipboard manager keeps it. headless: held in memory, starting from the
// UTF-8 file ORVANE_HEADLESS_CLIPBOARD names. Set: 0, or -1 when the clipboard refused the text. Get: 1
// with the text, 0 when the clipboard holds no text (an empty text counts as none).
int SystemClipboardSetText(const std::string& cp932);
int SystemClipboardGetText(std::string* cp932);

// Asks the kernel to back the whole large pages (2 MiB) inside the block with large pages where it makes
// them on request only: an image read whole every frame then costs a fraction of the address
// translations. Pages the block has touched already keep their size until the kernel merges them. A hint:
// where it is not supported nothing changes.
void MemoryPreferLargePages(void* block, size_t bytes);

// Physical memory in bytes: the kernel's MemTotal and MemAvailable (/proc/meminfo). 0, or -1 with both 0
// when they cannot be read. Headless: the values HeadlessSetMemoryStatus gave, by default 8 GiB total and
// 6 GiB available, so a run's values depend on the game alone.
struct SystemMemory {
    uint64_t totalBytes = 0;
    uint64_t availableBytes = 0;
};
int SystemMemoryStatus(SystemMemory* out);

// Processor identification. SystemHasCpuid: 1 when the processor answers CPUID (every x86-64 processor
// does), 0 elsewhere. SystemCpuid asks one leaf (sub-leaf 0) as it stands, with no test of the highest
// leaf: 0 and the four registers, or -1 with all four 0 where there is no CPUID.
int SystemHasCpuid();
int SystemCpuid(uint32_t leaf, uint32_t* eax, uint32_t* ebx, uint32_t* ecx, uint32_t* edx);
// 1 when the operating system saves the 256-bit vector registers across task switches (XCR0 holds the
// SSE and AVX states), else 0. Asked only where CPUID leaf 1 reports OSXSAVE; 0 under a made-up processor.
int SystemAvxStateEnabled();

// Tests stand a made-up processor in for the real one: with `hasCpuid` 0 there is no CPUID at all;
// otherwise each leaf answers from the table, a leaf not in it with four zeros. It holds until cleared,
// whatever the backend, and is set before anything asks.
struct SystemCpuidLeaf {
    uint32_t leaf, eax, ebx, ecx, edx;
};
void SystemOverrideCpuid(int hasCpuid, const std::vector<SystemCpuidLeaf>& leaves);
void SystemClearCpuidOverride();

// The folder of the system's libraries and their version records. Linux has none: the folder is a fixed
// logical name that is no real folder, and it holds one file, "d3d9.dll", the library whose interface the
// GPU drawing stands in for, of version 9.0.0.0. SystemLibraryFolder: 0 with the name, -1 when there is no
// such folder. SystemFileVersion: 0 with words[0] the least and words[1] the most significant version
// word (a.b.c.d packed as a << 16 | b above c << 16 | d) for a path of the folder followed by '\' and a
// file it holds (ASCII letters matched in either case), else -1.
int SystemLibraryFolder(std::string* folder);
int SystemFileVersion(const std::string& path, uint32_t words[2]);
// Tests stand made-up files in for that one: with `hasFolder` 0 there is no folder; otherwise the folder
// holds exactly these files. It holds until cleared.
struct SystemVersionedFile {
    std::string name;  // "ddraw.dll"
    uint16_t a, b, c, d;
};
void SystemOverrideFileVersions(int hasFolder, const std::vector<SystemVersionedFile>& files);
void SystemClearFileVersionOverride();

// Registry values. Linux has no registry: sdl answers every read as a missing value; headless reads the
// values a test set (HeadlessSetRegistryValue), key and value names compared without ASCII case (the bytes
// of double-byte characters as they are). The roots, in the order the scripts name them:
enum RegistryRoot {
    REGISTRY_CLASSES_ROOT = 0, REGISTRY_CURRENT_USER = 1, REGISTRY_LOCAL_MACHINE = 2, REGISTRY_USERS = 3,
    REGISTRY_PERFORMANCE_DATA = 4, REGISTRY_CURRENT_CONFIG = 5, REGISTRY_DYN_DATA = 6,
};
// Reads the value `name` ("": the key's default value) of key `key` (Shift-JIS, '\' between its parts)
// into `buffer` of *size bytes; *size becomes the value's length. 0, or -1 for a missing key or value
// and for a value longer than the buffer (nothing is written then).
int SystemReadRegistryValue(int root, const char* key, const char* name, uint8_t* buffer, uint32_t* size);
