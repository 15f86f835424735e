// The link to the script compiler of development runs: the engine starts "system\ZOVev\ZOVev" with the
// argument "ov" and takes the compiled files and the project folder from it through two blocks of shared
// memory, whose system names the compiler finds in ORVANE_COMPILER_BLOCK1 and ORVANE_COMPILER_BLOCK2.
//
// Block 1 (512 bytes, little-endian): 0 ready word (compiler: 1 when compiled), 4 block 2 made (engine),
// 12 result byte (1 success), 16 record count, 20 size of block 2 (0 means 16), 128 data version 455
// (engine), 132 a folder of 380 bytes, zero-terminated, CP932 with '\': the engine's g_baseFolder on the
// way in, the project folder on the way out. Block 2: records of u32 name length N, a name of N bytes
// holding its zero, u32 data length D, D bytes of data.
#pragma once
#include <cstdint>

constexpr char COMPILER_PROGRAM[] = "system\\ZOVev\\ZOVev";
constexpr char COMPILER_BLOCK1_BASE[] = "ORVANECompilerFileMapObject";
constexpr char COMPILER_BLOCK2_BASE[] = "ORVANECompilerFileMapObject2";
constexpr int32_t COMPILER_DATA_VERSION = 455;

// Runs the compiler once and waits for it, however long it runs (InitEngineTables runs meanwhile).
// 0: the compiler succeeded, its files are in g_compilerFiles and the project folder is the current
// folder. 1: the compiler is missing (the licence notices are reported, fatal), cannot be started, ended
// before it was ready, or reported failure. -1: the shared memory could not be set up, or what the
// compiler handed over is refused (a damaged block 2, a project folder that does not fit or cannot be
// entered).
int RunScriptCompiler();
