// The assignment of system variables: the few writable ids take the value unchanged (the operator is not
// applied), cut to their target's width; every other id is refused with 101150.
#include <cstring>

#include "core/errors.h"
#include "core/input_state.h"
#include "core/object_tree.h"
#include "script/project.h"
#include "script/system_key_slots.h"
#include "script/system_value_calls.h"
#include "script/variables.h"

namespace {

int Refuse()
{
    ReportErrorAtLine(ERR_SYSTEM_READ_ONLY, 1);
    return -1;
}

// The ids that the shell owns and that take a value: the width their target keeps.
int64_t CutToTarget(int32_t id, int64_t value)
{
    if (id >= 82 && id <= 85) return uint8_t(value);
    if (id == 97) return value;
    return int32_t(uint32_t(value));  // 15, 110, 111
}

int StoreKey(int32_t id, int32_t n, int64_t value)
{
    if (id == 109 && n < 1) return Refuse();
    const SystemKeyRef ref = id == 374 ? SystemKeyRef{SYSKEY_PRESSES, g_keySlotMap[128]} : SystemKeyRefOf(id, n);
    if (ref.field == SYSKEY_SLOT_NUMBER || ref.field == SYSKEY_NONE) return Refuse();
    if (ref.slot < 0) return 0;
    if (ref.field == SYSKEY_COUNTER) StoreKeyCounter(ref.slot, value);
    else g_keyPressCount[ref.slot] = value;
    return 0;
}

int StoreInt(int32_t id, int32_t n, int64_t value)
{
    switch (id) {
    case 15: case 82: case 83: case 84: case 85: case 97: case 110: case 111: {
        const SystemValueCalls& calls = CurrentSystemValueCalls();
        if (calls.storeInt) calls.storeInt(id, CutToTarget(id, value));
        return 0;
    }
    default: return id >= 109 && id <= 379 ? StoreKey(id, n, value) : Refuse();
    }
}

// A base path takes the whole text or nothing: a cut path names another node.
int StoreBasePath(int tree, const char* text)
{
    const size_t length = std::strlen(text);
    if (length >= TREE_BASE_PATH_BYTES) {
        ReportErrorAtLine(ERROR_PATH_TOO_LONG, 1);
        return -1;
    }
    if (g_treeBasePaths[tree]) std::memcpy(g_treeBasePaths[tree], text, length + 1);
    return 0;
}

int StoreText(int32_t id, const char* text)
{
    if (!text) text = "";
    switch (id) {
    case 87: case 88: {
        const SystemValueCalls& calls = CurrentSystemValueCalls();
        if (calls.storeMessage) calls.storeMessage(id, text);
        return 0;
    }
    case 93: return StoreBasePath(TREE_LAYERS, text);
    case 96: return StoreBasePath(TREE_MENUS, text);
    default: return Refuse();
    }
}

}  // namespace

int StoreSystemValue(int32_t id, int32_t n, uint8_t type, int64_t value, const char* text)
{
    if (type == VAR_INT) return StoreInt(id, n, value);
    if (type == VAR_TEXT) return StoreText(id, text);
    return 0;
}
