// The save-data commands (slots 40, 69, 70 and 71): their arguments, the checks of the slot number, the
// variable reference and the layer, and the file steps.
#include <cstring>

#include "core/errors.h"
#include "graphics/layer.h"
#include "graphics/save_data.h"
#include "resource/save_slots.h"
#include "script/arg_access.h"
#include "script/args.h"
#include "script/expr.h"
#include "script/project.h"
#include "script/variables.h"

namespace {

constexpr int ID_FILE = 0, ID_SLOT = 1, ID_VARIABLE = 2, ID_LAYER = 3;
constexpr int32_t ERR_SAVE_NO_LAYER = 101250;  // command, path

// The slot number of id 1, tested on its whole value: 0, or -1 after 101000.
int TakeSlot(uint8_t command, int32_t* slot)
{
    const int64_t value = ArgInt(ID_SLOT);
    if (value < 1 || value > SAVE_SLOT_COUNT) {
        ReportErrorAtLineF(ERR_ARG_RANGE, 1, SaveCommandName(command), SaveParamName(command, ID_SLOT), value,
                           int64_t(1), int64_t(SAVE_SLOT_COUNT));
        return -1;
    }
    *slot = int32_t(value);
    return 0;
}

// The file path of id 0: 0, or -1 after 102150 or 102160.
int TakeFilePath(uint8_t command, std::string* path)
{
    std::string name;
    if (int32_t code = MakeSaveFilePath(ArgText(ID_FILE), &name, path)) {
        ReportErrorAtLineF(code, 1, SaveCommandName(command), name.c_str());
        return -1;
    }
    return 0;
}

// The layer of id 3, an existing leaf: 0, or -1 after the resolver's report, 100230 or 101250.
int TakeLayer(SaveTarget& t)
{
    if (ResolveNodePath(t.layerPath, sizeof t.layerPath, ArgText(ID_LAYER), g_treeBasePaths[TREE_LAYERS], 0) < 0)
        return -1;
    t.layer = FindNodeByPath(g_treeRoots[TREE_LAYERS], t.layerPath, 0);
    if (!t.layer || !t.layer->payload) {
        ReportErrorAtLineF(ERR_SAVE_NO_LAYER, 1, SaveCommandName(t.command), t.layerPath);
        return -1;
    }
    return 0;
}

// The variable reference of id 2 must name a declared variable and, for an element, one inside it:
// 0, or -1 after 107010.
int CheckVariable(const SaveTarget& t)
{
    const ScriptVariable* var = FindVariable(t.varId);
    if (!var || var->type == VAR_NONE || (!t.whole && (t.varElement < 0 || t.varElement >= var->elementCount))) {
        ReportErrorAtLine(ERR_INDEX_RANGE, 1);
        return -1;
    }
    return 0;
}

// The arguments every command takes first: the layer when given, the variable reference.
int TakeTarget(uint8_t command, SaveTarget& t)
{
    t.command = command;
    if (ArgGiven(ID_LAYER) && TakeLayer(t) != 0) return -1;
    const int position = g_commandArgs.argPosition[ID_VARIABLE];
    t.varId = g_commandArgs.varId[position];
    t.varElement = g_commandArgs.varElement[position];
    t.whole = g_commandArgs.varRefFlag[position];
    return 0;
}

// The text of a write failure: the game's text for the runtime's numbers 0 to 36, else the system's.
const char* ErrnoText(const FileError& error)
{
    if (error.hasRuntimeNumber && error.runtimeErrno >= 0 && error.runtimeErrno < ERRNO_TEXT_COUNT &&
        g_errnoTexts[error.runtimeErrno])
        return g_errnoTexts[error.runtimeErrno];
    return error.text.c_str();
}

int BuildSlot(SaveTarget& t, int32_t slot)
{
    if (g_pendingSaveSlots[slot - 1].size > 0) {
        ReportErrorAtLineF(ERR_SAVE_SLOT_PENDING, 1, SaveCommandName(t.command), SaveParamName(t.command, ID_SLOT),
                           slot);
        return -1;
    }
    if (t.layer) return BuildLayerSaveSlot(t, slot);
    if (CheckVariable(t) != 0) return -1;
    return BuildVariableSaveSlot(t, slot);
}

// The fetch of the command's arguments: 0, or -1 after a failed check or a failed evaluation (an element
// outside its array leaves element 0 in its place: nothing is saved or loaded with such a reference).
int FetchSaveArgs(uint8_t command) { return FetchCommandArgs(command) != 0 || g_commandArgEvalFailed ? -1 : 0; }

}  // namespace

const char* SaveCommandName(uint8_t command)
{
    return command < g_commandNames.size() && g_commandNames[command] ? g_commandNames[command] : "";
}

const char* SaveParamName(uint8_t command, int param)
{
    if (command >= g_commandParamNames.size()) return "";
    const std::vector<const char*>& names = g_commandParamNames[command];
    return size_t(param) < names.size() && names[size_t(param)] ? names[size_t(param)] : "";
}

int FinishSaveSlotBuild(int result)
{
    if (result == SAVE_BUILD_DONE) return 0;
    if (result != SAVE_BUILD_COMPRESS) ReportErrorAtLine(ERR_OUT_OF_MEMORY, 1);
    return -1;
}

int64_t EstimateSaveSlotSize(const SaveTarget& t)
{
    if (t.layer) {
        const LayerRecord* layer = static_cast<const LayerRecord*>(t.layer->payload);
        return int64_t(layer->width) * 4 * int64_t(layer->height) + 1540;
    }
    const ScriptVariable* var = FindVariable(t.varId);
    if (!var) return 0;
    const bool text = var->type == VAR_TEXT;
    if (!t.whole) {
        const char* value = text ? GetVarElementString(t.varId, t.varElement) : nullptr;
        return text ? int64_t(value ? var->texts[size_t(t.varElement)].size() : 0) + 28 : 32;
    }
    int64_t size = 20 + 4 * int64_t(var->dimCount);
    if (!text) return size + 8 * var->elementCount + 4;
    size += 4;
    for (const std::string& element : var->texts) size += int64_t(element.size()) + 4;
    return size;
}

int CmdSaveDataWrite()
{
    if (FetchSaveArgs(SLOT_SAVE_DATA_WRITE) != 0) return -1;
    SaveTarget t;
    if (TakeTarget(SLOT_SAVE_DATA_WRITE, t) != 0) return -1;
    std::string path;
    if (ArgGiven(ID_FILE) && TakeFilePath(SLOT_SAVE_DATA_WRITE, &path) != 0) return -1;
    if (ArgGiven(ID_SLOT)) {
        int32_t slot = 0;
        if (TakeSlot(SLOT_SAVE_DATA_WRITE, &slot) != 0 || BuildSlot(t, slot) != 0) return -1;
    }
    if (!ArgGiven(ID_FILE)) return 0;
    FileError error;
    const SaveWriteResult written = WriteSaveFile(path, &error);
    if (written == SAVE_WRITE_FAILED)
        ReportErrorAtLineF(ERR_SAVE_WRITE, 1, SaveCommandName(SLOT_SAVE_DATA_WRITE), path.c_str(),
                           int32_t(error.runtimeErrno), ErrnoText(error));
    return written == SAVE_WRITE_DONE ? 0 : -1;
}

int CmdSaveDataLoad()
{
    if (FetchSaveArgs(SLOT_SAVE_DATA_LOAD) != 0) return -1;
    SaveTarget t;
    std::string path;
    int32_t slot = 0;
    if (TakeTarget(SLOT_SAVE_DATA_LOAD, t) != 0 || TakeFilePath(SLOT_SAVE_DATA_LOAD, &path) != 0 ||
        TakeSlot(SLOT_SAVE_DATA_LOAD, &slot) != 0 || (!t.layer && CheckVariable(t) != 0))
        return -1;
    SaveRecord record;
    std::unique_ptr<uint8_t[]> payload;
    switch (ReadSaveSlot(path, slot, &record, &payload)) {
    case SAVE_READ_NO_FILE:
        ReportErrorAtLineF(ERR_SAVE_NO_FILE, 1, SaveCommandName(t.command), SaveParamName(t.command, ID_FILE),
                           path.c_str());
        return -1;
    case SAVE_READ_EMPTY:
        ReportErrorAtLineF(ERR_SAVE_EMPTY_SLOT, 1, SaveCommandName(t.command), SaveParamName(t.command, ID_SLOT));
        return 0;
    case SAVE_READ_REPORTED: return -1;
    case SAVE_READ_DONE: break;
    }
    if (t.layer) return LoadLayerSaveSlot(t, record.kind, payload.get(), record.rawSize, path);
    return LoadVariableSaveSlot(t, record.kind, payload.get(), record.rawSize);
}

int CmdSaveDataDiscard()
{
    if (FetchCommandArgs(SLOT_SAVE_DATA_DISCARD) != 0) return -1;
    FreeSaveSlotBuffers(-1);
    return 0;
}

int CmdArgsOnly71() { return FetchCommandArgs(SLOT_SAVE_ARGS_ONLY) != 0 ? -1 : 0; }
