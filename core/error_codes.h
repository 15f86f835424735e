// Error numbers that core/ reports and files of higher layers report too. Each layer names in its own
// error_codes.h the numbers it is the lowest reporter of; a number that one file alone reports may be named
// in that file. The built-in texts of all numbers are in core/error_texts.cpp.
#pragma once
#include <cstdint>

constexpr int32_t ERR_LICENSE_INFO = 100000;  // the licence texts, shown as a report; no error
constexpr int32_t ERR_OUT_OF_MEMORY = 100010;  // fatal
