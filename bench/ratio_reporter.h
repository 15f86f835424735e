// The console table of a benchmark program, keeping every run's seconds per iteration so that the
// program can print figures as ratios of runs measured in the same process.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <unistd.h>

struct RatioReporter : benchmark::ConsoleReporter {
    std::map<std::string, double> seconds;

    RatioReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    }

    void PrintRatio(const char* what, const std::string& measured, const std::string& baseline)
    {
        if (!seconds.count(measured) || !seconds.count(baseline) || seconds[baseline] <= 0) return;
        std::printf("%-52s %8.2f\n", what, seconds[measured] / seconds[baseline]);
    }
};
