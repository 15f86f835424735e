// The script scheduler: one pass over the script-thread tree, and the debug corner check it makes
// between handlers.
#pragma once
#include <cstdint>

struct ObjectNode;
struct ScriptThread;

// Scheduler passes run so far (a frame with re-runs advances it several times): the frame counts them, a
// thread runs at most once per pass.
extern uint64_t g_frameCounter;
// Set by the thread commands to ask for another scheduler pass in the same frame.
extern int32_t g_rerunScheduler;

// Runs every runnable thread under the node at most once in this pass, children with the highest sort
// keys first, folders recursively. 0.
uint8_t RunScriptThreads(ObjectNode* root);

// Handler calls made with the debug features on, and the screen corners the pointer has touched (bits
// 1, 2, 4, 8: top left, bottom left, top right, bottom right).
extern uint64_t g_debugHandlerCount;
extern uint8_t g_debugCornerBits;
// Counts one handler call; every 1024th looks at the pointer and, with all four corners touched, asks
// whether to quit.
void CheckDebugCorners();

// The message text's continuation, called for each thread before its waits and instructions in a pass:
// the graphics layer registers it at start-up; without it nothing is called.
using MessageTextContinuation = int (*)(ScriptThread* thread);
void SetMessageTextContinuation(MessageTextContinuation continuation);
