// Error numbers whose lowest reporter is graphics/ and that more than one of its files reports.
#pragma once
#include <cstdint>

constexpr int32_t ERR_IMAGE_TOO_LARGE = 100091;  // a side above the limit, or a negative width
