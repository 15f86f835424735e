// Splitting a parameter text into arguments as a Windows command line splits: blanks and tabs outside
// double quotes separate, a double quote toggles the grouping and is dropped. Characters marked as data
// (a path filled into the text) are never separators or quotes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct CommandLineChar {
    char c;
    bool data;
};

std::vector<std::string> SplitCommandLine(const std::vector<CommandLineChar>& text);
// The same for a text with no data characters.
std::vector<std::string> SplitCommandLine(std::string_view text);
