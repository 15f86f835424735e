// Menu items: the payload of every node of the menu tree. A folder with children becomes a submenu; a
// leaf, or a folder without children, a plain item.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

struct ObjectNode;

constexpr size_t MENU_TEXT_BYTES = 261;  // 260 bytes of text and the NUL

// Made zeroed; AttachNamedRecord gives a new item its defaults.
struct MenuItemRecord {
    std::unique_ptr<char[]> text;  // MENU_TEXT_BYTES; "" makes a separator
    uint8_t visible = 0;           // 0 leaves the item out
    int16_t enabled = 0;           // 0 greys the item
    uint8_t checked = 0;           // 1 shows a check mark
    int64_t commandId = 0;         // the low 32 bits are the id delivered with the menu command
};

// Gives the node a new item holding a copy of text (at most 260 bytes, never ending in half a
// double-byte character), visible and enabled (256). NULL for a NULL node, or after 100010 (fatal) when
// memory runs out.
MenuItemRecord* AttachNamedRecord(ObjectNode* node, const char* text);
