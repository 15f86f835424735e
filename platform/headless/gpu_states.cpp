/*
 * Turns a comma-separated list of words from the environment into device states and queues them on
 * the GPU device, the whole list or nothing.
 */
#include "gpu_states.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "../gpu_device.h"

bool HeadlessParseGpuStates(const std::string& list, std::vector<int>* states)
{
    std::vector<int> out;
    std::istringstream in(list);
    std::string word;
    // Words are not trimmed: "ok, lost" fails on " lost" and "ok,,lost" on the empty word, while a
    // trailing comma adds no word.
    while (std::getline(in, word, ',')) {
        if (word == "ok") out.push_back(GPU_DEVICE_OK);
        else if (word == "lost") out.push_back(GPU_DEVICE_LOST);
        else if (word == "reset") out.push_back(GPU_DEVICE_NOT_RESET);
        else return false;
    }
    *states = std::move(out);
    return true;
}

void HeadlessLoadGpuStates()
{
    const char* list = std::getenv("ORVANE_HEADLESS_GPU_STATES");
    if (!list || !*list) return;
    std::vector<int> states;
    if (!HeadlessParseGpuStates(list, &states)) {
        std::fprintf(stderr, "headless: ORVANE_HEADLESS_GPU_STATES takes ok, lost and reset: %s\n", list);
        return;
    }
    GpuQueueDeviceStates(states.data(), int(states.size()));
}
