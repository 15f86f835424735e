// Records of the installer's script model: texts, pages with their menus, panes, options and install
// blocks. Texts are Shift-JIS byte strings with a terminator; a field of N bytes holds N - 1 bytes of text.
#pragma once
#include <cstdint>
#include <memory>

constexpr int TEXT_SIZE = 1000;  // texts and tokens
constexpr int PATH_SIZE = 260;   // paths and file names
constexpr int MAX_TEXTS = 100;
constexpr int MAX_PAGES = 20;
constexpr int MAX_ITEMS = 10;
constexpr int MAX_OPTIONS = 10;
constexpr int MAX_PRESETS = 10;
constexpr int MAX_COMPONENTS = 10;
constexpr int MAX_PRESET_IDS = 10;
constexpr int MAX_HISTORY = 20;
constexpr int MAX_COPY_FILES = 20000;
constexpr int MAX_SAVE_FILES = 10;
constexpr int VOLUME_LABELS = 4;
constexpr int DX_SETUP_PATHS = 5;
constexpr int FIRST_PAGE_ID = 10;  // page ids are 10 and above; 0 to 9 are never page ids

struct TextEntry {
    int32_t id = -1;  // -1 free
    int32_t length = 0;
    char text[TEXT_SIZE] = {};
};

// Fixed menu actions; any other action is a page id.
enum MenuAction { ACTION_ITEM = -1, ACTION_EXIT = 0, ACTION_RETURN = 1, ACTION_SELECT = 2, ACTION_GAME = 3 };

struct PageMenuItem {
    int32_t action = ACTION_ITEM;
    int32_t failurePage = -1;  // EXECUTE: the failure page id (0 or more); every other item -1
    int32_t textId = 0;        // ITEM: the text id shown, -1 when no entry has it
    int32_t textCount = 0;     // ITEM: texts still to show
    char text[TEXT_SIZE] = {};
    char label[TEXT_SIZE] = {};
    char help[TEXT_SIZE] = {};
};

enum OptionKind {
    OPTION_NONE = 0, OPTION_PATH = 1, OPTION_PATHSILENT = 2, OPTION_SHORTCUT = 3, OPTION_SAVEDATA = 4,
    OPTION_CG = 5, OPTION_README = 6, OPTION_EXECUTE = 7, OPTION_MATERIAL = 8
};

struct PaneOption {
    int32_t kind = OPTION_NONE;
    int32_t value = 0;  // 1 yes, 0 no
    char text[TEXT_SIZE] = {};
    char yesLabel[TEXT_SIZE] = {};
    char noLabel[TEXT_SIZE] = {};
};

// A page's pane text, or its option block (whose text stays empty).
struct PaneBlock {
    char text[TEXT_SIZE] = {};
    int32_t lastOption = -1;
    PaneOption options[MAX_OPTIONS];
};

struct Preset {
    int32_t selected = 0;
    char name[TEXT_SIZE] = {};
    char help[TEXT_SIZE] = {};
    int32_t ids[MAX_PRESET_IDS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

struct Component {
    int32_t selected = 0;
    int32_t byteSize = 0;
    int32_t id = -1;  // script id, + 50 on disc 2, + 100 on disc 3
    char name[TEXT_SIZE] = {};
    char help[TEXT_SIZE] = {};
    char subfolder[PATH_SIZE] = {};  // empty: the files lie directly in the data folder
};

struct ListBox {
    int32_t left = 0, top = 0, width = 0, height = 0;
};

struct InstallBlock {
    char title[TEXT_SIZE] = {};  // heading of the preset list
    char text[TEXT_SIZE] = {};   // heading of the component list
    int32_t lastPreset = -1;
    int32_t lastComponent = -1;
    ListBox presetBox, componentBox;
    Preset presets[MAX_PRESETS];
    Component components[MAX_COMPONENTS];
};

enum PageKind { PAGE_PLAIN = 0, PAGE_SELECT = 1, PAGE_SUCCESS = 4, PAGE_FAILURE = 5 };

struct InstallPage {
    int32_t id = -1;  // -1 free
    int32_t kind = PAGE_PLAIN;
    char title[TEXT_SIZE] = {};
    PageMenuItem items[MAX_ITEMS];
    int32_t pathValid = 1;  // the page's EXECUTE and JUMP items may be used
    int32_t lastItem = -1;
    int32_t divide = -1;
    // Owned blocks: a page has a pane (text, options or both) or an install block, never both.
    std::unique_ptr<PaneBlock> paneText;
    std::unique_ptr<PaneBlock> options;
    std::unique_ptr<InstallBlock> install;
};

// A box of the page layout: left, top, right, bottom.
struct BoxRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
