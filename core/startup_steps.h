// Steps of other subsystems that start-up and shutdown call, as start-up calls them. A subsystem that
// builds one of these declares it in its own header as well; the declarations here stay identical.
#pragma once
#include <cstdint>

struct ObjectNode;

// Packs: the scrambling tables and the pack index. 0, or -1 after a report.
int InitUnscrambleTables();
int BuildPackIndex();
// Save data: frees pending memory slot n + 1, or all of them for -1.
void FreeSaveSlotBuffers(int32_t slot);

// The script-compiler link and the system probes. RunScriptCompiler: 0 ready (the project folder is set),
// 1 or -1 failed. DetectDirectXVersion writes whichever outputs are given and answers 0.
int RunScriptCompiler();
int DetectDirectXVersion(int32_t* major, int32_t* minor, char* letter);
int ProbeSystemInfo();

// Scripts: the project files and the main script thread. 0 ready, 1 or -1 failed (reported).
int BootScripts();
// The Mersenne Twister of the scripts' random numbers.
void SeedMersenneTwister(uint32_t seed);
// The expression evaluators by evaluator type (kinds 0..14), numeric and text.
void FillExprEvalTables();
// Per object kind: whether a missing object is reported (all 1 from start-up on).
constexpr int MISSING_OBJECT_KINDS = 128;
extern uint8_t g_reportMissingObject[MISSING_OBJECT_KINDS];

// Graphics: message text, fonts and the GPU device. InitDirect3D: 0 ready, 1 GPU drawing impossible,
// -1 fatal (reported).
int InitDirect3D();
int ReleaseDirect3D();

// Sound: the device (1 usable, 0 not), the sound thread, the ring's text buffers, and the silent clip that
// the node "ROOT" plays for the whole run.
int InitDirectSound();
void ReleaseDirectSound();
void SoundThreadMain(void* unused);
int AllocCommandQueueTexts();
void StartRootSilentClip(ObjectNode* node);

// Movies and Flash.
int ReleaseDirectShowGraph();
int CloseMciMovie();
int ReleaseFlashControl();
void DestroyFlashWindow();

// Menus: destroys every menu handle of the three menu sets.
void DestroyMenuHandles();
