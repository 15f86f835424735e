// Shared set-up of the save-data tests: the layer-command world (window 0 showing "W0", the layer
// commands) with the save-data commands and the three declaring commands defined as the canonical table
// gives them, error texts that name their code and show their arguments ("#code a|b|..."), 37 distinct
// errno texts ("E0" .. "E36"), and short forms of the commands' arguments.
#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/startup.h"
#include "graphics/save_data.h"
#include "resource/save_slots.h"
#include "script/project.h"
#include "tests/graphics/layer_cmd_test_support.h"
#include "tests/support/error_checks.h"
#include "tests/support/save_writer.h"

struct SaveDataTest : LayerCmdTest {
    static constexpr int32_t INTS = 1010, REALS = 1011, TEXTS = 1012, INT2X3 = 1013, INT3X2 = 1014;
    std::vector<std::string> errnoTexts;

    void SetUp() override
    {
        LayerCmdTest::SetUp();
        for (uint8_t slot : {SLOT_SAVE_DATA_LOAD, SLOT_SAVE_DATA_WRITE, SLOT_SAVE_DATA_DISCARD, SLOT_SAVE_ARGS_ONLY,
                             SLOT_DECLARE_INT, SLOT_DECLARE_FLOAT, SLOT_DECLARE_STRING}) {
            const CommandDef& def = CanonicalCommandTable()[slot];
            world.DefineCommand(slot, def.name, def.params);
        }
        UseCodeTexts({100010, 100230, 101000, 101250, 102100, 102110, 102120, 102140, 102150,
                                        102160, 102170, 104030, 107010, 108010, 108030, 108040, 108050, 108070,
                                        108080, 108090, 108100, 108110, 900000, 900340},
                     " %s|%s|%s|%s|%s");
        for (int n = 0; n < ERRNO_TEXT_COUNT; n++) errnoTexts.push_back("E" + std::to_string(n));
        for (int n = 0; n < ERRNO_TEXT_COUNT; n++) g_errnoTexts[n] = errnoTexts[size_t(n)].c_str();
        std::snprintf(g_projectFolder, sizeof g_projectFolder, "%s", folder.logical.c_str());
    }
    void TearDown() override
    {
        FreeSaveSlotBuffers(-1);
        for (const char*& text : g_errnoTexts) text = nullptr;
        LayerCmdTest::TearDown();
    }

    // Arguments by id: the file name, the slot, the variable (an element, or the whole variable), the layer.
    static ArgDef File(const std::string& name) { return Str(0, name); }
    static ArgDef Slot(int64_t n) { return Int(1, n); }
    static ArgDef Element(int32_t var, std::vector<int64_t> indexes = {})
    {
        return {2, 1, 0, indexes.empty() ? ExprCode().Var(uint16_t(var)) : ArrayElement(uint16_t(var), indexes)};
    }
    static ArgDef Whole(int32_t var) { return {2, 1, 0, ExprCode().Out(uint16_t(var))}; }
    static ArgDef Layer(const std::string& path) { return Str(3, path); }

    int SaveWrite(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return CmdSaveDataWrite();
    }
    int SaveLoad(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return CmdSaveDataLoad();
    }
    // The code of the last report, and its arguments after the code, separated by '|'.
    static int32_t Error() { return ScriptWorld::LastError(); }
    static std::string ErrorArgs()
    {
        const std::string text = g_errorMessageText;
        const size_t space = text.find(' ', text.rfind('#'));
        std::string args = space == std::string::npos ? "" : text.substr(space + 1);
        // Conversions without an argument stay as they are: drop them.
        while (args.size() >= 3 && args.compare(args.size() - 3, 3, "|%s") == 0) args.resize(args.size() - 3);
        return args == "%s" ? "" : args;
    }
    // An image layer of width x height from a BMP, with the sort key and further arguments.
    int MakePicture(const std::string& path, int32_t width, int32_t height, int64_t key, std::vector<ArgDef> more = {})
    {
        const std::string file = "p" + std::to_string(width) + "x" + std::to_string(height) + ".bmp";
        WriteBmp(file, width, height, [](int32_t x, int32_t y) { return uint32_t(0x203040 + x * 0x11 + y * 0x1100); });
        std::vector<ArgDef> args = {Str(0, path), Str(29, file), Int(7, key)};
        args.insert(args.end(), more.begin(), more.end());
        return Set(args);
    }
    SaveBytes SaveFile(const std::string& name = "save01.sd") const { return folder.Read("save\\" + name); }
    void PutSaveFile(const SaveBytes& bytes, const std::string& name = "save01.sd") { folder.Write("save\\" + name, bytes); }
    bool SavedExists(const std::string& name = "save01.sd") const { return folder.Exists("save\\" + name); }
    // The names in the folder "save", sorted.
    std::vector<std::string> SaveFolderNames() const;
    static int PendingCount()
    {
        int n = 0;
        for (const PendingSaveSlot& p : g_pendingSaveSlots) n += p.size > 0;
        return n;
    }
};

inline std::vector<std::string> SaveDataTest::SaveFolderNames() const
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder.native + "save", ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
