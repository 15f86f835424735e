// The command line as scripts see it: the program path and up to eight arguments, converted
// from UTF-8 to Shift-JIS (code page 932) before any script reads them; missing entries read as "".
#include <algorithm>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "shell/command_line.h"
#include "platform/text.h"

namespace {

// Backing storage of g_commandLineArgs: each entry a buffer of the text's length + 2 bytes, zero-filled,
// as scripts have always seen them. A later call replaces the buffers and re-points the table.
std::vector<char> g_argStorage[COMMAND_LINE_SLOTS];

void StoreArg(int slot, std::string_view cp932)
{
    std::vector<char> buffer(cp932.size() + 2, '\0');
    std::copy(cp932.begin(), cp932.end(), buffer.begin());
    g_argStorage[slot] = std::move(buffer);
    g_commandLineArgs[slot] = g_argStorage[slot].data();
}

}  // namespace

void CopyCommandLineArgs(int argc, char** argv)
{
    // argc below 1 (no program word at all) is taken as the program word alone, given as "".
    int count = std::clamp(argc - 1, 0, COMMAND_LINE_SLOTS - 1);
    g_commandLineArgCount = count;
    for (int n = 0; n < COMMAND_LINE_SLOTS; n++) {
        const char* word = (n <= count && n < argc && argv && argv[n]) ? argv[n] : "";
        StoreArg(n, TextUtf8ToCp932(word));
    }
}
