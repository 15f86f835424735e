// A headless main window of an 800 x 600 game for the screen-mode and menu tests: its record, the menu
// tree's root, error texts that name their code, and frames that run no scripts.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/config.h"
#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "graphics/display_state.h"
#include "graphics/presentation.h"
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "shell/frame_steps.h"
#include "shell/menu_handles.h"
#include "shell/menu_item.h"
#include "shell/process_shell.h"
#include "shell/project_config.h"
#include "shell/root_objects.h"
#include "tests/shell/main_window_record_setup.h"
#include "tests/support/error_checks.h"
#include "tests/support/headless.h"

constexpr const char* CODE_MARKER = "E";

struct ScreenModeTest : ::testing::Test {
    HeadlessPlatform platform;
    WindowRecord* main = nullptr;

    void SetUp() override
    {
        UseCodeTexts({100230, 101250, 105210}, " [%s] [%s]", CODE_MARKER);
        InitPathSpecialChars();
        ASSERT_NO_FATAL_FAILURE(SetUpMainWindowRecord(&main));
        ClearReports();
        g_errorShown = 0;
    }
    void CreateMain()
    {
        ASSERT_EQ(CreateEngineWindow(main, nullptr, "orvane-test", "game"), 1);
        WindowShow(main->hwnd, true);
        CreateMenuPopupWindow();
        Pump();
    }
    // Frames that run no scripts, compose and present nothing, and show popups through `popups`.
    static void UseStillFrames(int32_t (*popups)(int set, int32_t x, int32_t y))
    {
        g_frameSteps = {.updateInputState = [] {},
                        .runScriptThreads = [](ObjectNode*) -> uint8_t { return 0; },
                        .composeWindowLayers = [](WindowRecord*) { return 0; },
                        .paceFrame = []() -> uint8_t { return 0; },
                        .updateMenuBarAutoShow = [] {},
                        .presentWindow = [](WindowRecord*) { return 0; },
                        .resetLayerDirtyRects = [](ObjectNode*) { return 0; },
                        .trackPopupMenuSet = popups};
    }
    void Pump()
    {
        for (int i = 0; i < 10; i++) {
            uint32_t code = 0;
            PumpEngineEvents(&code);
        }
    }
    HeadlessWindowInfo Info()
    {
        for (const HeadlessWindowInfo& w : HeadlessWindows())
            if (w.id == main->hwnd) return w;
        return {};
    }
    // A menu node under the root "M0": text, and a folder when it ends in '/'.
    ObjectNode* AddMenu(const char* path, const char* text, int64_t key = 0)
    {
        size_t n = std::strlen(path);
        bool folder = n && path[n - 1] == '/';
        std::string clean(path, folder ? n - 1 : n);
        ObjectNode* node = CreateNode(g_treeRoots[TREE_MENUS], clean.c_str(), key, folder ? 1 : 0);
        if (node) AttachNamedRecord(node, text);
        return node;
    }
    MenuItemRecord* Item(ObjectNode* node) { return static_cast<MenuItemRecord*>(node->payload); }
};
