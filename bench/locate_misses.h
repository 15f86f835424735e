// The locator's misses: names that are in no bank, no pack and not on the disk, so that each one is asked
// of every candidate the locator tries. Shared by the benchmarks of the file commands and of the packs.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "resource/loader.h"

// "cg/miss0", "cg/miss1", ...: `count` names found nowhere.
inline std::vector<std::string> MissNames(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; i++) names.push_back("cg/miss" + std::to_string(i));
    return names;
}

// Each iteration locates every name; one that is found ends the program (the benchmark measures misses).
inline void LocateEveryMiss(benchmark::State& state, const std::vector<std::string>& names)
{
    for (auto _ : state) {
        for (const std::string& name : names) {
            FileRecord r;
            char out[MAX_FILE_NAME_BYTES];
            if (LocateMediaFile(&r, out, name.c_str(), 0) != 1) std::abort();
        }
    }
}
