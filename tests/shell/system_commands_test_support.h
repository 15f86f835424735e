// The system commands on the headless main window of an 800 x 600 game: the command definitions of the
// canonical table (or the same parameters with every check kind 0, as a game's command file may have
// them) and short forms of their calls.
#pragma once
#include "tests/shell/window_commands_test_support.h"

#include "platform/cursor.h"
#include "platform/system.h"
#include "script/pause_gate.h"
#include "shell/cursor.h"
#include "shell/system_commands.h"

struct SystemCmdTest : WindowCmdTest {
    static constexpr uint8_t SLOTS[] = {SLOT_FRAME_RATE, SLOT_INPUT_ENABLE, SLOT_MENU_SET, SLOT_MENU_SHOW,
                                        SLOT_MENU_DELETE, SLOT_MENU_QUERY, SLOT_ARGS_ONLY_52, SLOT_ARGS_ONLY_53,
                                        SLOT_ARGS_ONLY_54, SLOT_MOUSE_CURSOR, SLOT_REGISTRY_READ,
                                        SLOT_PAUSE_SETTINGS};

    void SetUp() override
    {
        WindowCmdTest::SetUp();
        UseCodeTexts({100230, 100240, 100260, 101000, 101140, 101210, 101220, 101250, 101310, 101320, 101330});
        Define(true);
    }
    // The definitions, with their check kinds or with every kind 0.
    void Define(bool withChecks)
    {
        for (uint8_t slot : SLOTS) {
            CommandDef def = CanonicalCommandTable()[slot];
            if (!withChecks)
                for (ParamDef& p : def.params) p.check = 0;
            world.DefineCommand(slot, def.name, def.params);
        }
    }
    int Run(int (*handler)(), const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return handler();
    }
    static ArgDef IntOp(uint8_t id, int64_t v, uint8_t op) { return {id, 1, op, ExprCode().Num(v)}; }
    static ArgDef OutAt(uint8_t id, int32_t var) { return {id, 1, 0, ExprCode().Out(uint16_t(var))}; }
    static MenuItemRecord* Item(const char* path, int32_t kind = 2)
    {
        ObjectNode* node = FindNodeByPath(g_treeRoots[TREE_MENUS], path, kind);
        return node ? static_cast<MenuItemRecord*>(node->payload) : nullptr;
    }
    static ObjectNode* MenuNode(const char* path, int32_t kind = 2)
    {
        return FindNodeByPath(g_treeRoots[TREE_MENUS], path, kind);
    }
};
