// Opening a file, a folder or a URL as a desktop shell does, and the program that opens a path.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "command_line_split.h"
#include "process.h"
#include "process_internal.h"

namespace {

bool IsExecutableFile(const std::string& native)
{
    struct stat st;
    // stat follows links, so a link to a program counts; the regular-file test keeps out folders,
    // whose execute bit only means search.
    return stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(native.c_str(), X_OK) == 0;
}

// A relative path taken in the current folder (so never a program searched on PATH); "" when the current
// folder cannot be had.
std::string AbsoluteOf(const std::string& path)
{
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return "";
    return std::string(cwd) + "/" + path;
}

int Start(const std::vector<std::string>& argv, bool wait)
{
    return wait ? ProcessSpawnAndWait(argv) : ProcessSpawn(argv);
}

}  // namespace

std::string ProcessFindOnPath(const std::string& program)
{
    if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : "";
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = folders.find(':', start);
        // With PATH "/a::/b" and program "x" this tries "/a/x", "./x" and "/b/x", in that order.
        std::string candidate = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (candidate.empty()) candidate.push_back('.');  // an empty entry is the current folder
        candidate += '/';
        candidate += program;
        if (IsExecutableFile(candidate)) return candidate;
        // No ':' was left, so the entry just tried was the last.
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}

bool ProcessIsUrl(const std::string& text)
{
    size_t letters = 0;
    while (letters < text.size() && ((text[letters] >= 'a' && text[letters] <= 'z') ||
                                     (text[letters] >= 'A' && text[letters] <= 'Z')))
        letters++;
    // Two letters at least, so "C:\x" stays a path while "ab:" is a URL. Only letters count: "h2:"
    // stops at the digit and is no URL.
    return letters >= 2 && letters < text.size() && text[letters] == ':';
}

int ProcessShellOpen(const std::string& given, const std::string& parameters, bool wait)
{
    if (given.empty()) return -1;
    std::string target = given;
    if (!ProcessIsUrl(target)) {
        // An absolute path holds a '/', so the start below never searches PATH for it, and a
        // handler cannot take a name such as "-x" for an option.
        target = AbsoluteOf(target);
        if (target.empty()) return -1;
        struct stat st;
        // A missing file ends here, before a handler is looked up.
        if (stat(target.c_str(), &st) != 0) return -1;
        if (S_ISREG(st.st_mode) && access(target.c_str(), X_OK) == 0) {
            // The target is argv[0] and the split parameters follow; this is the one branch that
            // uses them, as a handler gets only the target.
            std::vector<std::string> argv{target};
            for (std::string& word : SplitCommandLine(parameters)) argv.push_back(std::move(word));
            return Start(argv, wait);
        }
    }
    // URLs, folders and files that cannot be executed come here; an empty vector means that no
    // command could be made.
    std::vector<std::string> argv = ProcessHandlerCommand(target);
    return argv.empty() ? -1 : Start(argv, wait);
}

std::string ProcessAssociatedProgram(const std::string& given)
{
    const std::string nativePath = AbsoluteOf(given);
    if (nativePath.empty()) return "";
    if (IsExecutableFile(nativePath)) return nativePath;
    // Whether the entry wants a terminal is not asked, so the answer is the handler's own program,
    // never the terminal around it.
    const std::vector<std::string> handler = ProcessDefaultHandler(nativePath);
    return handler.empty() ? "" : ProcessFindOnPath(handler[0]);
}
