/*
 * Walks the text once and builds one argument at a time. The plain-text overload wraps its
 * characters as non-data and runs the same scan.
 */
#include "command_line_split.h"

std::vector<std::string> SplitCommandLine(const std::vector<CommandLineChar>& text)
{
    std::vector<std::string> args;
    std::string current;
    bool inArg = false, quoted = false;
    for (const CommandLineChar& p : text) {
        if (p.data) {
            current += p.c;
            inArg = true;
        } else if (p.c == '"') {
            quoted = !quoted;  // groups, and is dropped
            // Quotes alone begin an argument, so a "" b gives three: a, an empty string, b.
            inArg = true;
        } else if ((p.c == ' ' || p.c == '\t') && !quoted) {
            if (inArg) args.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current += p.c;
            inArg = true;
        }
    }
    if (inArg) args.push_back(current);
    return args;
}

std::vector<std::string> SplitCommandLine(std::string_view text)
{
    std::vector<CommandLineChar> chars;
    for (char c : text) chars.push_back({c, false});
    return SplitCommandLine(chars);
}
