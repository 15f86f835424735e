// Shared set-up of the file-command tests: the layer-command world with the file command, its query, the
// clipboard and CSV commands defined as the canonical table gives them, a 3 x 2 picture layer "bg" and
// short forms of the commands.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "graphics/file_commands.h"
#include "platform/headless/control.h"
#include "resource/memory_sources.h"
#include "script/text_commands.h"
#include "tests/graphics/layer_cmd_test_support.h"

// A UTF-8 text as bytes (native names and the clipboard are UTF-8; plain literals compile to CP932).
inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

struct FileCmdTest : LayerCmdTest {
    void SetUp() override
    {
        LayerCmdTest::SetUp();
        for (uint8_t slot : {uint8_t(SLOT_FILE), uint8_t(SLOT_FILE_QUERY)}) {
            const CommandDef& def = CanonicalCommandTable()[slot];
            world.DefineCommand(slot, def.name, def.params);
        }
        NameErrorCodes({100230, 101000, 101140, 101250, 104060, 900090, 100010});
    }
    void TearDown() override
    {
        for (PreloadBank& bank : g_preloadBanks) {
            for (PreloadEntry& e : bank.entries) e = PreloadEntry();
            bank.count = 0;
        }
        LayerCmdTest::TearDown();
    }
    int File(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return CmdFile();
    }
    int FileQuery(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return CmdFileQuery();
    }
    static ArgDef OutArg(uint8_t id, int32_t var) { return {id, 1, 0, ExprCode().Out(uint16_t(var))}; }
    // A picture layer "bg" of width x height, pixel (x, y) = 0xRRGGBB of PixelOf(x, y).
    static uint32_t PixelOf(int32_t x, int32_t y) { return uint32_t(0x102030 + x * 0x0A0B0C + y * 0x300201); }
    LayerRecord* MakeBg(int32_t width = 3, int32_t height = 2)
    {
        WriteBmp("bg.bmp", width, height, PixelOf);
        EXPECT_EQ(Set({Str(0, "bg"), Str(29, "bg.bmp"), Int(7, 1)}), 0) << g_errorMessageText;
        return Rec("W0/bg");
    }
    static int32_t Error() { return ScriptWorld::LastError(); }
    static size_t FileBoxes()
    {
        size_t n = 0;
        for (const HeadlessDialogRecord& d : HeadlessDialogs()) n += !d.hasCaption && d.text == "File Create Error.";
        return n;
    }
};
