// The console table of a benchmark program, keeping every run's seconds per iteration so that the
// program can print figures as ratios of runs measured in the same process, and the main that every
// benchmark program runs through.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include <unistd.h>

struct RatioReporter : benchmark::ConsoleReporter {
    // Seconds per iteration of the last run of each benchmark.
    std::map<std::string, double> seconds;
    // Seconds per iteration of the fastest run of each benchmark that reported no error.
    std::map<std::string, double> fastest;

    // Colours only on a terminal, so a saved log stays readable.
    RatioReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}

    // The benchmark's name without the "/min_time:" part that a registered minimum time adds to it.
    static std::string NameOf(const Run& run)
    {
        std::string name = run.benchmark_name();
        return name.substr(0, name.find("/min_time:"));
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
            auto [at, added] = fastest.emplace(name, perIteration);
            if (!added && perIteration < at->second) at->second = perIteration;
        }
    }

    void PrintRatio(const char* what, const std::string& measured, const std::string& baseline)
    {
        if (!seconds.count(measured) || !seconds.count(baseline) || seconds[baseline] <= 0) return;
        std::printf("%-52s %8.2f\n", what, seconds[measured] / seconds[baseline]);
    }
};

// The main of a benchmark program: takes the library's flags from the command line (an argument it does
// not know ends the program with 1), runs the selected benchmarks and shuts the library down, returning
// the program's exit status. With printFigures, the runs go through a RatioReporter that printFigures is
// given afterwards; without, through the display reporter that the library's flags choose.
inline int RunBenchmarks(int argc, char** argv, const std::function<void(RatioReporter&)>& printFigures = nullptr)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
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
