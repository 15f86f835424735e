// Error numbers whose lowest reporter is shell/.
#pragma once
#include <cstdint>

constexpr int32_t ERR_LICENSE_INFO = 100000;  // the "/info" switch: the licence texts, shown as a report
constexpr int32_t ERR_MENU_NOT_FOUND = 101250;        // fatal; the window command's name and the menu path
constexpr int32_t ERR_DISPLAY_MODE_REFUSED = 105210;  // not fatal
