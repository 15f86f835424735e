// Records of the script machine.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ObjectNode;
struct ExprProgram;
struct ExprProgramDeleter {
    void operator()(ExprProgram* program) const;
};
struct InstructionForms;
struct InstructionFormsDeleter {
    void operator()(InstructionForms* forms) const;
};

// A command handler: 0 lets the thread run its next instruction in this pass; anything else (1, or -1
// after an error or a wait) ends the thread's slice.
using CommandHandler = int (*)();

constexpr int COMMAND_SLOTS = 100;     // command numbers 0..99
constexpr int MAX_ARGS = 99;           // argument records of one instruction
constexpr int PARAM_SLOTS = 100;       // parameter indexes 0..99
constexpr int THREAD_STACK_LEVELS = 64;  // open blocks, loops and calls of one thread
constexpr int CALL_SLOTS = 11;         // gosub parameters and return values 1..10 (0 unused)
constexpr uint32_t CALL_SLOT_BITS = 0x7FE;  // bits 1..10: the slots of one call level
constexpr int THREAD_PARAMS = 10;      // start parameters 1..10
// The block end of a level whose if command has not run: no instruction has this index.
constexpr uint32_t IF_END_UNSAVED = 0xFFFFFFFFu;

// The block ends of a new thread: every level unsaved.
constexpr std::array<uint32_t, THREAD_STACK_LEVELS> UnsavedIfEnds()
{
    std::array<uint32_t, THREAD_STACK_LEVELS> ends{};
    ends.fill(IF_END_UNSAVED);
    return ends;
}

// One instruction of a compiled script file.
struct ScriptInstruction {
    uint8_t command = 0;   // command slot 0..99
    uint8_t argCount = 0;  // argument records of the instruction, 0..99
};

// One argument record of an instruction, decoded from the file's 12-byte record. The goto and gosub
// commands' label records are rewritten at link time: goto stores the label index + 0x10000000 in
// `exprLength`; gosub keeps the label index, little-endian, in the two bytes `exprKind` and `assignOp`.
struct ScriptArgument {
    uint8_t paramIndex = 0;   // 0-based index of the declared parameter, 0..99
    uint8_t recordByte1 = 0;  // byte 1 of the file's record, as the file holds it
    uint8_t exprKind = 0;     // selects the evaluator
    uint8_t assignOp = 0;     // the argument's operator (=, +=, -=, ...)
    uint32_t exprLength = 0;  // byte length of the expression
    uint32_t exprOffset = 0;  // offset of the expression in the argument data
};

// The decoded expressions of a file's argument records, by record number, each made the first time its
// record is evaluated and kept with the file, and the file's decoded instructions.
struct ArgPrograms {
    const ScriptArgument* records = nullptr;  // the file's first record
    std::vector<std::unique_ptr<ExprProgram, ExprProgramDeleter>> byRecord;
    // The instructions decoded for the walk of script/instruction_forms.h, made when a thread first walks
    // the file.
    std::unique_ptr<InstructionForms, InstructionFormsDeleter> forms;
};

// One linked script file (table g_scriptFiles). The decoded records and the argument data live here for
// the run; threads bound to the file keep pointers into them.
struct ScriptFile {
    int32_t instructionCount = 0;
    std::vector<ScriptInstruction> instructions;
    std::vector<CommandHandler> handlerTables[2];  // 0: the pause gate for every instruction; 1: the handlers
    std::vector<uint8_t> argCounts;                // argument count of each instruction
    std::vector<ScriptArgument> arguments;         // every argument record, instruction after instruction
    std::vector<ScriptArgument*> argRecords;       // first argument record of each instruction
    std::vector<uint8_t> argData;                  // the expression bytecode of every argument
    std::vector<int32_t> lineTable;                // source line of each instruction
    mutable ArgPrograms argPrograms;               // decoded on first use, whichever thread runs them
};

// The payload of a script-thread node, zeroed at creation (both enable flags then set) but for the block
// ends, which start unsaved. Depth-indexed arrays have one entry per level 0..63; loop and call entries
// are used from level 1.
struct ScriptThread {
    uint64_t lastRunFrame = 0;         // scheduler pass in which the thread last ran
    uint8_t isMainThread = 0;          // 1 for the thread "SYSTEM" only
    uint8_t waitingForText = 0;        // waits until its message text is shown
    int8_t ifDepth = 0;                // open conditional blocks, 0..63
    uint8_t loopDepthAtIf[THREAD_STACK_LEVELS] = {};
    uint32_t ifStart[THREAD_STACK_LEVELS] = {};  // instruction of the if command of each open block
    // Instruction of the end of each open block; IF_END_UNSAVED until its if command runs.
    std::array<uint32_t, THREAD_STACK_LEVELS> ifEnd = UnsavedIfEnds();
    uint8_t savedByteA = 0;            // carried only by thread-state strings
    int8_t callDepth = 0;              // active gosub calls, 0..63
    uint8_t ifDepthAtCall[THREAD_STACK_LEVELS] = {};
    uint8_t loopDepthAtCall[THREAD_STACK_LEVELS] = {};
    uint32_t returnIp[THREAD_STACK_LEVELS] = {};    // instruction to continue at after each call
    uint16_t returnFile[THREAD_STACK_LEVELS] = {};  // script file of each caller
    uint32_t returnLine[THREAD_STACK_LEVELS] = {};  // source line of each gosub instruction
    int8_t loopDepth = 0;              // open counted loops, 0..63
    uint8_t ifDepthAtLoop[THREAD_STACK_LEVELS] = {};
    uint32_t loopStart[THREAD_STACK_LEVELS] = {};  // first instruction of each loop body
    uint32_t loopEnd[THREAD_STACK_LEVELS] = {};    // instruction of each loop's end command
    int64_t loopCounter[THREAD_STACK_LEVELS] = {};  // passes made, from 1
    int64_t loopCount[THREAD_STACK_LEVELS] = {};    // passes wanted; -1 endless
    uint8_t savedByteB = 0;            // carried only by thread-state strings
    int64_t callIntParam[THREAD_STACK_LEVELS][CALL_SLOTS] = {};
    double callRealParam[THREAD_STACK_LEVELS][CALL_SLOTS] = {};
    std::string callTextParam[THREAD_STACK_LEVELS][CALL_SLOTS];
    int64_t returnInt[THREAD_STACK_LEVELS][CALL_SLOTS] = {};
    double returnReal[THREAD_STACK_LEVELS][CALL_SLOTS] = {};
    std::string returnText[THREAD_STACK_LEVELS][CALL_SLOTS];
    int64_t threadIntParam[THREAD_PARAMS] = {};  // start parameters 1..10 at 0..9
    double threadRealParam[THREAD_PARAMS] = {};
    std::string threadTextParam[THREAD_PARAMS];
    uint8_t callParamSet[THREAD_STACK_LEVELS][CALL_SLOTS] = {};  // 1 when the slot was given at the call
    uint8_t returnSet[THREAD_STACK_LEVELS][CALL_SLOTS] = {};     // 1 when the slot was given at the return
    // The slots of each level (bit p for slot p) that may hold a value, a text or a flag other than the
    // cleared ones: those the level's last fill gave. Whatever writes a level's slots adds their bits.
    uint32_t callSlotsHeld[THREAD_STACK_LEVELS] = {};
    uint32_t returnSlotsHeld[THREAD_STACK_LEVELS] = {};
    uint32_t textBlockRef[2] = {};     // first 8 bytes of the current message-text block's argument record
    uint8_t enabled = 0, enabled2 = 0;  // the thread runs only while both are set
    int32_t waitFrames = 0;            // scheduler passes still to wait
    uint32_t waitUntil = 0;            // clock value to wait for; 0 none
    int32_t ip = 0;                    // index of the next instruction

    // Copies from the bound script file.
    const CommandHandler* handlerTables[2] = {};
    const uint8_t* argCounts = nullptr;
    ScriptArgument* const* argRecords = nullptr;
    const uint8_t* argData = nullptr;
    size_t argDataSize = 0;            // bytes at argData: no expression is read past them
    uint16_t fileNumber = 0;           // the compiled script file the thread runs in
    const int32_t* lineTable = nullptr;  // source line of each instruction of that file
    int32_t lineCount = 0;             // entries in lineTable
    ArgPrograms* argPrograms = nullptr;  // the file's decoded expressions; NULL: the records are evaluated as bytecode
};

// Gives the node a new thread record, zeroed with both enable flags set. NULL for a NULL node, or after
// 100010 (fatal) when memory runs out.
ScriptThread* CreateScriptThread(ObjectNode* node);

// The thread whose instruction runs now, its node, and that instruction's index; NULL and 0 outside the
// scheduler.
extern ScriptThread* g_currentThread;
extern ObjectNode* g_currentThreadNode;
extern int32_t g_currentInstruction;

// Names of the compiled script files, by file number; NULL until the project is booted.
extern char** g_scriptFileNames;
extern int32_t g_scriptFileCount;
// The script location of the instruction being executed, for error reports: false when no thread is
// current, the file name table is missing, or the file number has no name. An instruction index outside
// the thread's line table gives line 0 (the file is still named).
bool CurrentScriptLocation(const char** file, int32_t* line);

// Value types of a declared parameter.
enum : uint8_t { PARAM_INT = 0, PARAM_STRING = 1, PARAM_RAW = 2 };

// The command definitions, by command number, filled at boot from the game's command file. A command
// has g_commandParamCounts[n] declared parameters; its names, value types and check kinds are the first
// that many entries of its rows. Names appear only inside error messages.
extern std::vector<const char*> g_commandNames;
extern std::vector<uint8_t> g_commandParamCounts;
extern std::vector<std::vector<const char*>> g_commandParamNames;
extern std::vector<std::vector<uint8_t>> g_commandParamTypes;
extern std::vector<std::vector<uint8_t>> g_commandParamChecks;

// The number of parameters the command slot's definition declares in every table: the indexes below it.
uint32_t DeclaredParamCount(uint32_t slot);
// True when the command slot has a definition that declares the parameter index, in every table.
bool CommandDeclaresParam(uint32_t slot, uint32_t paramIndex);
