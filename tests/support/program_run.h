// Runs of the real program for end-to-end tests: a copy of the built program in a game folder the test
// wrote, started with the run's environment (the headless report, scripted input and frame capture, the
// backend and any other variables), which is put back as it was once the child has started; waited for
// with a limit of real time and killed past it. The result holds the exit status, the run report and where
// the captured frames are.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ppm_frame.h"
#include "tests/support/run_report.h"

struct GameFolder;

struct ProgramRun {
    // The built program (ORVANE_BINARY), copied into the folder as "orvane" when the run starts; a
    // program already copied there (CopyProgramInto) is started as it is, so that runs started side by
    // side are not held apart by copies.
    std::string program;
    std::string tag;       // the single-instance namespace of the run (UseOwnInstanceNamespace)
    int limitMs = 120000;  // real milliseconds the run may take
    // ORVANE_PLATFORM for the run; "" keeps the test's own. "sdl" also takes SDL's dummy audio driver.
    std::string backend;
    bool report = true;     // ORVANE_HEADLESS_REPORT: "run_report.txt" in the folder
    std::string input;      // the scripted input, written to "input.txt" (ORVANE_HEADLESS_INPUT); "" none
    std::string capture;    // ORVANE_HEADLESS_CAPTURE: the frames' name in the folder ("frame"); "" none
    std::string captureAt;  // ORVANE_HEADLESS_CAPTURE_AT: the numbers of the presents captured
    std::string audioWav;   // ORVANE_HEADLESS_AUDIO_WAV: the mixed sound's file in the folder; "" none
    // Lines of the leak checker's suppressions for the child (written to "lsan.supp"); "" none.
    std::string leakRules;
    std::vector<std::pair<std::string, std::string>> environment;  // further variables for the run
    bool captureStderr = false;  // the child's standard error into "stderr.txt", read into the result
};

struct ProgramResult {
    int status = -2;         // WaitChild's (0..255, 128 + a signal, -1 killed at the limit); -2 not started
    RunReport report;        // read from the run's report when it asked for one
    std::string folder;      // the game folder, ending in '/'
    std::string reportPath;  // the run's report, "" when it asked for none
    std::string capture;     // the run's ProgramRun::capture
    std::string stderrText;  // the child's standard error when the run captured it
    // The captured present `n` of the main window, or of another window by its class's part of the file
    // name ("_sub_2_"). False when there is no such frame.
    bool Frame(int n, PpmFrame* frame, const std::string& window = "") const;
};

// "1,2,...,last": the numbers of presents 1 to `last`, for ProgramRun::captureAt.
std::string PresentsUpTo(int last);

// Copies the program in, writes the run's files, sets its environment, starts it and puts the
// environment back: the child's pid, or -1.
int StartProgram(GameFolder& folder, const ProgramRun& run);
// Waits for the run StartProgram started as `pid` within its limit (killing it when it is still going)
// and reads its report.
ProgramResult WaitProgram(GameFolder& folder, const ProgramRun& run, int pid);
// StartProgram, then WaitProgram.
ProgramResult RunProgram(GameFolder& folder, const ProgramRun& run);
