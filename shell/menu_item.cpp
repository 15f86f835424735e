// Menu items: a new item's defaults.
#include "shell/menu_item.h"

#include <cstring>
#include <new>

#include "core/object_tree.h"
#include "core/sjis.h"

namespace {

// Bytes of text that fit `limit` without splitting a double-byte character.
size_t FittingLength(const char* text, size_t limit)
{
    size_t n = 0;
    while (text[n]) {
        // A lead byte right before the NUL counts as one byte, so the scan never steps past the
        // terminator.
        size_t step = IsSjisLeadByte(text[n]) && text[n + 1] ? 2 : 1;
        // With limit 260 and n at 259, a double-byte character would reach 261, so the text ends
        // at 259.
        if (n + step > limit) break;
        n += step;
    }
    return n;
}

}  // namespace

MenuItemRecord* AttachNamedRecord(ObjectNode* node, const char* text)
{
    if (!node) return nullptr;
    std::unique_ptr<MenuItemRecord> item(NewZeroedRecord<MenuItemRecord>());
    if (!item) return nullptr;
    item->text.reset(new (std::nothrow) char[MENU_TEXT_BYTES]());
    if (!item->text) {
        ReportNodeOutOfMemory();
        return nullptr;
    }
    // A null text is treated as empty, which makes the item a separator.
    size_t length = text ? FittingLength(text, MENU_TEXT_BYTES - 1) : 0;
    if (length) std::memcpy(item->text.get(), text, length);
    item->text[length] = '\0';
    item->visible = 1;
    item->enabled = 256;
    // Set only after both allocations succeeded, so a failure leaves the node's payload untouched.
    node->payload = item.get();
    return item.release();
}
