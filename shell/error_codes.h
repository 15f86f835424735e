// Error numbers whose lowest reporter is shell/.
#pragma once
#include <cstdint>

#include "core/error_codes.h"

constexpr int32_t ERR_MENU_NOT_FOUND = 101250;        // fatal; the window command's name and the menu path
constexpr int32_t ERR_DISPLAY_MODE_REFUSED = 105210;  // not fatal
