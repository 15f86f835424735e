// The math command (slot 46: a mathematical function, a random integer or a CRC-32 into a variable) and
// the projection command (slot 47: a camera's and an object's numbers to the object's screen position and
// scale).
#pragma once
#include <cstdint>

constexpr uint8_t SLOT_MATH = 46;
constexpr uint8_t SLOT_PROJECTION = 47;

int CmdMath();
int CmdProjection();
