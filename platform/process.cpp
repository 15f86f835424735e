#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "common/ascii_case.h"
#include "desktop_entries.h"
#include "headless/run_report.h"
#include "sync.h"

extern char** environ;

namespace {

std::string AsciiLower(std::string text)
{
    for (char& c : text) c = ToLowerAscii(c);
    return text;
}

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

// Starts the program without waiting. 0 with its process id, or -1.
int StartChild(const std::vector<std::string>& argv, pid_t* pid)
{
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return posix_spawnp(pid, args[0], nullptr, nullptr, args.data(), environ) == 0 ? 0 : -1;
}

// Collects the child's exit so that no zombie stays, then sets `ended` when one is given.
void ReapChild(pid_t pid, std::shared_ptr<AutoResetEvent> ended)
{
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (ended) EventSet(*ended);
}

// Starts the program (or hands it to the recorder or the run report) and, with `wait`, waits until it
// has ended.
int Spawn(const std::vector<std::string>& argv, bool wait)
{
    if (argv.empty()) return -1;
    if (g_spawnRecorder) return g_spawnRecorder(argv);
    if (HeadlessRecordSpawn(argv)) return 0;
    pid_t pid;
    if (StartChild(argv, &pid) != 0) return -1;
    std::shared_ptr<AutoResetEvent> ended = wait ? std::make_shared<AutoResetEvent>() : nullptr;
    std::thread(ReapChild, pid, ended).detach();
    if (ended) EventWait(*ended);
    return 0;
}

}  // namespace

int ProcessSpawn(const std::vector<std::string>& argv) { return Spawn(argv, false); }

int ProcessSpawnAndWait(const std::vector<std::string>& argv) { return Spawn(argv, true); }

std::vector<std::string> ProcessDefaultHandler(const std::string& nativePath)
{
    if (g_handlerLookup) return g_handlerLookup(nativePath);
    std::string entry;
    struct stat st;
    if (ProcessIsUrl(nativePath))
        entry = DesktopEntryForType("x-scheme-handler/" + AsciiLower(nativePath.substr(0, nativePath.find(':'))));
    else if (stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        entry = DesktopEntryForType("inode/directory");
    else
        entry = DesktopDefaultEntry(nativePath);
    return entry.empty() ? std::vector<std::string>{} : SplitExec(ExecOfDesktopEntry(entry));
}

void ProcessSetSpawnRecorder(SpawnRecorder recorder) { g_spawnRecorder = recorder; }
void ProcessSetHandlerLookup(HandlerLookup lookup) { g_handlerLookup = lookup; }
