#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "desktop_entries.h"
#include "headless/run_report.h"

extern char** environ;

namespace {

SpawnRecorder g_spawnRecorder = nullptr;
HandlerLookup g_handlerLookup = nullptr;

// Splits a desktop entry's Exec value into words: blanks separate, double quotes group, a backslash
// escapes the next character inside quotes; field codes (%f, %U, ...) are dropped, "%%" is '%'.
std::vector<std::string> SplitExec(const std::string& exec)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < exec.size(); i++) {
        char c = exec[i];
        if (quoted) {
            if (c == '"') quoted = false;
            else if (c == '\\' && i + 1 < exec.size()) word += exec[++i];
            else word += c;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '%' && i + 1 < exec.size()) {
            char code = exec[++i];
            if (code == '%') word += '%';
            inWord = inWord || code == '%';
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace

int ProcessSpawn(const std::vector<std::string>& argv)
{
    if (argv.empty()) return -1;
    if (g_spawnRecorder) return g_spawnRecorder(argv);
    if (HeadlessRecordSpawn(argv)) return 0;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    // The caller does not wait; a small thread collects the child's exit so that no zombie stays.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

std::vector<std::string> ProcessDefaultHandler(const std::string& nativePath)
{
    if (g_handlerLookup) return g_handlerLookup(nativePath);
    std::string entry = DesktopDefaultEntry(nativePath);
    return entry.empty() ? std::vector<std::string>{} : SplitExec(ExecOfDesktopEntry(entry));
}

void ProcessSetSpawnRecorder(SpawnRecorder recorder) { g_spawnRecorder = recorder; }
void ProcessSetHandlerLookup(HandlerLookup lookup) { g_handlerLookup = lookup; }
