// The real program against a plain SDL program: the built `orvane` runs on two generated game folders, a
// game that shows one picture and waits for a click, and the demo (a scene whose ball moves a step a
// frame), and the anchor (bench/sdl_anchor) does the like: for the idle game an SDL program that wakes at
// 60 Hz on absolute deadlines and takes its events without presenting (the floor of a program whose
// frames come at the game's rate), for the demo one that presents the demo's frames at 60 Hz through a
// streaming texture. Figures: the processor share of a core, the context switches per presented frame
// (voluntary and involuntary, every thread), and the mean and 99th percentile of the intervals between
// presents.
//
// Both programs run under SDL on an Xvfb display of its own with SDL's software renderer
// (SDL_RENDER_DRIVER=software, SDL_FRAMEBUFFER_ACCELERATION=0), in real time; their processor time and
// context switches are read from /proc (every thread's schedstat and status) over a fixed window after a
// warm-up. The four runs go in turn, round after round; a row gives the medians over the rounds and the
// spread of the rounds' ratios. The headless backend gives no rows: its engine runs on a virtual clock as
// fast as it can, which no anchor in real time matches; it only captures the demo frames the anchor shows.
//
// Output: one line a row, `row<TAB>measure<TAB>engine<TAB>anchor<TAB>ratio<TAB>goal`, and notes on lines
// that start with '#'. BENCH_REAL_SECONDS sets the window (default 30 seconds), BENCH_REAL_ROUNDS the
// rounds (default 5); with BENCH_REAL_KEEP set the generated games and the logs stay behind.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"
#include "tests/support/xvfb_display.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr double FRAME_RATE = 60.0;
constexpr int WARM_UP_MS = 5000;
constexpr int ANCHOR_FRAMES = 24;  // the demo frames the anchor presents in turn

using Env = std::map<std::string, std::string>;

struct Child {
    pid_t pid = -1;
};

// Starts argv with this process's environment, changed by `env` (an empty value removes the variable).
Child Start(const std::vector<std::string>& argv, const Env& env, const std::string& folder)
{
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; e++) {
        std::string s = *e;
        size_t eq = s.find('=');
        if (eq != std::string::npos) all[s.substr(0, eq)] = s.substr(eq + 1);
    }
    for (const auto& [k, v] : env) {
        if (v.empty()) all.erase(k);
        else all[k] = v;
    }
    std::vector<std::string> envText;
    for (const auto& [k, v] : all) envText.push_back(k + "=" + v);
    std::vector<char*> envp, args;
    for (std::string& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& s : argCopy) args.push_back(s.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Child child;
    if (posix_spawn(&child.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// Waits for the end; the child's processor time in nanoseconds (every thread, from its rusage).
int64_t Reap(Child child, int* status = nullptr)
{
    rusage usage{};
    int st = 0;
    while (wait4(child.pid, &st, 0, &usage) < 0 && errno == EINTR) {
    }
    if (status) *status = st;
    auto ns = [](const timeval& t) { return int64_t(t.tv_sec) * 1000000000 + int64_t(t.tv_usec) * 1000; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// The processor time of a running process so far: the sum of its threads' schedstat (nanoseconds), or
// else its stat's user and system ticks.
int64_t CpuNs(pid_t pid)
{
    int64_t sum = 0;
    bool any = false;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        long long onCpu = 0;
        if (in >> onCpu) {
            sum += onCpu;
            any = true;
        }
    }
    if (any) return sum;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; i++) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return (utime + stime) * (1000000000 / sysconf(_SC_CLK_TCK));
}

// The context switches of a running process so far, voluntary and involuntary, summed over its threads.
int64_t ContextSwitches(pid_t pid)
{
    int64_t sum = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                sum += std::atoll(line.c_str() + line.find(':') + 1);
    }
    return sum;
}

std::vector<int64_t> ReadTimes(const std::string& path)
{
    std::vector<int64_t> times;
    std::ifstream in(path);
    long long t;
    while (in >> t) times.push_back(t);
    return times;
}

struct Intervals {
    double meanMs = 0, p99Ms = 0;
    size_t count = 0;
};

// The intervals between the presents that fall in [from, to] (microseconds).
Intervals IntervalsOf(const std::vector<int64_t>& times, int64_t from, int64_t to)
{
    std::vector<double> gaps;
    for (size_t i = 1; i < times.size(); i++)
        if (times[i - 1] >= from && times[i] <= to) gaps.push_back(double(times[i] - times[i - 1]) / 1000.0);
    Intervals r;
    r.count = gaps.size();
    if (gaps.empty()) return r;
    double total = 0;
    for (double g : gaps) total += g;
    r.meanMs = total / double(gaps.size());
    std::sort(gaps.begin(), gaps.end());
    r.p99Ms = gaps[std::min(gaps.size() - 1, size_t(double(gaps.size()) * 0.99))];
    return r;
}

int64_t MonotonicUs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void SleepMs(int ms)
{
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// One real-time run: started, warmed up, measured over the window, asked to quit with SIGTERM.
struct RealRun {
    double corePercent = 0;
    double switchesPerFrame = 0;  // over the presents of the window; 0 when none
    Intervals intervals;
};

RealRun RunInRealTime(const std::vector<std::string>& argv, const Env& env, const std::string& folder,
                      const std::string& presentLog, int windowMs)
{
    RealRun r;
    Child child = Start(argv, env, folder);
    if (child.pid < 0) return r;
    SleepMs(WARM_UP_MS);
    const int64_t switches0 = ContextSwitches(child.pid), cpu0 = CpuNs(child.pid), t0 = MonotonicUs();
    SleepMs(windowMs);
    const int64_t cpu1 = CpuNs(child.pid), switches1 = ContextSwitches(child.pid), t1 = MonotonicUs();
    kill(child.pid, SIGTERM);
    Reap(child);
    r.corePercent = 100.0 * double(cpu1 - cpu0) / (double(t1 - t0) * 1000.0);
    r.intervals = IntervalsOf(ReadTimes(presentLog), t0, t1);
    if (r.intervals.count > 0) r.switchesPerFrame = double(switches1 - switches0) / double(r.intervals.count);
    return r;
}

// The game that shows one picture (the demo's background) and then waits a frame at a time, for ever.
CompiledProject PictureAndWait()
{
    CompiledProject project;
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Emit(1, {TextArg(0, "bg"), TextArg(29, "bg.png"), IntArg(7, 1), IntArg(3, 0), IntArg(4, 0)});
    s.Label("WAIT");
    s.Wait(1);
    s.Goto("WAIT");
    project.scripts.push_back(s.Build());
    for (LabelDef label : s.labels) project.labels.labels.push_back(label);
    project.list.entries.push_back({0, "start.txt"});
    return project;
}

// A copy of the demo folder, with another project when one is given.
std::string GameFolderFrom(const fs::path& root, const std::string& name, const CompiledProject* project)
{
    const fs::path folder = root / name;
    fs::copy(ORVANE_DEMO_GAME, folder, fs::copy_options::recursive);
    if (project) WriteProjectTo(folder.string() + "/", *project);
    return folder.string();
}

Env EngineEnv(const std::string& backend, const std::string& tag)
{
    return {{"ORVANE_PLATFORM", backend}, {"ORVANE_INSTANCE_NAMESPACE", std::string("bench-real-") + tag + std::to_string(getpid())}};
}

// A headless run of the folder to its end, with `extra` in its environment; false in *ok when it failed.
int64_t HeadlessRun(const std::string& folder, const Env& extra, const std::string& presentLog, bool* ok)
{
    Env env = EngineEnv("headless", "h");
    env["ORVANE_PRESENT_LOG"] = presentLog;
    for (const auto& [k, v] : extra) env[k] = v;
    Child child = Start({folder + "/orvane"}, env, folder);
    if (child.pid < 0) {
        *ok = false;
        return 0;
    }
    int status = 0;
    const int64_t cpu = Reap(child, &status);
    *ok = *ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return cpu;
}

std::string Fixed(double v, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

void Row(const std::string& measure, double engine, double anchor, int digits, const std::string& goal)
{
    const std::string ratio = anchor > 0 ? Fixed(engine / anchor, 2) : "-";
    std::printf("row\t%s\t%s\t%s\t%s\t%s\n", measure.c_str(), Fixed(engine, digits).c_str(),
                Fixed(anchor, digits).c_str(), ratio.c_str(), goal.c_str());
}

// The anchor's frames: the demo's first frames as the engine presents them, captured by a headless run.
std::vector<std::string> CaptureDemoFrames(const std::string& demo, const fs::path& root)
{
    std::string at;
    for (int n = 1; n <= ANCHOR_FRAMES; n++) {
        if (n > 1) at += ',';
        at += std::to_string(n);
    }
    const std::string prefix = (root / "frame").string();
    bool ok = true;
    HeadlessRun(demo, {{"ORVANE_HEADLESS_CAPTURE", prefix}, {"ORVANE_HEADLESS_CAPTURE_AT", at}},
                (root / "capture.log").string(), &ok);
    std::vector<std::string> frames;
    for (int n = 1; n <= ANCHOR_FRAMES; n++)
        if (fs::exists(prefix + std::to_string(n) + ".ppm")) frames.push_back(prefix + std::to_string(n) + ".ppm");
    return frames;
}

struct Scenes {
    std::string idle, demo;
    std::vector<std::string> frames;
};

// The median of the values.
double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One figure of every round, of the engine and of the anchor.
struct Rounds {
    std::vector<double> engine, anchor;
};

// A row of the medians, with the spread of the rounds' ratios in the measure.
void RoundsRow(const std::string& measure, const Rounds& r, int digits, const std::string& goal)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < r.engine.size() && i < r.anchor.size(); i++)
        if (r.anchor[i] > 0) ratios.push_back(r.engine[i] / r.anchor[i]);
    std::string spread;
    if (!ratios.empty())
        spread = ", " + std::to_string(r.engine.size()) + " rounds, ratios " +
                 Fixed(*std::min_element(ratios.begin(), ratios.end()), 2) + " to " +
                 Fixed(*std::max_element(ratios.begin(), ratios.end()), 2);
    Row(measure + spread + ")", Median(r.engine), Median(r.anchor), digits, goal);
}

// The rounds: in each, the engine on the idle game, the ticking anchor, the engine on the demo and the
// presenting anchor, one after the other.
void MeasureRounds(const Scenes& scenes, const Env& display, const fs::path& root, int windowMs, int rounds)
{
    const std::string log = (root / "present.log").string();
    Env engine = EngineEnv("sdl", "sdl");
    engine["ORVANE_PRESENT_LOG"] = log;
    for (const auto& [k, v] : display) engine[k] = v;
    std::vector<std::string> presenting = {SDL_ANCHOR, "present", log};
    presenting.insert(presenting.end(), scenes.frames.begin(), scenes.frames.end());
    Rounds idleShare, demoShare, demoSwitches, intervalMean, intervalP99;
    for (int round = 0; round < rounds; round++) {
        const RealRun idle = RunInRealTime({scenes.idle + "/orvane"}, engine, scenes.idle, log, windowMs);
        const RealRun ticks =
            RunInRealTime({SDL_ANCHOR, "tick", scenes.frames[0], log}, display, root.string(), log, windowMs);
        const RealRun demo = RunInRealTime({scenes.demo + "/orvane"}, engine, scenes.demo, log, windowMs);
        const RealRun anchor = RunInRealTime(presenting, display, root.string(), log, windowMs);
        idleShare.engine.push_back(idle.corePercent);
        idleShare.anchor.push_back(ticks.corePercent);
        demoShare.engine.push_back(demo.corePercent);
        demoShare.anchor.push_back(anchor.corePercent);
        demoSwitches.engine.push_back(demo.switchesPerFrame);
        demoSwitches.anchor.push_back(anchor.switchesPerFrame);
        intervalMean.engine.push_back(demo.intervals.meanMs);
        intervalMean.anchor.push_back(anchor.intervals.meanMs);
        intervalP99.engine.push_back(demo.intervals.p99Ms);
        intervalP99.anchor.push_back(anchor.intervals.p99Ms);
        std::printf("# round %d: idle %.3f%% / %.3f%%, demo %.2f%% / %.2f%%, %.1f / %.1f switches a frame, "
                    "%zu / %zu intervals\n",
                    round + 1, idle.corePercent, ticks.corePercent, demo.corePercent, anchor.corePercent,
                    demo.switchesPerFrame, anchor.switchesPerFrame, demo.intervals.count, anchor.intervals.count);
        std::fflush(stdout);
    }
    const std::string where = " (sdl under Xvfb, software renderer, " + std::to_string(windowMs / 1000) + " s windows";
    RoundsRow("idle: one picture and frame waits, against an SDL program ticking at 60 Hz, % of a core" + where,
              idleShare, 3, "under 1% of a core, at most 2x the anchor");
    RoundsRow("animated demo, processor drawing, % of a core" + where, demoShare, 2, "<= 1.50");
    RoundsRow("animated demo, context switches per frame, all threads" + where, demoSwitches, 1,
              "at most 8 per frame");
    RoundsRow("animated demo, frame interval mean, ms" + where, intervalMean, 3, "16.667 ms (60 Hz)");
    RoundsRow("animated demo, frame interval p99, ms" + where, intervalP99, 3, "at most the anchor's");
}

}  // namespace

int main()
{
    const char* windowText = std::getenv("BENCH_REAL_SECONDS");
    const char* roundsText = std::getenv("BENCH_REAL_ROUNDS");
    const int windowMs = (windowText ? std::max(1, std::atoi(windowText)) : 30) * 1000;
    const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 5;
    char rootTemplate[] = "/tmp/orvane-bench-real-XXXXXX";
    if (!mkdtemp(rootTemplate)) return 1;
    const fs::path root = rootTemplate;

    const CompiledProject waitForever = PictureAndWait();
    Scenes scenes;
    scenes.idle = GameFolderFrom(root, "idle", &waitForever);
    scenes.demo = GameFolderFrom(root, "demo", nullptr);
    scenes.frames = CaptureDemoFrames(scenes.demo, root);
    if (scenes.frames.empty()) {
        std::printf("# the headless engine captured no demo frames: no figures\n");
        fs::remove_all(root);
        return 1;
    }
    std::printf("# no headless rows: the engine's virtual clock and an anchor in real time do unlike work\n");

    XvfbDisplay display;
    if (!StartXvfb(display)) {
        std::printf("# no Xvfb display: no SDL rows\n");
    } else {
        MeasureRounds(scenes,
                      {{"DISPLAY", XvfbName(display)}, {"SDL_VIDEODRIVER", ""}, {"SDL_RENDER_DRIVER", "software"},
                       {"SDL_FRAMEBUFFER_ACCELERATION", "0"}},
                      root, windowMs, rounds);
        StopXvfb(display);
    }
    if (std::getenv("BENCH_REAL_KEEP")) std::printf("# the games and logs stay in %s\n", root.c_str());
    else fs::remove_all(root);
    return 0;
}
