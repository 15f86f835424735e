// Whether a script's reference to a missing object is reported, per object kind.
#pragma once
#include <cstdint>

// Per object kind: whether a missing object is reported (all 1 from start-up on).
constexpr int MISSING_OBJECT_KINDS = 128;
extern uint8_t g_reportMissingObject[MISSING_OBJECT_KINDS];
