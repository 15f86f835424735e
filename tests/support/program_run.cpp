/*
 * Starts the program in a game folder under a changed environment, waits for it and gathers what
 * it left there. StartProgram writes the input files and sets the variables first, since a child
 * takes its environment at its start. WaitProgram needs the same folder and run, because it works
 * out the report's path and the capture name from them.
 */
#include "tests/support/program_run.h"

#include <cstdlib>

#include "tests/support/child_process.h"
#include "tests/support/game_folder.h"
#include "tests/support/scoped_environment.h"

namespace {

const char REPORT_NAME[] = "run_report.txt";
const char ERRORS_NAME[] = "stderr.txt";

}  // namespace

// 3 gives "1,2,3"; a number below 1 gives an empty string.
std::string PresentsUpTo(int last)
{
    std::string numbers;
    for (int n = 1; n <= last; n++) numbers += (n > 1 ? "," : "") + std::to_string(n);
    return numbers;
}

// With capture "frame", window "_sub_2_" and n 3 the file is "frame_sub_2_3.ppm"; with no window
// it is "frame3.ppm".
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
    // The run's own variables come after the fixed ones and replace them where the names match;
    // the names to unset come last and win over both.
    for (const auto& [name, value] : run.environment) environment.Set(name, value);
    for (const std::string& name : run.unset) environment.Unset(name);
    UseOwnInstanceNamespace(run.tag);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());
    return StartChild(argv, run.keepErrors ? folder.native + ERRORS_NAME : "");
}

ProgramResult WaitProgram(GameFolder& folder, const ProgramRun& run, int pid)
{
    ProgramResult result;
    result.folder = folder.native;
    result.capture = run.capture;
    // A pid of -1 skips the wait, so the status stays -2 and nothing is killed; -1 from the wait
    // means the limit has passed.
    if (pid > 0) result.status = WaitChild(pid, run.limitMs);
    if (result.status == -1) KillChild(pid);
    if (run.keepErrors) {
        const std::vector<uint8_t> bytes = folder.Read(ERRORS_NAME);
        result.errors.assign(bytes.begin(), bytes.end());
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
