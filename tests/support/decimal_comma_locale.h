// A process locale with a decimal comma, for the tests that number texts keep to the C locale: the
// system's de_DE.UTF-8, else the one the build compiled into its tree (ORVANE_TEST_LOCPATH, read through
// LOCPATH).
#pragma once
#include <clocale>
#include <cstdlib>

constexpr const char* DECIMAL_COMMA_LOCALE = "de_DE.UTF-8";

// Sets the category of the process locale to de_DE.UTF-8: true when it took.
inline bool UseDecimalCommaLocale(int category = LC_NUMERIC)
{
    if (std::setlocale(category, DECIMAL_COMMA_LOCALE)) return true;
    setenv("LOCPATH", ORVANE_TEST_LOCPATH, 1);
    return std::setlocale(category, DECIMAL_COMMA_LOCALE) != nullptr;
}
