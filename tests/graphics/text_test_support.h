// Shared set-up of the font, glyph and message-text tests: the layer-command world with the scripted fonts
// in place of the system's (one fixed-pitch Japanese family by default), the text commands defined as the
// canonical table gives them, error texts that name their code, an image layer "W0/text" to draw into, and
// the headless clock.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/fonts.h"
#include "graphics/message_text.h"
#include "layer_cmd_test_support.h"
#include "platform/headless/control.h"
#include "tests/support/scripted_fonts.h"

struct TextTest : LayerCmdTest {
    ScriptedFonts fonts;
    ObjectNode* textNode = nullptr;
    LayerRecord* text = nullptr;

    TextTest() { fonts.families = {{"ＩＰＡゴシック", "日本語", FONT_PITCH_FIXED}}; }

    void SetUp() override
    {
        LayerCmdTest::SetUp();
        for (uint8_t slot : {SLOT_TEXT_STYLE, SLOT_TEXT_STYLE_QUERY, SLOT_MESSAGE_END, SLOT_MESSAGE_CONTROL,
                             SLOT_MESSAGE_QUERY, SLOT_MESSAGE_APPEND_VALUE, SLOT_MESSAGE_APPEND_TEXT}) {
            const CommandDef& def = CanonicalCommandTable()[slot];
            world.DefineCommand(slot, def.name, def.params);
        }
        NameErrorCodes({100010, 100230, 101000, 101010, 101140, 101240, 101250, 102000, 102030, 102040, 900010,
                        900340});
        MakeTextLayer(200, 60);
    }

    // Replaces "W0/text" by a transparent image layer of the size.
    void MakeTextLayer(int32_t width, int32_t height)
    {
        if (ObjectNode* old = Find("W0/text", 0)) FreeLayerNode(old);
        textNode = CreateNode(g_treeRoots[TREE_LAYERS], "W0/text", 5, 0);
        ASSERT_NE(textNode, nullptr);
        text = CreateLayerRecord(textNode);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(AllocLayerPixels(text->pixels, width, height, nullptr), nullptr);
        std::memset(text->pixels.get(), 0, size_t(width) * size_t(height) * 4);
        text->width = width;
        text->height = height;
    }

    // Runs a text command with these arguments.
    int Run(int (*handler)(), const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return handler();
    }
    // A raw text argument: its bytes as they stand.
    static ArgDef RawText(uint8_t id, const std::string& bytes)
    {
        return {id, 1, 0, ExprCode().Raw(std::vector<uint8_t>(bytes.begin(), bytes.end()))};
    }
    static ArgDef Real(uint8_t id, double v) { return {id, 7, 0, ExprCode().Real(v)}; }
};
