// Writers of the compiled project files, the mirrors of the boot's and the linker's readers: ovc.obn
// (command definitions, errno texts, key-slot map), ovt.obn (variable table), ovt_list.obn (script file
// list), ovv.obn (initial values), ovl.obn (labels) and ovt%05d.obn (compiled script files, every
// section scrambled with the engine's key).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/command_table.h"
#include "tests/support/expr_builder.h"

struct GameFolder;

// ovc.obn: the command table (CanonicalCommandTable when empty), 37 errno texts and the key-slot map.
struct CommandFile {
    std::vector<CommandDef> commands;
    std::vector<std::string> errnoTexts;  // padded with "errno N" to 37
    std::vector<uint8_t> keySlotMap;      // padded with the identity to 256
};
std::vector<uint8_t> BuildCommandFile(const CommandFile& file);

// ovt.obn.
struct VariableTableFile {
    uint32_t version = 455;
    uint32_t highestId = 1099;  // N: the table gets N + 1 entries
    uint32_t totalsWord = 0;
};
std::vector<uint8_t> BuildVariableTableFile(const VariableTableFile& file);

// ovt_list.obn: records written in the order given.
struct ScriptListEntry {
    uint32_t number = 0;
    std::string name;
};
struct ScriptListFile {
    std::vector<ScriptListEntry> entries;
    std::optional<uint32_t> count;  // S as written; default: the number of entries
};
std::vector<uint8_t> BuildScriptListFile(const ScriptListFile& file);

// One record of ovv.obn.
struct InitialValue {
    uint8_t scope = 1;  // 1 global, 2 of one script file
    uint16_t file = 0;
    uint16_t id = 0;
    uint8_t type = 1;   // 1 integer, 2 floating, 3 text (bytecode); other values carry no value
    std::vector<uint32_t> dims;
    int64_t intValue = 0;
    double realValue = 0.0;
    ExprCode text;
};
std::vector<uint8_t> BuildInitialValueFile(const std::vector<InitialValue>& records);
// A global variable declared without a value (0, 0.0 or no text bytes), with its dimensions.
InitialValue DeclaredVariable(uint16_t id, uint8_t type, std::vector<uint32_t> dims = {});
// A global integer variable with its start value.
InitialValue IntegerVariable(uint16_t id, int64_t value);
// The records that declare the system variables the script machine reads: integers 48..56, 76, 89..91,
// floating 51 and 55, texts 52 and 56, each with 11 elements where a sub-index selects a slot.
std::vector<InitialValue> SystemVariablePreset();

// ovl.obn. Buckets default to the first label of each CRC top byte (the label count where none).
struct LabelDef {
    std::string name;
    uint32_t ip = 0;
    uint16_t file = 0;
    uint8_t ifDepth = 0;
    uint8_t loopDepth = 0;
    std::optional<uint32_t> crc{}; // default: the CRC-32 of the name
};
struct LabelFile {
    std::vector<LabelDef> labels;
    std::optional<std::vector<int32_t>> buckets;  // 256 entries as written
};
std::vector<int32_t> DefaultLabelBuckets(const std::vector<LabelDef>& labels);
std::vector<uint8_t> BuildLabelFile(const LabelFile& file);

// One compiled script file, records in file order. A jump record carries an instruction index in its
// exprLength and no bytecode.
struct AsmArg {
    uint8_t param = 0;
    uint8_t kind = 1;
    uint8_t op = 0;
    ExprCode code;
    bool jump = false;
    uint32_t target = 0;  // the instruction index of a jump record
};
struct AsmInstruction {
    uint8_t command = 0;
    std::vector<AsmArg> args;
    int32_t line = 0;
};
struct ScriptSections {
    std::vector<uint8_t> instructions, arguments, data, lines;
};
ScriptSections EncodeScript(const std::vector<AsmInstruction>& code);
// The file image from sections as given (scrambled here, each with the key from its own start).
std::vector<uint8_t> BuildScriptFileFromSections(const ScriptSections& sections, uint32_t instructionCount);
std::vector<uint8_t> BuildScriptFile(const std::vector<AsmInstruction>& code);
// Exclusive or of every byte with the engine's script key, counting from the start of the buffer.
void ScrambleSection(std::vector<uint8_t>& bytes);

// A whole compiled project: the five project files, ove.obn texts and the script files.
struct CompiledProject {
    CommandFile commands;
    VariableTableFile variables;
    ScriptListFile list;
    std::vector<InitialValue> initialValues = SystemVariablePreset();
    LabelFile labels;
    std::vector<std::vector<uint8_t>> scripts;  // by file number
    bool writeErrorTexts = true;                // ove.obn with "#code" texts
    // The release layout: a small pack "release.opf" holding ovbin\ovcfg.obn (the project configuration
    // of ProjectConfigFile's defaults) marks the folder as released, so no compiler is started. Loose files
    // still load first. Off: the development layout, where start-up runs system\ZOVev\ZOVev.
    bool releaseMarker = true;
};
// The marker pack of the release layout, written into a native folder.
void WriteReleaseMarkerTo(const std::string& nativeFolder);
// Writes every file under ovbin\ of the folder, and the release marker beside it when asked.
void WriteProject(GameFolder& folder, const CompiledProject& project);
// The same into a native folder, for programs that build a game outside the tests.
void WriteProjectTo(const std::string& nativeFolder, const CompiledProject& project);
// The ove.obn texts of the tests: "#" and the code, for every code the script machine reports.
std::vector<int32_t> ScriptErrorCodes();
