// Command slots that the script machine itself names: the small commands, the control-flow commands and
// the commands whose names appear in its error reports.
#pragma once
#include <cstdint>

enum : uint8_t {
    SLOT_ARGS_ONLY_0 = 0,
    SLOT_ELSE = 11,
    SLOT_EXIT = 12,
    SLOT_MISSING_OBJECT_REPORT = 13,
    SLOT_ARGS_ONLY_14 = 14,
    SLOT_GOTO = 28,
    SLOT_GOSUB = 29,
    SLOT_IF = 30,
    SLOT_IF_JUMP_END = 31,
    SLOT_IF_BREAK = 32,
    SLOT_IF_REPEAT = 33,
    SLOT_IF_END = 34,
    SLOT_LABEL_EXISTS = 38,
    SLOT_LOOP = 41,
    SLOT_LOOP_BREAK = 42,
    SLOT_LOOP_CONTINUE = 43,
    SLOT_LOOP_END = 44,
    SLOT_RETURN = 62,
    SLOT_THREAD_SET = 77,
    SLOT_THREAD_END = 78,
    SLOT_THREAD_QUERY = 79,
    SLOT_ARGS_ONLY_83 = 83,
    SLOT_WAIT = 87,
};

// Gosub parameters: 0 the label (a text), 1..10 integers, 11..20 raw (floating), 21..30 texts. Return
// parameters: 0..9 integers, 10..19 raw, 20..29 texts. Both fill the ten call slots 1..10.
constexpr int GOSUB_INT_PARAM = 1, GOSUB_RAW_PARAM = 11, GOSUB_TEXT_PARAM = 21;
constexpr int RETURN_INT_PARAM = 0, RETURN_RAW_PARAM = 10, RETURN_TEXT_PARAM = 20;
