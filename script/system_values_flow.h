// The system values that read the current script thread's control-flow state: the loop counter (48),
// the call parameters (50..52) and return values (54..56) by sub-index 1..10, the data totals word (89),
// the thread's name (90) and the number of top-level threads (91). With no current thread they read 0.
#pragma once
#include <cstddef>
#include <cstdint>

#include "script/types.h"

// The system integer of the loop counter.
constexpr int32_t LOOP_COUNTER_ID = 48;
// The system integers of the call parameters and of the return values, by sub-index 1..10.
constexpr int32_t CALL_INT_ID = 50;
constexpr int32_t RETURN_INT_ID = 54;

// The loop counter of the thread: its innermost open loop's passes, 0 without one or without a thread.
inline int64_t LoopCounterOf(const ScriptThread* t)
{
    return t && t->loopDepth > 0 && t->loopDepth < THREAD_STACK_LEVELS ? t->loopCounter[t->loopDepth] : 0;
}

// Each answers true when it serves the id; a sub-index outside 1..10 reads 0, 0.0 or the empty text.
bool GetFlowSystemInt(int32_t id, int32_t n, int64_t* out);
bool GetFlowSystemFloat(int32_t id, int32_t n, double* out);
// `buffer` holds `size` bytes (at least 1); a longer text is cut to size - 1 bytes.
bool GetFlowSystemString(int32_t id, int32_t n, char* buffer, size_t size);
