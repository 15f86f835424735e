// The editor launch of the error dialog's edit button.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The editor launch of the edit button: the native path of
// g_baseFolder + g_errorFile is opened by the desktop's default handler, with the line number where the
// handler is a known editor. 0 started; -1 nothing to open, no handler, or the start failed (nothing is
// reported).
int OpenErrorFileInEditor();
// The argument vector for a handler (its Exec words, program first), a native path and a line: the
// handler's words, then the arguments of the editor table's row for the program's file name (matched
// without regard to case, with or without ".exe"; first match wins), split as a Windows command line
// splits, the path always one argument; for a program not in the table the path alone.
std::vector<std::string> BuildEditorArgv(const std::vector<std::string>& handler, const std::string& path,
                                         int32_t line);
