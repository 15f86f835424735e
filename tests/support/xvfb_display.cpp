#include "tests/support/xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* XVFB_PROGRAM = "/usr/bin/Xvfb";
constexpr int START_LIMIT_MS = 15000;

// Reads the display number Xvfb writes to `fd` once it accepts clients: the number, or -1.
int ReadDisplayNumber(int fd)
{
    std::string text;
    for (int waited = 0; waited < START_LIMIT_MS;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, 100);
        waited += 100;
        if (ready <= 0) continue;
        char c = 0;
        if (read(fd, &c, 1) != 1) break;
        if (c == '\n') break;
        if (c < '0' || c > '9') return -1;
        text += c;
    }
    return text.empty() || text.size() > 6 ? -1 : std::atoi(text.c_str());
}

}  // namespace

bool StartXvfb(XvfbDisplay& display, const std::string& screen)
{
    StopXvfb(display);
    if (access(XVFB_PROGRAM, X_OK) != 0) return false;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const std::string fdText = std::to_string(pipeFds[1]);
    // Without -noreset the server resets whenever its last client leaves, and a client that connects
    // meanwhile is refused: a test that looks at the screen with short connections of its own made the
    // program under test find no display now and then.
    std::vector<std::string> argv = {XVFB_PROGRAM, "-displayfd", fdText, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> words;
    for (std::string& a : argv) words.push_back(a.data());
    words.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The server ends with the test even where the test ends without its destructors (an X error's
        // exit, a crash), and holds none of the test's output: ctest waits for the end of that.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        close(pipeFds[0]);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(XVFB_PROGRAM, words.data());
        _exit(127);
    }
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return false;
    }
    display.pid = int(pid);
    display.number = ReadDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (display.number < 0) {
        StopXvfb(display);
        return false;
    }
    return true;
}

void StopXvfb(XvfbDisplay& display)
{
    if (display.pid > 0) {
        kill(display.pid, SIGTERM);
        int status = 0;
        while (waitpid(display.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    display = XvfbDisplay{};
}

std::string XvfbName(const XvfbDisplay& display)
{
    std::string name;
    if (display.number >= 0) name.append(":").append(std::to_string(display.number));
    return name;
}

ScopedXvfb::ScopedXvfb(const std::string& screen)
{
    const char* old = std::getenv("DISPLAY");
    hadDisplay = old != nullptr;
    if (old) savedDisplay = old;
    ok = StartXvfb(display, screen);
    if (ok) setenv("DISPLAY", XvfbName(display).c_str(), 1);
}

ScopedXvfb::~ScopedXvfb()
{
    StopXvfb(display);
    if (hadDisplay) setenv("DISPLAY", savedDisplay.c_str(), 1);
    else unsetenv("DISPLAY");
}
