// Error numbers whose lowest reporter is shell/.
#pragma once
#include <cstdint>

constexpr int32_t ERR_LICENSE_INFO = 100000;  // the "/info" switch: the licence texts, shown as a report
