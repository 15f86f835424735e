#include "tests/support/program_run.h"

#include <cstdlib>
#include <optional>

#include "tests/support/child_process.h"
#include "tests/support/game_folder.h"

namespace {

const char REPORT_NAME[] = "run_report.txt";
const char STDERR_NAME[] = "stderr.txt";

// Variables set for a while: each put back as it was (or removed) when the object goes.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }
    void Set(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

std::string PresentsUpTo(int last)
{
    std::string numbers;
    for (int n = 1; n <= last; n++) numbers += (n > 1 ? "," : "") + std::to_string(n);
    return numbers;
}

bool ProgramResult::Frame(int n, PpmFrame* frame, const std::string& window) const
{
    return ReadPpm(folder + capture + window + std::to_string(n) + ".ppm", frame);
}

int StartProgram(GameFolder& folder, const ProgramRun& run)
{
    const std::string copy = folder.native + "orvane";
    const std::string program = run.program == copy ? copy : CopyProgramInto(folder, run.program);
    ScopedEnvironment environment;
    if (run.report) environment.Set("ORVANE_HEADLESS_REPORT", folder.native + REPORT_NAME);
    if (!run.input.empty()) environment.Set("ORVANE_HEADLESS_INPUT", folder.Write("input.txt", run.input));
    if (!run.capture.empty()) {
        environment.Set("ORVANE_HEADLESS_CAPTURE", folder.native + run.capture);
        environment.Set("ORVANE_HEADLESS_CAPTURE_AT", run.captureAt);
    }
    if (!run.audioWav.empty()) environment.Set("ORVANE_HEADLESS_AUDIO_WAV", folder.native + run.audioWav);
    if (!run.backend.empty()) environment.Set("ORVANE_PLATFORM", run.backend);
    if (run.backend == "sdl") environment.Set("SDL_AUDIODRIVER", "dummy");
    if (!run.leakRules.empty())
        environment.Set("LSAN_OPTIONS", "suppressions=" + folder.Write("lsan.supp", run.leakRules));
    for (const auto& [name, value] : run.environment) environment.Set(name, value);
    UseOwnInstanceNamespace(run.tag);
    return StartChild({program}, run.captureStderr ? folder.native + STDERR_NAME : "");
}

ProgramResult WaitProgram(GameFolder& folder, const ProgramRun& run, int pid)
{
    ProgramResult result;
    result.folder = folder.native;
    result.capture = run.capture;
    if (pid > 0) result.status = WaitChild(pid, run.limitMs);
    if (result.status == -1) KillChild(pid);
    if (run.captureStderr) {
        const std::vector<uint8_t> bytes = folder.Read(STDERR_NAME);
        result.stderrText.assign(bytes.begin(), bytes.end());
    }
    if (run.report) {
        result.reportPath = folder.native + REPORT_NAME;
        result.report = ReadRunReport(result.reportPath);
    }
    return result;
}

ProgramResult RunProgram(GameFolder& folder, const ProgramRun& run)
{
    return WaitProgram(folder, run, StartProgram(folder, run));
}
