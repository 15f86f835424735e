// Shared set-up of the decoder tests: a headless platform, a game folder the images are written into,
// an image extension order, and error texts that name their code so a test can tell which was reported.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/config.h"
#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "tests/support/error_checks.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/image_writers.h"
#include "shell/subsystem_calls.h"

// What the error texts put before their code, for LastReportedCode.
constexpr const char* CODE_MARKER = "E";

struct DecodeTest : ::testing::Test {
    HeadlessPlatform platform;
    GameFolder folder;
    LayerRecord layer;

    void SetUp() override
    {
        RegisterSubsystemCalls();
        g_baseFolderNative = folder.native;
        InitPathSpecialChars();
        const uint8_t order[8] = {2, 1, 3, 4};
        std::memcpy(g_imageExtensionOrder, order, sizeof order);
        static const int32_t CODES[] = {100030, 100070, 100080, 100090, 100091, 100092,
                                        100200, 100210, 100215, 100220};
        static std::string texts[std::size(CODES)];
        for (size_t i = 0; i < std::size(CODES); i++) {
            texts[i] = CODE_MARKER + std::to_string(CODES[i]) + " [%s] [%s]";
            g_errorCodes[i] = CODES[i];
            g_errorTexts[i] = texts[i].c_str();
        }
        g_errorTextCount = int32_t(std::size(CODES));
        ClearReports();
        g_errorShown = 0;
        HeadlessClearDialogs();
    }
    void TearDown() override { FreeGifFrames(&layer); }

    int Load(const std::string& name, const Bytes& bytes)
    {
        folder.Write(name, bytes);
        return LoadImageIntoLayer(&layer, name.c_str());
    }
    uint32_t Pixel(int32_t x, int32_t y) const
    {
        const uint8_t* p = layer.pixels.get() + (size_t(y) * size_t(layer.width) + size_t(x)) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
};
