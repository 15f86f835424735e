// The program's own icon, built in: 16 x 16 and 32 x 32 BGRA pixels, rows top-down. Every window gets it
// when it is made; the notification-area icon shows it when it is given no picture.
#pragma once
#include <cstdint>

constexpr int PROGRAM_ICON_SMALL = 16;
constexpr int PROGRAM_ICON_LARGE = 32;

// The icon of that side (16 or 32; any other side gives the 16-pixel one): side × side × 4 bytes.
const uint8_t* ProgramIconPixels(int side);
