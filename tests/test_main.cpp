// The main of every test program. The engine keeps its state in module globals, so each test expects a
// process of its own, as ctest gives it. A run that selects one test (ctest's, a death test's re-run) or
// lists them runs here in this process. A run that selects more (no filter, or a filter matching several)
// runs each selected test in a child: this program again, filtered to that one test, a few at a time,
// each bounded in time (tests/test_timeouts.cmake's limits, else ctest's of `make test`). A child that
// fails, crashes or hangs fails its test and its output is shown; the summary is GoogleTest's.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The limit ctest has for a test not in the timeouts file (`make test` runs ctest --timeout 300).
constexpr int DEFAULT_LIMIT_SECONDS = 300;

// Set in every child's environment: a child runs in its own process whatever it selects, so that no
// run can start children of children.
constexpr char CHILD_MARK[] = "ORVANE_TEST_CHILD=1";

volatile sig_atomic_t g_stopSignal = 0;

void NoteStop(int signal) { g_stopSignal = signal; }

// True when `arg` is the GoogleTest flag `name` (--gtest_name, -gtest_name or /gtest_name, with or
// without a value).
bool IsFlag(const std::string& arg, const char* name)
{
    const size_t start = arg.rfind("--", 0) == 0 ? 2 : (arg[0] == '-' || arg[0] == '/') ? 1 : 0;
    const std::string flag = std::string("gtest_") + name;
    if (start == 0 || arg.compare(start, flag.size(), flag) != 0) return false;
    return arg.size() == start + flag.size() || arg[start + flag.size()] == '=';
}

// A filter without patterns or separators names at most one test.
bool NamesOneTest(const std::string& filter)
{
    return !filter.empty() && filter.find_first_of("*?:- \t") == std::string::npos;
}

// True when this run is to run its tests itself: it is a child, it lists them, it names one test, or
// InitGoogleTest printed the help (for --help or a flag it does not know, which it leaves in argv).
bool RunsHere(int argc, char** argv)
{
    const char* mark = std::getenv("ORVANE_TEST_CHILD");
    if (mark && std::strcmp(mark, "1") == 0) return true;
    if (GTEST_FLAG_GET(list_tests) || NamesOneTest(GTEST_FLAG_GET(filter))) return true;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg.rfind("--gtest", 0) == 0 || arg.rfind("-gtest", 0) == 0 ||
            arg.rfind("/gtest", 0) == 0)
            return true;
    }
    return false;
}

// The arguments every child gets: this run's own, without the filter (each child has its own) and the
// output file (children would overwrite each other's; ctest writes its own report).
std::vector<std::string> ChildArguments(int argc, char** argv)
{
    std::vector<std::string> out;
    for (int i = 1; i < argc; i++)
        if (!IsFlag(argv[i], "filter") && !IsFlag(argv[i], "output")) out.push_back(argv[i]);
    return out;
}

// The environment of the children: this process's, without GoogleTest's sharding and output variables
// (a child runs all of its one test and writes no report).
std::vector<std::string> ChildEnvironment()
{
    std::vector<std::string> out;
    for (char** e = environ; *e; e++) {
        const std::string entry = *e;
        if (entry.rfind("GTEST_SHARD_INDEX=", 0) == 0 || entry.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 ||
            entry.rfind("GTEST_OUTPUT=", 0) == 0)
            continue;
        out.push_back(entry);
    }
    out.push_back(CHILD_MARK);
    return out;
}

std::vector<char*> Pointers(std::vector<std::string>& words)
{
    std::vector<char*> out;
    for (std::string& w : words) out.push_back(w.data());
    out.push_back(nullptr);
    return out;
}

struct Child {
    std::string test;
    pid_t pid = -1;
    int output = -1;  // read end of the pipe holding the child's standard output and error
    std::string text;
    Clock::time_point start;
    int limitSeconds = DEFAULT_LIMIT_SECONDS;
};

// Starts `program` with `args` in the folder that holds it (ctest's working folder for the tests), its
// standard output and error into a pipe, in a process group of its own (so that a child that hangs is
// killed with what it started) that dies with this process.
bool Start(Child& child, const std::string& program, std::vector<std::string> args,
           std::vector<std::string> environment)
{
    const std::string folder = program.substr(0, program.rfind('/') + 1);
    args.insert(args.begin(), program);
    std::vector<char*> argv = Pointers(args), envp = Pointers(environment);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = getpid();
    child.pid = fork();
    if (child.pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent || chdir(folder.c_str()) != 0) _exit(127);
        if (nothing >= 0) dup2(nothing, 0);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (nothing >= 0) close(nothing);
    close(fds[1]);
    if (child.pid < 0) {
        close(fds[0]);
        return false;
    }
    setpgid(child.pid, child.pid);  // also here, so that a kill of the group cannot come before it
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    child.output = fds[0];
    child.start = Clock::now();
    return true;
}

// Reads what the child's pipe holds now.
void ReadAvailable(Child& child)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(child.output, buffer, sizeof buffer);
        if (n > 0) child.text.append(buffer, size_t(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
}

// A suite or test name that GoogleTest does not run unless asked to run disabled tests too.
bool Disabled(const std::string& name)
{
    return !GTEST_FLAG_GET(also_run_disabled_tests) &&
           (name.rfind("DISABLED_", 0) == 0 || name.find("/DISABLED_") != std::string::npos);
}

// The names (Suite.Test) of the tests this run selects, as the program's own listing gives them with
// the same flags, and how many of those it lists are disabled; false when the listing fails.
bool ListSelected(const std::string& program, std::vector<std::string> args, std::vector<std::string>& names,
                  int& disabled)
{
    args.push_back("--gtest_list_tests");
    Child lister;
    if (!Start(lister, program, args, ChildEnvironment())) return false;
    int status = 0;
    for (;;) {
        pollfd p{lister.output, POLLIN, 0};
        poll(&p, 1, 100);
        ReadAvailable(lister);
        if (waitpid(lister.pid, &status, WNOHANG) == lister.pid) break;
    }
    ReadAvailable(lister);
    close(lister.output);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s--gtest_list_tests failed:\n", lister.text.c_str());
        return false;
    }
    std::istringstream lines(lister.text);
    std::string line, suite;
    while (std::getline(lines, line)) {
        const std::string word = line.substr(0, line.find("  #", 2));  // without "# GetParam() = ..."
        if (word.rfind("  ", 0) != 0) {
            if (!word.empty() && word.back() == '.') suite = word;
        } else if (!NamesOneTest(suite + word.substr(2))) {
            std::fprintf(stderr, "%s--gtest_list_tests gave \"%s\", not a test's name\n", lister.text.c_str(),
                         word.c_str());
            return false;
        } else if (!Disabled(suite) && !Disabled(word.substr(2))) {
            names.push_back(suite + word.substr(2));
        } else {
            disabled++;
        }
    }
    return true;
}

// The limits of tests/test_timeouts.cmake: set_tests_properties(<names> PROPERTIES TIMEOUT <seconds>).
std::map<std::string, int> LongerLimits()
{
    std::map<std::string, int> out;
    std::ifstream file(ORVANE_SOURCE_DIR "/tests/test_timeouts.cmake");
    std::string text, line;
    while (std::getline(file, line)) text += line.substr(0, line.find('#')) + "\n";
    size_t at = 0;
    while ((at = text.find("set_tests_properties(", at)) != std::string::npos) {
        const size_t end = text.find(')', at);
        std::istringstream words(text.substr(at + 21, end - at - 21));
        std::vector<std::string> names;
        std::string word;
        while (words >> word && word != "PROPERTIES") names.push_back(word);
        int seconds = 0;
        while (words >> word)
            if (word == "TIMEOUT") words >> seconds;
        for (const std::string& name : names)
            if (seconds > 0) out[name] = seconds;
        at = end;
    }
    return out;
}

// Half the processors this process may run on, at least one: the children are big, and many of them
// start programs of their own.
int ChildrenAtOnce()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set) / 2 > 1 ? CPU_COUNT(&set) / 2 : 1;
}

bool HasLine(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0 || text.find("\n" + start) != std::string::npos;
}

struct Results {
    std::vector<std::string> failed, skipped;
    int passed = 0;
};

// Sorts the ended child into the results and prints its line, and its output when it failed. `status`
// is waitpid's, or -1 when the child was killed at its time limit.
void Report(const Child& child, int status, Results& results)
{
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - child.start).count();
    std::string why;
    if (status == -1) why = "did not end within " + std::to_string(child.limitSeconds) + " s; killed";
    else if (WIFSIGNALED(status)) why = std::string("ended by signal ") + strsignal(WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0) why = "exit status " + std::to_string(WEXITSTATUS(status));
    else if (HasLine(child.text, "[  SKIPPED ] 1 test")) {
        results.skipped.push_back(child.test);
        if (!GTEST_FLAG_GET(brief)) std::printf("[  SKIPPED ] %s (%lld ms)\n", child.test.c_str(), ms);
        return;
    } else if (!HasLine(child.text, "[  PASSED  ] 1 test.")) why = "exit status 0 before the test finished";
    if (why.empty()) {
        results.passed++;
        if (!GTEST_FLAG_GET(brief)) std::printf("[       OK ] %s (%lld ms)\n", child.test.c_str(), ms);
        return;
    }
    results.failed.push_back(child.test);
    std::printf("%s", child.text.c_str());
    if (!child.text.empty() && child.text.back() != '\n') std::printf("\n");
    std::printf("[  FAILED  ] %s (%lld ms): %s\n", child.test.c_str(), ms, why.c_str());
}

// Waits a little for output or an end; reports and removes the children that ended or ran out of time.
void Tend(std::vector<Child>& running, Results& results)
{
    std::vector<pollfd> fds;
    for (const Child& c : running) fds.push_back({c.output, POLLIN, 0});
    poll(fds.data(), fds.size(), 100);
    for (size_t i = 0; i < running.size();) {
        Child& c = running[i];
        ReadAvailable(c);
        int status = 0;
        pid_t ended = waitpid(c.pid, &status, WNOHANG);
        if (ended != c.pid && Clock::now() - c.start > std::chrono::seconds(c.limitSeconds)) {
            kill(-c.pid, SIGKILL);
            waitpid(c.pid, &status, 0);
            status = -1;
            ended = c.pid;
        }
        if (ended != c.pid) {
            i++;
            continue;
        }
        ReadAvailable(c);  // what was written just before the end; what a leftover process writes later is lost
        close(c.output);
        Report(c, status, results);
        std::fflush(stdout);
        running.erase(running.begin() + long(i));
    }
}

// Kills every running child's process group, then ends this process by the signal that asked it to stop.
[[noreturn]] void StopAll(std::vector<Child>& running)
{
    for (Child& c : running) kill(-c.pid, SIGKILL);
    for (Child& c : running) waitpid(c.pid, nullptr, 0);
    std::printf("\n[  STOPPED ] %zu running tests killed\n", running.size());
    std::fflush(stdout);
    signal(g_stopSignal, SIG_DFL);
    raise(g_stopSignal);
    std::_Exit(128 + g_stopSignal);
}

std::string Tests(size_t count) { return std::to_string(count) + (count == 1 ? " test" : " tests"); }

void PrintSummary(size_t selected, const Results& results, int disabled, Clock::time_point start)
{
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    const size_t ran = size_t(results.passed) + results.skipped.size() + results.failed.size();
    std::printf("[==========] %zu of %s ran, each in a process of its own. (%lld ms total)\n", ran,
                Tests(selected).c_str(), ms);
    std::printf("[  PASSED  ] %s.\n", Tests(size_t(results.passed)).c_str());
    if (!results.skipped.empty()) {
        std::printf("[  SKIPPED ] %s, listed below:\n", Tests(results.skipped.size()).c_str());
        for (const std::string& name : results.skipped) std::printf("[  SKIPPED ] %s\n", name.c_str());
    }
    if (!results.failed.empty()) {
        std::printf("[  FAILED  ] %s, listed below:\n", Tests(results.failed.size()).c_str());
        for (const std::string& name : results.failed) std::printf("[  FAILED  ] %s\n", name.c_str());
        std::printf("\n%2zu FAILED TEST%s\n", results.failed.size(), results.failed.size() == 1 ? "" : "S");
    }
    if (disabled > 0) std::printf("  YOU HAVE %d DISABLED TEST%s\n\n", disabled, disabled == 1 ? "" : "S");
}

// Runs each of `names` in a child of its own, ChildrenAtOnce() at a time; 0 when all passed.
int RunEachInAChild(const std::string& program, const std::vector<std::string>& names,
                    const std::vector<std::string>& args, int disabled)
{
    const Clock::time_point start = Clock::now();
    const std::map<std::string, int> limits = LongerLimits();
    const std::vector<std::string> environment = ChildEnvironment();
    const size_t atOnce = size_t(ChildrenAtOnce());
    std::printf("[==========] Running %zu tests, each in a process of its own, %zu at a time.\n", names.size(),
                atOnce);
    std::fflush(stdout);
    signal(SIGINT, NoteStop);
    signal(SIGTERM, NoteStop);
    signal(SIGHUP, NoteStop);
    Results results;
    std::vector<Child> running;
    size_t next = 0;
    while (next < names.size() || !running.empty()) {
        if (g_stopSignal) StopAll(running);
        const bool stopping = GTEST_FLAG_GET(fail_fast) && !results.failed.empty();
        while (!stopping && running.size() < atOnce && next < names.size()) {
            Child child;
            child.test = names[next++];
            const auto limit = limits.find(child.test);
            if (limit != limits.end()) child.limitSeconds = limit->second;
            std::vector<std::string> childArgs = args;
            childArgs.push_back("--gtest_filter=" + child.test);
            if (Start(child, program, childArgs, environment)) {
                running.push_back(std::move(child));
                continue;
            }
            results.failed.push_back(child.test);
            std::printf("[  FAILED  ] %s: the child could not be started\n", child.test.c_str());
        }
        if (running.empty()) break;
        Tend(running, results);
    }
    PrintSummary(names.size(), results, disabled, start);
    return results.failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // ctest runs every test with ORVANE_PLATFORM=headless (tests/CMakeLists.txt); so do the children.
    setenv("ORVANE_PLATFORM", "headless", 0);
    // No test starts a program of this machine's desktop (its default text editor may be a terminal
    // program that never ends without a terminal): the desktop's shared entries and defaults are none;
    // a test that wants a default program writes one of its own.
    setenv("XDG_DATA_DIRS", "/nonexistent/orvane-tests/share", 1);
    setenv("XDG_CONFIG_DIRS", "/nonexistent/orvane-tests/etc", 1);
    const std::vector<std::string> args = ChildArguments(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (RunsHere(argc, argv)) return RUN_ALL_TESTS();
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return RUN_ALL_TESTS();
    const std::string program(self, size_t(length));
    std::vector<std::string> names;
    std::vector<std::string> listArgs = args;
    listArgs.push_back("--gtest_filter=" + GTEST_FLAG_GET(filter));
    int disabled = 0;
    if (!ListSelected(program, listArgs, names, disabled)) return 1;
    if (names.size() <= 1) return RUN_ALL_TESTS();
    if (!GTEST_FLAG_GET(output).empty())
        std::fprintf(stderr, "note: no report is written for --gtest_output when the tests run in children\n");
    return RunEachInAChild(program, names, args, disabled);
}
