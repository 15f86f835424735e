// The script side of a key counter: a script may only store a count of the sign of the key's phase.
#include "core/input_state.h"
#include "script/variables.h"

void StoreKeyCounter(int32_t slot, int64_t value)
{
    if (slot < 0 || slot >= KEY_SLOT_COUNT) return;
    if (g_keyPhase[slot] == KEY_PHASE_HELD) g_keyCounter[slot] = value > 0 ? value : 0;
    else g_keyCounter[slot] = value < 0 ? value : 0;
}
