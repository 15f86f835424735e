// Shared set-up of the layer-command tests: a script world whose command table holds the layer
// commands, a layer tree as start-up leaves it (window 0 of 64 x 48 showing "W0"), a game folder for
// images, error texts that name their code, and short forms of the arguments by id.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/errors.h"
#include "core/object_tree.h"
#include "graphics/span_kernels.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "script/missing_object_reports.h"
#include "core/window_record.h"
#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "graphics/layer_commands.h"
#include "script/variables.h"
#include "tests/support/command_table.h"
#include "tests/support/error_checks.h"
#include "tests/support/game_folder.h"
#include "tests/support/image_writers.h"
#include "tests/support/script_world.h"

struct LayerCmdTest : ::testing::Test {
    ScriptWorld world;
    GameFolder folder;
    static constexpr int32_t TEXT_VAR = 1000, INT_VAR = 1001, REAL_VAR = 1002;

    void SetUp() override
    {
        InitEngineTables();
        FillSpanKernels(1);
        g_baseFolderNative = folder.native;
        const uint8_t order[8] = {2, 1, 3, 4};
        std::memcpy(g_imageExtensionOrder, order, sizeof order);
        ASSERT_EQ(AllocWindowRecords(), 0);
        g_windowRecords[0]->width = 64;
        g_windowRecords[0]->height = 48;
        g_windowRecords[0]->visible = 1;
        MakeLayerTree();
        for (uint8_t slot : {SLOT_LAYER_SET, SLOT_LAYER_DELETE, SLOT_LAYER_QUERY}) {
            const CommandDef& def = CanonicalCommandTable()[slot];
            world.DefineCommand(slot, def.name, def.params);
        }
        NameErrorCodes({100230, 100240, 100242, 100243, 100244, 101140, 101230, 101250, 101280, 101295, 104030,
                        900090, 100010, 100030});
        g_reportMissingObject[SLOT_LAYER_SET] = 1;
        g_errorShown = 0;
        HeadlessClearDialogs();
        ScriptWorld::ClearErrors();
        world.DeclareText(TEXT_VAR);
        world.DeclareInt(INT_VAR);
        world.DeclareFloat(REAL_VAR);
    }
    // Error texts "#<code>" for these codes, so that ScriptWorld::LastError names the code reported.
    static void NameErrorCodes(const std::vector<int32_t>& codes)
    {
        UseCodeTexts(codes);
    }
    // The layer tree as start-up makes it (the other trees are not needed here): an unnamed root and
    // the group "W0" that window 0 shows.
    static void MakeLayerTree()
    {
        ObjectNode* root = AllocTreeNode("", 0, 0);
        ASSERT_NE(root, nullptr);
        root->payload = NewZeroedRecord<LayerRecord>();
        g_treeRoots[TREE_LAYERS] = root;
        std::strcpy(g_treeBasePaths[TREE_LAYERS], "W0");
        LayerRecord* w0 = CreateGroupLayer("W0", 64, 48, 0);
        ASSERT_NE(w0, nullptr);
        w0->isWindowRoot = 1;
        g_windowRecords[0]->rootLayer = FindNodeByPath(root, "W0", 1);
    }
    void TearDown() override
    {
        // The layer tree goes whole; the other trees' roots belong to their own subsystems.
        // The root's record is not counted: it goes by hand.
        LayerRecord* rootRecord = static_cast<LayerRecord*>(g_treeRoots[TREE_LAYERS]->payload);
        FreeLayerChildren(g_treeRoots[TREE_LAYERS]);
        FreeLayerNode(g_treeRoots[TREE_LAYERS]);
        if (rootRecord && rootRecord->refCount == 0) delete rootRecord;
        g_treeRoots[TREE_LAYERS] = nullptr;
        ScriptWorld::ClearErrors();
    }

    // Arguments by id: a text, an integer with its operator, the receiving variable of a query.
    static ArgDef Str(uint8_t id, const std::string& text) { return {id, 1, 0, ExprCode().Text(text)}; }
    static ArgDef Int(uint8_t id, int64_t v, uint8_t op = 0) { return {id, 1, op, ExprCode().Num(v)}; }
    static ArgDef Out(int32_t var) { return {19, 1, 0, ExprCode().Out(uint16_t(var))}; }

    int Set(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return CmdLayerSet();
    }
    int Delete(const std::string& path)
    {
        world.SetInstruction({Str(0, path)});
        return CmdLayerDelete();
    }
    // The integer a query stores (into INT_VAR), with the selector and any further arguments.
    int64_t Query(const std::string& path, std::vector<ArgDef> args)
    {
        args.insert(args.begin(), {Str(0, path), Out(INT_VAR)});
        world.SetInstruction(args);
        EXPECT_EQ(CmdLayerQuery(), 0);
        return GetVarElementInt(INT_VAR, 0);
    }

    // A 24-bit BMP of width × height in the game folder, pixel (x, y) = 0xRRGGBB of `colour(x, y)`.
    void WriteBmp(const std::string& name, int32_t width, int32_t height, uint32_t (*colour)(int32_t, int32_t))
    {
        BmpImage image;
        image.width = width;
        image.height = height;
        image.bitsPerPixel = 24;
        for (int32_t y = 0; y < height; y++)
            for (int32_t x = 0; x < width; x++) image.pixels.push_back(colour(x, y));
        folder.Write(name, BuildBmp(image));
    }

    static ObjectNode* Find(const char* resolved, int32_t kind)
    {
        return FindNodeByPath(g_treeRoots[TREE_LAYERS], resolved, kind);
    }
    static LayerRecord* Rec(const char* resolved, int32_t kind = 0)
    {
        ObjectNode* node = Find(resolved, kind);
        return node ? static_cast<LayerRecord*>(node->payload) : nullptr;
    }
    static uint32_t PixelAt(const LayerRecord* r, int32_t x, int32_t y)
    {
        uint32_t v;
        std::memcpy(&v, r->pixels.get() + (size_t(y) * size_t(r->width) + size_t(x)) * 4, 4);
        return v;
    }
    static void SetPixel(LayerRecord* r, int32_t x, int32_t y, uint32_t v)
    {
        std::memcpy(r->pixels.get() + (size_t(y) * size_t(r->width) + size_t(x)) * 4, &v, 4);
    }
};
