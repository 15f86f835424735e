// The real program against a plain SDL program: the built `orvane` runs on two generated game folders, a
// game that shows one picture and waits for a click, and the demo (a scene whose ball moves a step a
// frame), and the anchor (bench/sdl_anchor) does the same waiting or presents the same frames at 60 Hz on
// absolute deadlines. Under SDL a second idle anchor wakes at 60 Hz and does nothing: the floor of a
// program whose frames come at the game's rate, printed as a row of its own. Figures: the processor share of a core, and the mean and 99th percentile of the
// intervals between presents.
//
// Under SDL (on an Xvfb display of its own, where Xvfb is installed) both programs run in real time and
// their processor time is read from /proc (every thread's schedstat) over a fixed window after a warm-up.
// Headless, the engine runs on its virtual clock, as fast as the processor lets it: its share is its
// processor time per second of game time, from the difference of a short and a long run; the anchor then
// runs in real time on SDL's dummy video driver.
//
// Output: one line a row, `row<TAB>measure<TAB>engine<TAB>anchor<TAB>ratio<TAB>goal`, and notes on lines
// that start with '#'. BENCH_REAL_SECONDS sets the window (default 10 seconds); with BENCH_REAL_KEEP set
// the generated games and the logs stay behind.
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
constexpr int HEADLESS_SHORT_FRAMES = 60;
// Headless, an idle frame costs microseconds: the long idle run is this many seconds of game time, so
// that the start-up's spread between the two runs stays far below the difference.
constexpr int HEADLESS_IDLE_SECONDS = 300;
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
    Intervals intervals;
};

RealRun RunInRealTime(const std::vector<std::string>& argv, const Env& env, const std::string& folder,
                      const std::string& presentLog, int windowMs)
{
    RealRun r;
    Child child = Start(argv, env, folder);
    if (child.pid < 0) return r;
    SleepMs(WARM_UP_MS);
    const int64_t cpu0 = CpuNs(child.pid), t0 = MonotonicUs();
    SleepMs(windowMs);
    const int64_t cpu1 = CpuNs(child.pid), t1 = MonotonicUs();
    kill(child.pid, SIGTERM);
    Reap(child);
    r.corePercent = 100.0 * double(cpu1 - cpu0) / (double(t1 - t0) * 1000.0);
    r.intervals = IntervalsOf(ReadTimes(presentLog), t0, t1);
    return r;
}

// The game that shows one picture (the demo's background) and waits for a click: every frame it looks
// at the left button's counter, and the first press ends the run. With exitAfterMs it ends then as well.
CompiledProject PictureAndWait(int64_t exitAfterMs)
{
    constexpr uint16_t WAITED = 1000;
    CompiledProject project;
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Emit(1, {TextArg(0, "bg"), TextArg(29, "bg.png"), IntArg(7, 1), IntArg(3, 0), IntArg(4, 0)});
    s.Label("WAIT");
    s.Wait(1);
    if (exitAfterMs > 0) {
        s.Add(WAITED, 1);
        s.If(ExprCode().Var(WAITED).Num(exitAfterMs * int64_t(FRAME_RATE) / 1000).Op('>')).Exit().EndIf();
    }
    s.Goto("WAIT");
    project.scripts.push_back(s.Build());
    for (LabelDef label : s.labels) project.labels.labels.push_back(label);
    project.list.entries.push_back({0, "start.txt"});
    InitialValue waited;
    waited.id = WAITED;
    project.initialValues.push_back(waited);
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

// Headless: the processor time per second of game time, from two runs that end after `shortFrames` and
// `longFrames` frames (when `ends` makes the folder's run end there) and the present intervals of the
// long run on the virtual clock.
struct HeadlessFigures {
    double corePercent = 0;
    Intervals intervals;
    bool ok = false;
};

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

HeadlessFigures MeasureHeadless(const std::string& shortFolder, const Env& shortEnv, const std::string& longFolder,
                                const Env& longEnv, double gameSeconds, const fs::path& root)
{
    HeadlessFigures f;
    f.ok = true;
    const std::string shortLog = (root / "headless-short.log").string(), longLog = (root / "headless-long.log").string();
    const int64_t shortCpu = HeadlessRun(shortFolder, shortEnv, shortLog, &f.ok);
    const int64_t longCpu = HeadlessRun(longFolder, longEnv, longLog, &f.ok);
    f.corePercent = 100.0 * double(longCpu - shortCpu) / (gameSeconds * 1e9);
    f.intervals = IntervalsOf(ReadTimes(longLog), 0, INT64_MAX);
    return f;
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

void IntervalRows(const std::string& where, const Intervals& engine, const Intervals& anchor)
{
    Row("frame interval mean, ms (" + where + ")", engine.meanMs, anchor.meanMs, 3, "16.667 ms (60 Hz)");
    Row("frame interval p99, ms (" + where + ")", engine.p99Ms, anchor.p99Ms, 3, "at most the anchor's");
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

// One backend's rows: the engine on both games, the anchor waiting and presenting, turn about.
void MeasureRealTime(const Scenes& scenes, const std::string& where, const Env& display, const fs::path& root, int windowMs,
                     RealRun* idle, RealRun* idleAnchor, RealRun* idleTicks, RealRun* demo, RealRun* demoAnchor)
{
    const std::string log = (root / "present.log").string();
    Env engine = EngineEnv("sdl", where);
    engine["ORVANE_PRESENT_LOG"] = log;
    for (const auto& [k, v] : display) engine[k] = v;
    *idle = RunInRealTime({scenes.idle + "/orvane"}, engine, scenes.idle, log, windowMs);
    *idleAnchor = RunInRealTime({SDL_ANCHOR, "idle", scenes.frames[0], log}, display, root.string(), log, windowMs);
    *idleTicks = RunInRealTime({SDL_ANCHOR, "tick", scenes.frames[0], log}, display, root.string(), log, windowMs);
    *demo = RunInRealTime({scenes.demo + "/orvane"}, engine, scenes.demo, log, windowMs);
    std::vector<std::string> anchor = {SDL_ANCHOR, "present", log};
    anchor.insert(anchor.end(), scenes.frames.begin(), scenes.frames.end());
    *demoAnchor = RunInRealTime(anchor, display, root.string(), log, windowMs);
}

void ShareRows(const std::string& where, const RealRun& idleAnchor, const RealRun& demoAnchor, double idle, double demo)
{
    Row("idle: a picture and a wait for a click, % of a core (" + where + ")", idle, idleAnchor.corePercent, 3,
        "under 1% of a core, at most 2x the anchor");
    Row("animated demo, % of a core (" + where + ")", demo, demoAnchor.corePercent, 2, "at most 1.2x the anchor");
}

}  // namespace

int main()
{
    const char* windowText = std::getenv("BENCH_REAL_SECONDS");
    const int windowMs = (windowText ? std::max(1, std::atoi(windowText)) : 10) * 1000;
    char rootTemplate[] = "/tmp/orvane-bench-real-XXXXXX";
    if (!mkdtemp(rootTemplate)) return 1;
    const fs::path root = rootTemplate;

    const CompiledProject waitForever = PictureAndWait(0);
    const CompiledProject waitShort = PictureAndWait(HEADLESS_SHORT_FRAMES * 1000 / int64_t(FRAME_RATE));
    const CompiledProject waitLong = PictureAndWait((HEADLESS_IDLE_SECONDS + HEADLESS_SHORT_FRAMES / int64_t(FRAME_RATE)) * 1000);
    Scenes scenes;
    scenes.idle = GameFolderFrom(root, "idle", &waitForever);
    scenes.demo = GameFolderFrom(root, "demo", nullptr);
    const std::string idleShort = GameFolderFrom(root, "idle-short", &waitShort);
    const std::string idleLong = GameFolderFrom(root, "idle-long", &waitLong);
    scenes.frames = CaptureDemoFrames(scenes.demo, root);
    if (scenes.frames.empty()) {
        std::printf("# the headless engine captured no demo frames: no figures\n");
        fs::remove_all(root);
        return 1;
    }

    // Headless: the engine on its virtual clock; the anchor on SDL's dummy driver in real time.
    const double gameSeconds = double(windowMs) / 1000.0;
    const int longFrames = HEADLESS_SHORT_FRAMES + int(gameSeconds * FRAME_RATE);
    const HeadlessFigures idleHeadless = MeasureHeadless(idleShort, {}, idleLong, {}, HEADLESS_IDLE_SECONDS, root);
    const std::string capture = (root / "end").string();
    const HeadlessFigures demoHeadless = MeasureHeadless(
        scenes.demo, {{"ORVANE_HEADLESS_CAPTURE", capture}, {"ORVANE_HEADLESS_CAPTURE_AT", std::to_string(HEADLESS_SHORT_FRAMES)}},
        scenes.demo, {{"ORVANE_HEADLESS_CAPTURE", capture}, {"ORVANE_HEADLESS_CAPTURE_AT", std::to_string(longFrames)}},
        gameSeconds, root);
    RealRun idleAnchor, demoAnchor;
    {
        const std::string log = (root / "present.log").string();
        const Env dummy = {{"SDL_VIDEODRIVER", "dummy"}, {"DISPLAY", ""}};
        idleAnchor = RunInRealTime({SDL_ANCHOR, "idle", scenes.frames[0], log}, dummy, root.string(), log, windowMs);
        std::vector<std::string> anchor = {SDL_ANCHOR, "present", log};
        anchor.insert(anchor.end(), scenes.frames.begin(), scenes.frames.end());
        demoAnchor = RunInRealTime(anchor, dummy, root.string(), log, windowMs);
    }
    const std::string headless = "headless: engine per second of game time; anchor on SDL's dummy driver";
    if (!idleHeadless.ok || !demoHeadless.ok) std::printf("# a headless run of the engine failed\n");
    ShareRows(headless, idleAnchor, demoAnchor, idleHeadless.corePercent, demoHeadless.corePercent);
    IntervalRows(headless, demoHeadless.intervals, demoAnchor.intervals);

    // SDL on an Xvfb display of its own.
    XvfbDisplay display;
    if (!StartXvfb(display)) {
        std::printf("# no Xvfb display: no SDL rows\n");
    } else {
        RealRun idle, idleA, idleTicks, demo, demoA;
        MeasureRealTime(scenes, "sdl", {{"DISPLAY", XvfbName(display)}, {"SDL_VIDEODRIVER", ""}},
                        root, windowMs, &idle, &idleA, &idleTicks, &demo, &demoA);
        StopXvfb(display);
        const std::string where = "sdl under Xvfb";
        ShareRows(where, idleA, demoA, idle.corePercent, demo.corePercent);
        Row("idle against an SDL program waking at 60 Hz to do nothing, % of a core (" + where + ")",
            idle.corePercent, idleTicks.corePercent, 3, "none: the floor of frames at 60 Hz");
        IntervalRows(where, demo.intervals, demoA.intervals);
        std::printf("# %s: %zu engine and %zu anchor intervals in the %d s window\n", where.c_str(),
                    demo.intervals.count, demoA.intervals.count, windowMs / 1000);
    }
    if (std::getenv("BENCH_REAL_KEEP")) std::printf("# the games and logs stay in %s\n", root.c_str());
    else fs::remove_all(root);
    return 0;
}
