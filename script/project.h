// The compiled project: the project-wide files loaded at boot (command definitions, variable table,
// script file list, initial values, labels), the linked script files, and the operations that enter a
// file and bind a thread to it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resource/error_codes.h"
#include "script/types.h"

constexpr uint32_t SCRIPT_DATA_VERSION = 455;
constexpr int ERRNO_TEXT_COUNT = 37;
constexpr size_t LABEL_NAME_BYTES = 1024;  // a label name and its NUL
constexpr uint32_t GOTO_RESOLVED_BIT = 0x10000000u;
constexpr uint32_t GOTO_RESOLVED_MASK = 0xF0000000u;

constexpr int32_t ERR_DATA_VERSION = 105000;
constexpr int32_t ERR_SCRIPT_LIST_NUMBER = 901030;
constexpr int32_t ERR_INITIAL_VALUE_ID = 900070;
constexpr int32_t ERR_UNKNOWN_COMMAND = 900050;
constexpr int32_t ERR_STACK_DEPTH = 101600;
constexpr int32_t ERR_NO_OPEN_BLOCK = 101300;
constexpr int32_t ERR_NO_LABEL = 108180;
constexpr int32_t ERR_NO_OPEN_LOOP = 108120;

// Tables of the command file besides the definitions (script/types.h); its image stays loaded.
extern const char* g_errnoTexts[ERRNO_TEXT_COUNT];
extern uint8_t g_keySlotMap[256];

extern uint32_t g_scriptTotalsWord;
// By file number: the linked file, or NULL until it is linked.
extern std::vector<std::unique_ptr<ScriptFile>> g_scriptFiles;
// The whole initial-value file, walked again for every file that is linked.
extern std::vector<uint8_t> g_initialValueFile;

struct LabelRecord {
    std::string name;
    uint32_t nameCrc = 0;
    uint32_t ip = 0;
    uint16_t fileNumber = 0;
    uint8_t ifDepth = 0;
    uint8_t loopDepth = 0;
};
extern std::vector<LabelRecord> g_labelTable;
extern int32_t g_labelCount;
extern int32_t g_labelBuckets[256];

// The loaders of the boot, in its order; each 0, or nonzero after a fatal report.
int LoadCommandTable();
int LoadScriptTotals();
int LoadScriptFileList();
int AllocScriptFileTable();
int LoadVariableFile();
int LoadLabelTable();
// Applies the initial values of scope 1 (file -1) or of one file's scope 2: 0, or -1 after a report.
int ApplyInitialValues(int32_t file);
// 0 ready; 1 a project file failed (reported); -1 no thread "SYSTEM".
int BootScripts();

// The label index of the name, or -1.
int32_t FindLabel(const char* name, size_t length);

// Links a compiled script file the first time it is entered: 1 linked (now or before), 0 it cannot be
// loaded or is damaged (its slot stays empty; nothing is reported here).
int LinkScriptFile(uint16_t n);
// Copies the linked file's tables into the thread.
void BindThreadToScriptFile(ScriptThread* thread, const ScriptFile* file, uint16_t n);
// Links file n and binds the thread to it: 0, or -1 after a fatal report naming the file.
int EnterScriptFile(ScriptThread* thread, uint16_t n);
// Moves the thread to an instruction of file n, entering the file when it is not the thread's: 0 or -1.
int JumpThread(ScriptThread* thread, uint16_t n, uint32_t ip);

// The name a file has in reports: its list name, or "ovbin\ovt%05d.obn" when the list has none.
std::string ScriptFileDisplayName(uint16_t n);
