// The edit button of the error dialog (command 1033): opens the reported script file at
// the reported line in the author's editor.
//
// On Linux the program that opens the file is the desktop's default handler for it (its .desktop Exec
// words); its program file name picks the row of the editor table, whose parameter format is filled
// and split into arguments as a Windows command line splits. An editor whose entry says Terminal=true
// (vim, nano, emacs -nw) runs inside a terminal emulator. The process is started with an argument
// vector, never through a shell, so a path with blanks, quotes or shell characters stays one argument.
#include <string>
#include <vector>

#include "common/ascii_case.h"
#include "core/errors.h"
#include "shell/editor_launch.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "platform/command_line_split.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

struct EditorRow {
    const char* program;  // compared without regard to ASCII case, with or without ".exe"
    const char* format;   // %c the quote character, %s the path, %d the line
};

const EditorRow EDITORS[] = {
    // The known editors, first match wins.
    {"apsaly.exe", " /j%d %s"},
    {"EmEditor.exe", " %c%s%c /l %d"},
    {"Ginnie.exe", " %c%s%c /r%d"},
    {"GinnieFE.exe", " %c%s%c /r%d"},
    {"Jcref.exe", " %c%s%c /r%d"},
    {"JmEdit2.exe", " %c%s%c/%d"},
    {"K2Editor.exe", " %s /j%d"},
    {"MIW.exe", " %c%s+%d%c"},
    {"oseditor2.exe", " /j%d %s"},
    {"otbedit.exe", " %s /r%d"},
    {"QXW32.exe", " -J%d %c%s%c"},
    {"tepa.exe", " /j%d %c%s%c"},
    {"TeraPad.exe", " /jl=%d %s"},
    {"whinny.exe", " %c%s/%d%c"},
    {"WZEDITOR.exe", " %s /j%d"},
    {"sakura.exe", " %c%s%c -Y=%d"},
    {"hidemaru.exe", " /j%d %c%s%c"},
    // Linux editors that take a line number on their command line.
    {"gedit", " +%d %s"},
    {"pluma", " +%d %s"},
    {"xed", " +%d %s"},
    {"kate", " -l %d %s"},
    {"kwrite", " -l %d %s"},
    {"geany", " -l %d %s"},
    {"code", " -g %s:%d"},
    {"codium", " -g %s:%d"},
    {"gvim", " +%d %s"},
    {"vim", " +%d %s"},
    {"nvim", " +%d %s"},
    {"emacs", " +%d %s"},
    {"emacsclient", " +%d %s"},
};
// Any other program: the path alone.
const char* const DEFAULT_FORMAT = " %s";

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    return true;
}

bool ProgramMatches(const std::string& name, const std::string& row)
{
    if (EqualNoCase(name, row)) return true;
    const std::string exe = ".exe";
    if (row.size() > exe.size() && EqualNoCase(row.substr(row.size() - exe.size()), exe))
        return EqualNoCase(name, row.substr(0, row.size() - exe.size()));
    return false;
}

// The program file name of a native path (UTF-8, '/' separators).
std::string ProgramName(const std::string& program)
{
    size_t slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

const char* FormatFor(const std::string& program)
{
    std::string name = ProgramName(program);
    for (const EditorRow& row : EDITORS)
        if (ProgramMatches(name, row.program)) return row.format;
    return DEFAULT_FORMAT;
}

}  // namespace

std::vector<std::string> BuildEditorArgv(const std::vector<std::string>& handler, const std::string& path,
                                         int32_t line)
{
    std::vector<std::string> argv = handler;
    if (handler.empty()) return argv;
    const char* format = FormatFor(handler[0]);
    std::vector<CommandLineChar> text;
    for (const char* f = format; *f; f++) {
        if (*f != '%' || !f[1]) {
            text.push_back({*f, false});
            continue;
        }
        char conv = *++f;
        if (conv == 'c') {
            text.push_back({'"', false});
        } else if (conv == 's') {
            for (char c : path) text.push_back({c, true});
        } else if (conv == 'd') {
            for (char c : std::to_string(line)) text.push_back({c, false});
        } else {
            text.push_back({'%', false});
            if (conv != '%') text.push_back({conv, false});
        }
    }
    for (std::string& arg : SplitCommandLine(text)) argv.push_back(std::move(arg));
    return argv;
}

int OpenErrorFileInEditor()
{
    if (!g_errorFile) return -1;
    std::string native = FilesResolvePath(std::string(g_baseFolder) + g_errorFile);
    bool inTerminal = false;
    std::vector<std::string> handler = ProcessDefaultHandler(native, &inTerminal);
    // No associated program: the button has no effect, and nothing is reported.
    if (handler.empty() || handler[0].empty()) return -1;
    std::vector<std::string> argv = BuildEditorArgv(handler, native, g_errorLine);
    if (inTerminal) argv = ProcessInTerminal(argv);
    return !argv.empty() && ProcessSpawn(argv) == 0 ? 0 : -1;
}
