// The console table of a benchmark program, keeping every run's seconds per iteration so that the
// program can print figures as ratios of runs measured in the same process, and the main that every
// benchmark program runs through.
//
// The rows of `make bench`'s table. A benchmark program that measures the engine against an anchor (a
// library or a plain program doing the same work on the same bytes in the same process) prints one line
// per figure, after its runs:
//
//     row<TAB>measure<TAB>engine figure<TAB>anchor figure<TAB>ratio<TAB>goal
//
// `measure` says what is timed and on which clock ("CPU" for per-thread processor time of single-threaded
// work, "wall" for work spread over threads, "CPU, all threads" for the processor time of the whole
// process where the benchmark measures that); the figures carry their unit ("7.75 ms", "37.0 ns/pass");
// the ratio is engine / anchor, so below 1 means the engine is faster; the goal is the ratio the figure
// must reach ("<= 1.00"), or "-" for a figure kept for information. No field holds a tab. Row() below
// prints such a line; a program that does not use RatioReporter prints the same format itself. The
// Makefile's bench target gathers the row lines of every program into one table (tools/bench_table.py).
//
// RunBenchmarks repeats every benchmark (3 times unless --benchmark_repetitions says otherwise) with the
// repetitions of all benchmarks interleaved at random, so that engine and anchor run in turns; a row takes
// the fastest repetition of each side.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

struct RatioReporter : benchmark::ConsoleReporter {
    // Seconds per iteration of the last run of each benchmark (wall time).
    std::map<std::string, double> seconds;
    // Seconds per iteration of the fastest run of each benchmark that reported no error (wall time).
    std::map<std::string, double> fastest;
    // The same in processor time: of the thread that ran the benchmark, or of the whole process for a
    // benchmark registered with MeasureProcessCPUTime.
    std::map<std::string, double> fastestCpu;

    // Colours only on a terminal, so a saved log stays readable.
    RatioReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}

    // The benchmark's name without the "/min_time:" part that a registered minimum time adds to it.
    static std::string NameOf(const Run& run)
    {
        std::string name = run.benchmark_name();
        return name.substr(0, name.find("/min_time:"));
    }

    static void KeepFastest(std::map<std::string, double>& into, const std::string& name, double value)
    {
        auto [at, added] = into.emplace(name, value);
        if (!added && value < at->second) at->second = value;
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
            const std::string name = NameOf(run);
            const double perIteration = run.real_accumulated_time / double(run.iterations);
            seconds[name] = perIteration;
            if (run.error_occurred) continue;
            KeepFastest(fastest, name, perIteration);
            KeepFastest(fastestCpu, name, run.cpu_accumulated_time / double(run.iterations));
        }
    }

    void PrintRatio(const char* what, const std::string& measured, const std::string& baseline)
    {
        if (!seconds.count(measured) || !seconds.count(baseline) || seconds[baseline] <= 0) return;
        std::printf("%-52s %8.2f\n", what, seconds[measured] / seconds[baseline]);
    }

    // Processor time of one thread, of the whole process (the benchmark measures that), or wall time.
    enum Clock { CPU, PROCESS_CPU, WALL };

    // The fastest seconds per iteration of a benchmark on a clock, or -1 when it did not run.
    double Figure(const std::string& name, Clock clock) const
    {
        const auto& from = clock == WALL ? fastest : fastestCpu;
        auto at = from.find(name);
        return at == from.end() ? -1.0 : at->second;
    }

    // One row of the table: the engine's benchmark against the anchor's on one clock, each shown as
    // seconds per iteration times `scale` in `unit` (1e3 and "ms", or 1e9 / pixels and "ns/px").
    void Row(const std::string& measure, const std::string& engine, const std::string& anchor, Clock clock,
             double scale, const char* unit, const char* goal) const
    {
        const double e = Figure(engine, clock), a = Figure(anchor, clock);
        if (e < 0 || a <= 0) return;
        const char* label = clock == CPU ? " (CPU)" : clock == PROCESS_CPU ? " (CPU, all threads)" : " (wall)";
        PrintRow(measure + label, e * scale, a * scale, unit, goal);
    }

    static void PrintRow(const std::string& measure, double engine, double anchor, const char* unit,
                         const char* goal)
    {
        std::printf("row\t%s\t%.4g %s\t%.4g %s\t%.2f\t%s\n", measure.c_str(), engine, unit, anchor, unit,
                    anchor > 0 ? engine / anchor : 0.0, goal);
    }
};

// The main of a benchmark program: takes the library's flags from the command line (an argument it does
// not know ends the program with 1), runs the selected benchmarks and shuts the library down, returning
// the program's exit status. With printFigures, the runs go through a RatioReporter that printFigures is
// given afterwards; without, through the display reporter that the library's flags choose.
inline int RunBenchmarks(int argc, char** argv, const std::function<void(RatioReporter&)>& printFigures = nullptr)
{
    // Repetitions in turns unless the command line chooses otherwise.
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) repetitionsGiven = true;
    static char repetitions[] = "--benchmark_repetitions=3";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    if (!repetitionsGiven) {
        args.push_back(repetitions);
        args.push_back(interleaving);
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    if (printFigures) {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printFigures(reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
