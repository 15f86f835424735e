// How the key system variables name their key slots: key k (0..128) through g_keySlotMap, joystick j's
// direction d (0..3) at 384 + 36 x j + d, joystick button n = 32 x j + b at 388 + 36 x j + b.
#pragma once
#include <cstdint>

enum SystemKeyField : uint8_t {
    SYSKEY_NONE = 0,      // not a key variable
    SYSKEY_COUNTER,       // the slot's counter (g_keyCounter)
    SYSKEY_PRESSES,       // the slot's press count (g_keyPressCount)
    SYSKEY_SLOT_NUMBER,   // the slot number itself
};

struct SystemKeyRef {
    SystemKeyField field = SYSKEY_NONE;
    int32_t slot = -1;  // -1: outside the key slots (reads 0, a write changes nothing)
};

// The key slot a system integer names with its sub-index. Id 374 names map entry 128's press count
// (read as 0 by the integer table); id 109 names slot n for 1 <= n < 1024.
SystemKeyRef SystemKeyRefOf(int32_t id, int32_t n);
