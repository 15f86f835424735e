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

#include "system.h"

extern char** environ;

namespace {

SpawnRecorder g_spawnRecorder = nullptr;
HandlerLookup g_handlerLookup = nullptr;

// Runs a helper program and gives back its standard output (first line, without the newline).
std::string RunForLine(const std::vector<std::string>& argv)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buffer[512];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
        int status;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    size_t nl = out.find('\n');
    if (nl != std::string::npos) out.resize(nl);
    return out;
}

// The folders that hold applications/*.desktop, most personal first.
std::vector<std::string> ApplicationFolders()
{
    std::vector<std::string> folders{SystemDataFolder()};
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::stringstream ss(list);
    std::string item;
    while (std::getline(ss, item, ':'))
        if (!item.empty()) folders.push_back(item);
    return folders;
}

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

std::string ExecOfDesktopEntry(const std::string& entry)
{
    for (const std::string& folder : ApplicationFolders()) {
        std::ifstream in(folder + "/applications/" + entry);
        if (!in) continue;
        std::string line;
        bool inMain = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] == '[') inMain = line == "[Desktop Entry]";
            else if (inMain && line.rfind("Exec=", 0) == 0) return line.substr(5);
        }
    }
    return {};
}

std::vector<std::string> LookUpDefaultHandler(const std::string& nativePath)
{
    std::string mime = RunForLine({"xdg-mime", "query", "filetype", nativePath});
    if (mime.empty()) return {};
    std::string entry = RunForLine({"xdg-mime", "query", "default", mime});
    if (entry.empty()) return {};
    return SplitExec(ExecOfDesktopEntry(entry));
}

}  // namespace

int ProcessSpawn(const std::vector<std::string>& argv)
{
    if (argv.empty()) return -1;
    if (g_spawnRecorder) return g_spawnRecorder(argv);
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
    return LookUpDefaultHandler(nativePath);
}

void ProcessSetSpawnRecorder(SpawnRecorder recorder) { g_spawnRecorder = recorder; }
void ProcessSetHandlerLookup(HandlerLookup lookup) { g_handlerLookup = lookup; }
