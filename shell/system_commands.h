// The system commands of the scripts: frame rate and frame skipping (slot 23), keyboard and mouse input
// on and off (35), the menu tree and its popup (48 to 51), three commands that only read their arguments
// (52 to 54), the mouse cursor (55), a registry read (61), and the screen-saver, focus-pause and
// script-timer settings (76).
#pragma once
#include <cstddef>
#include <cstdint>

struct ObjectNode;

enum : uint8_t {
    SLOT_FRAME_RATE = 23,
    SLOT_INPUT_ENABLE = 35,
    SLOT_MENU_SET = 48,
    SLOT_MENU_SHOW = 49,
    SLOT_MENU_DELETE = 50,
    SLOT_MENU_QUERY = 51,
    SLOT_ARGS_ONLY_52 = 52,
    SLOT_ARGS_ONLY_53 = 53,
    SLOT_ARGS_ONLY_54 = 54,
    SLOT_MOUSE_CURSOR = 55,
    SLOT_REGISTRY_READ = 61,
    SLOT_PAUSE_SETTINGS = 76,
};

// Error numbers of these commands (all fatal). 100010 (memory) and 100230 (a missing folder on a path)
// come from the object trees.
constexpr int32_t ERR_MENU_NO_SORT_KEY = 100240;  // a new menu item without a sort key: command name
constexpr int32_t ERR_MENU_NO_TEXT = 100260;      // a new menu item without a text: command name, path

int CmdFrameRate();
int CmdInputEnable();
int CmdMenuSet();
int CmdMenuShow();
int CmdMenuDelete();
int CmdMenuQuery();
int CmdArgsOnly52();
int CmdArgsOnly53();
int CmdArgsOnly54();
int CmdMouseCursor();
int CmdRegistryRead();
int CmdPauseSettings();

// The frame pacer's rate, held to 1..1000 frames a second.
void SetFrameRate(int64_t fps);

// Unlinks a menu node from its tree and frees its item record, its name and the node.
void FreeMenuNode(ObjectNode* node);
// Frees every descendant of the folder depth first (children in sibling order, a folder's children
// before the folder), then the folder itself.
void DeleteMenuFolder(ObjectNode* node);

// The cursor mode: 0 hidden, 1 shown and hidden after the idle delay, 2 always shown (1 at start).
extern uint8_t g_cursorMode;
// The platform cursor made from a layer, 0 none; released when the next one has replaced it.
extern int g_customCursor;
// A platform cursor of the layer's own size from its pixels, with the hot spot; 0 after its box ("CURSOR
// CreateDIBSection エラー" for a layer without a whole picture, "CURSOR CreateIconIndirect エラー" when the
// platform refused it).
int CreateCursorFromLayer(int window, const ObjectNode* node, int32_t width, int32_t height, int64_t hotX,
                          int64_t hotY);

// Reads a registry value into `buffer` of *size bytes; *size becomes the value's length. 0, or -1 when
// the key or the value cannot be read.
int ReadRegistryString(int root, const char* subKey, const char* valueName, char* buffer, uint32_t* size);

// 1 keeps the desktop's screen saver off while an engine window is active (1 at start).
extern uint8_t g_blockScreenSaver;
// Inhibits the screen saver while g_blockScreenSaver is 1, the program is no screen saver itself and one
// of the engine's windows is active; called whenever the flag or a window's focus changes.
void UpdateScreenSaverInhibit();
