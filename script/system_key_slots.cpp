/*
 * Turns a key variable's id and sub-index into the field to access and the slot it applies to. The
 * ranges are tried in order: plain keys go through the map and ignore the sub-index, while
 * directions and buttons compute their slot from it. A slot outside the table becomes -1 but keeps
 * its field, so callers can tell it from an id that is no key variable.
 */
#include "script/system_key_slots.h"

#include "core/input_state.h"
#include "script/project.h"

namespace {

constexpr int32_t JOYSTICK_BASE = 384;
constexpr int32_t JOYSTICK_BUTTON_BASE = 388;
constexpr int32_t JOYSTICK_STRIDE = 36;
constexpr int32_t JOYSTICK_BUTTONS = 32;

int32_t Checked(int64_t slot) { return slot >= 0 && slot < KEY_SLOT_COUNT ? int32_t(slot) : -1; }

int32_t DirectionSlot(int32_t joystick, int32_t direction)
{
    if (joystick < 0) return -1;
    // The 64-bit product cannot overflow for a large joystick number, so Checked sees the true
    // value and refuses it.
    return Checked(JOYSTICK_BASE + int64_t(JOYSTICK_STRIDE) * joystick + direction);
}

int32_t ButtonSlot(int32_t n)
{
    if (n < 0) return -1;
    // Button 33 is button 1 of joystick 1: 388 + 36 + 1 = 425.
    return Checked(JOYSTICK_BUTTON_BASE + int64_t(JOYSTICK_STRIDE) * (n / JOYSTICK_BUTTONS) + n % JOYSTICK_BUTTONS);
}

// The key variables of one field: keys from `keys` (through the map), the four directions from
// `directions`, the button at directions + 4.
struct KeyRange {
    int32_t keys, keyCount, directions;
    SystemKeyField field;
};
constexpr KeyRange KEY_RANGES[] = {
    {112, 129, 241, SYSKEY_COUNTER},
    {246, 129, 375, SYSKEY_PRESSES},  // 374 is map entry 128
    {380, 128, 508, SYSKEY_SLOT_NUMBER},
};

}  // namespace

SystemKeyRef SystemKeyRefOf(int32_t id, int32_t n)
{
    if (id == 109) return {SYSKEY_COUNTER, n >= 1 && n < KEY_SLOT_COUNT ? n : -1};
    for (const KeyRange& r : KEY_RANGES) {
        if (id >= r.keys && id < r.keys + r.keyCount) return {r.field, g_keySlotMap[id - r.keys]};
        if (id >= r.directions && id < r.directions + 4) return {r.field, DirectionSlot(n, id - r.directions)};
        if (id == r.directions + 4) return {r.field, ButtonSlot(n)};
    }
    return {};
}
