// A headless main window of an 800 x 600 game with the window, hide, query and tray commands defined: the
// layer and menu trees as start-up makes them, error texts "#<code>", and short forms of the arguments.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "graphics/display_state.h"
#include "graphics/layer.h"
#include "graphics/presentation.h"
#include "platform/text.h"
#include "script/variables.h"
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "shell/frame_steps.h"
#include "shell/menu_handles.h"
#include "shell/menu_item.h"
#include "shell/process_shell.h"
#include "shell/project_config.h"
#include "shell/root_objects.h"
#include "shell/window_script.h"
#include "tests/shell/main_window_record_setup.h"
#include "tests/support/command_table.h"
#include "tests/support/error_checks.h"
#include "tests/support/script_world.h"

// Fixture that runs the window, hide, query and tray commands as a script would. SetUp builds the
// tables, the main window and the command definitions in that order, then clears the errors and
// dialogs this caused. A test composes arguments with Int, Str and Out; Window, Hide, Query and
// Tray load them as the current instruction and call the command. Pump then lets queued events
// take effect, and Info reads the platform's side.
struct WindowCmdTest : ::testing::Test {
    ScriptWorld world;
    WindowRecord* main = nullptr;
    static constexpr int32_t TEXT_VAR = 1000, INT_VAR = 1001, REAL_VAR = 1002;

    void SetUp() override
    {
        InitEngineTables();
        NameErrorCodes({100230, 101140, 101210, 101220, 101250, 101310, 101320, 101330, 105210});
        // A fatal failure inside a helper returns from that helper alone; this macro stops SetUp
        // too, before main is used while still null.
        ASSERT_NO_FATAL_FAILURE(SetUpMainWindowRecord(&main));
        // Sub-window class names are built from this name, for example orvane-test_sub_2.
        std::strcpy(g_instanceName, "orvane-test");
        ASSERT_EQ(CreateEngineWindow(main, nullptr, "orvane-test", "game"), 1);
        WindowShow(main->hwnd, true);
        CreateMenuPopupWindow();
        Pump();
        for (uint8_t slot : {SLOT_TRAY_ICON, SLOT_WINDOW_SET, SLOT_WINDOW_HIDE, SLOT_WINDOW_QUERY}) {
            // Names and parameters come from the engine's own table, so the tests parse arguments
            // by the definitions held there.
            const CommandDef& def = CanonicalCommandTable()[slot];
            world.DefineCommand(slot, def.name, def.params);
        }
        world.DeclareText(TEXT_VAR);
        world.DeclareInt(INT_VAR);
        world.DeclareFloat(REAL_VAR);
        HeadlessClearDialogs();
        ScriptWorld::ClearErrors();
        g_errorShown = 0;
    }
    static void NameErrorCodes(const std::vector<int32_t>& codes)
    {
        UseCodeTexts(codes);
    }
    static void Pump()
    {
        // Handling an event can post another, so one pass may not be enough; the fixed count also
        // keeps the loop finite.
        for (int i = 0; i < 10; i++) {
            uint32_t code = 0;
            PumpEngineEvents(&code);
        }
    }
    static HeadlessWindowInfo Info(int window)
    {
        for (const HeadlessWindowInfo& w : HeadlessWindows())
            if (w.id == window) return w;
        // A closed or unknown window gives a default record, so assert the handle first where that
        // could be mistaken for a result.
        return {};
    }
    static std::string Utf8(const char* sjis) { return TextCp932ToUtf8(sjis); }

    static ArgDef Str(uint8_t id, const std::string& text) { return {id, 1, 0, ExprCode().Text(text)}; }
    static ArgDef Int(uint8_t id, int64_t v) { return {id, 1, 0, ExprCode().Num(v)}; }
    static ArgDef Out(int32_t var) { return {1, 1, 0, ExprCode().Out(uint16_t(var))}; }

    int Window(const std::vector<ArgDef>& args)
    {
        // The command takes no parameters and reads the current instruction, so this must come
        // first.
        world.SetInstruction(args);
        return CmdWindowSet();
    }
    int Hide(int64_t n)
    {
        world.SetInstruction({Int(0, n)});
        return CmdWindowHide();
    }
    int Query(int64_t n, int32_t var, std::vector<ArgDef> selectors)
    {
        // The window number and the output variable go in front of the selectors; the vector is
        // taken by value because it is changed here.
        selectors.insert(selectors.begin(), {Int(0, n), Out(var)});
        world.SetInstruction(selectors);
        return CmdWindowQuery();
    }
    int Tray(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return CmdTrayIcon();
    }
    // Window n made with a title and, when given, a game size.
    WindowRecord* Make(int n, const char* title = "sub", int width = 0, int height = 0)
    {
        std::vector<ArgDef> args{Int(0, n), Str(1, title)};
        // 0 means not given: the id is left out and the command applies its own default.
        if (width) args.push_back(Int(7, width));
        if (height) args.push_back(Int(8, height));
        EXPECT_EQ(Window(args), 0);
        Pump();
        return g_windowRecords[n];
    }
    // A leaf layer of width × height under the layer root, every pixel `colour` (B, G, R, A bytes of the
    // little-endian word).
    static LayerRecord* Leaf(const char* path, int32_t width, int32_t height, uint32_t colour)
    {
        ObjectNode* node = CreateNode(g_treeRoots[TREE_LAYERS], path, 0, 0);
        EXPECT_NE(node, nullptr);
        LayerRecord* r = CreateLayerRecord(node);
        r->width = width;
        r->height = height;
        uint8_t* p = AllocLayerPixels(r->pixels, width, height, path);
        // Pixels are packed four bytes each without row padding. The 64-bit count keeps width *
        // height from overflowing.
        for (int64_t i = 0; i < int64_t(width) * height; i++) std::memcpy(p + i * 4, &colour, 4);
        return r;
    }
    static void SetPixel(LayerRecord* r, int32_t x, int32_t y, uint32_t colour)
    {
        // The point must lie inside the layer. At width 100, (10, 10) is at byte (10 * 100 + 10) *
        // 4 = 4040.
        std::memcpy(r->pixels.get() + (size_t(y) * size_t(r->width) + size_t(x)) * 4, &colour, 4);
    }
};
