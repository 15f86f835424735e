// The headless control of the GPU device's states: ORVANE_HEADLESS_GPU_STATES names what the device says
// of itself before each of the next frames, one word a present in order ("ok", "lost", "reset"), e.g.
// "ok,lost,reset": the second present finds the device lost (the frame goes on), the third finds it
// ready to be reset (the engine remakes it). After the list the device answers for itself.
#pragma once
#include <string>
#include <vector>

// The states of a list as GpuDeviceState values; false (and nothing) when a word is none of the three.
bool HeadlessParseGpuStates(const std::string& list, std::vector<int>* states);
// Queues the environment's list on the OpenGL device (a malformed list is said on standard error and
// queues nothing).
void HeadlessLoadGpuStates();
