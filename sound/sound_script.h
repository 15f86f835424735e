// The sound commands of the scripts: create and change a sound or a sound folder (slot 72), delete it
// (slot 73) and read one of its properties into a variable (slot 74). They run on the frame thread and
// never touch the output device: they post requests into the sound ring and wait for the sound thread
// where the next step depends on the result.
#pragma once
#include <cstdint>

struct ObjectNode;

constexpr uint8_t SLOT_SOUND_SET = 72;
constexpr uint8_t SLOT_SOUND_DELETE = 73;
constexpr uint8_t SLOT_SOUND_QUERY = 74;

// Errors of the sound commands (fatal, reported at the instruction's line).
constexpr int32_t ERR_SOUND_FOLDER_WITH_FILE = 101292;  // command
constexpr int32_t ERR_SOUND_NOT_A_SOUND = 100030;       // command, file

// The longest located file name the ring's text carries (its buffer holds the name and its NUL).
constexpr size_t SOUND_LOCATED_NAME_MAX = 255;

int CmdSoundSet();
int CmdSoundDelete();
int CmdSoundQuery();

// Resolves a script's sound path against the sound tree's base path into `out` (PATH_SCRATCH_BYTES): 1
// a folder path, 0 a sound path, -1 after the resolver's report.
int32_t ResolveSoundPath(const char* path, char* out);

// Stops the sound, waits until that stop is done and unlinks the node inside g_engineLock; the node, its
// name and its channel are freed then. A wait ended by the quit request or a stopped sound thread
// unlinks the node and frees nothing (requests in the ring may still name it).
void DeleteSoundNode(ObjectNode* node);
// The folder's children and then the folder itself.
void DeleteSoundSubtree(ObjectNode* folder);
// Every child from the first, a folder child's own children before it.
void DeleteSoundChildren(ObjectNode* folder);
