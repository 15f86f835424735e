// A scripted GPU device for tests: installed as the present module's driver while a FakeGpuScope lives.
// Every call is logged ("name a b c"); calls can be made to fail; objects are kept with their pixels
// (a texture's level surface writes into its texture), and draws and presents are recorded.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "graphics/gpu_screen.h"
#include "platform/gpu_device.h"

struct FakeGpuObject {
    std::string kind;            // context, device, texture, surface, level, backbuffer, layout, effect, target
    int32_t width = 0, height = 0;
    int32_t format = 0, pool = 0;
    int32_t levels = 0;          // textures
    GpuHandle parent = 0;        // a level surface: its texture
    std::vector<uint8_t> pixels; // textures and surfaces: width * 4 bytes a row
    bool locked = false;
};

struct FakeGpuDraw {
    int32_t primitives = 0, stride = 0;
    std::vector<ScreenVertex> vertices;
    GpuHandle texture = 0;                       // bound to stage 0
    std::map<std::string, std::vector<float>> effectValues;  // float2 values set on the effect
};

struct FakeGpu {
    // Failures: a call name fails `count` more times (-1: always).
    std::map<std::string, int> failures;
    // Answers of deviceState, in order; GPU_DEVICE_OK when none is left.
    std::deque<int> deviceStates;
    GpuCaps caps{4096, 4096, 0xFFFF0300u};

    std::vector<std::string> calls;
    std::map<GpuHandle, FakeGpuObject> objects;  // live objects only
    std::vector<FakeGpuDraw> draws;
    std::vector<GpuPresentParams> deviceParams;  // of every device made
    int presents = 0;
    bool lastPresentWhole = false;
    GpuRect lastPresentSource, lastPresentDest;
    GpuHandle next = 100;

    void Fail(const std::string& call, int count = -1) { failures[call] = count; }
    // Live objects of a kind ("" for all).
    int Live(const std::string& kind = "") const;
    bool Called(const std::string& prefix) const;
    int Count(const std::string& prefix) const;
    // The pixels of the live texture with that handle, or empty.
    const std::vector<uint8_t>* Pixels(GpuHandle handle) const;
};

FakeGpu& TheFakeGpu();

// Installs the fake with a fresh state; the destructor puts the backends' own driver back.
struct FakeGpuScope {
    FakeGpuScope();
    ~FakeGpuScope();
    FakeGpuScope(const FakeGpuScope&) = delete;
    FakeGpuScope& operator=(const FakeGpuScope&) = delete;
    FakeGpu& gpu;
};
