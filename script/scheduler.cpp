// The scheduler pass. Children are taken by position, counted from the first child anew for every
// position from the count read at the start down to 1, so that a list a handler changes is walked as
// it stands; each thread runs once per pass, honours its waits and runs until a handler ends its slice.
#include "script/scheduler.h"

#include "core/config.h"
#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/input.h"
#include "script/focus_pause.h"
#include "script/instruction_forms.h"
#include "script/project.h"

uint64_t g_frameCounter = 0;
int32_t g_rerunScheduler = 0;
uint64_t g_debugHandlerCount = 0;
uint8_t g_debugCornerBits = 0;
ScriptThread* g_currentThread = nullptr;
ObjectNode* g_currentThreadNode = nullptr;
int32_t g_currentInstruction = 0;

namespace {

MessageTextContinuation g_messageTextContinuation = nullptr;

constexpr char CORNER_TITLE[] = "[デバッグ機能]";
constexpr char CORNER_TEXT[] = "マウスによる画面四隅への移動を検出しました。\n\n強制的に終了します。よろしいですか？";

// True once the thread's waits are over (a wait of n passes resumes on the n-th following pass).
bool WaitOver(ScriptThread* t)
{
    if (t->waitFrames != 0) t->waitFrames--;
    if (t->waitUntil != 0 && int32_t(ClockNowMs() - t->waitUntil) >= 0) t->waitUntil = 0;
    return t->waitFrames == 0 && t->waitUntil == 0;
}

void RunInstructions(ScriptThread* t)
{
    int result = 0;
    while (!g_quitRequested && result == 0) {
        if (RunInstructionForms(t) != 0 || g_quitRequested) break;
        const int32_t ip = t->ip;
        if (ip < 0 || ip >= t->lineCount) {
            ReportErrorF(ERR_UNKNOWN_COMMAND, 1);
            return;
        }
        t->ip = ip + 1;
        g_currentInstruction = ip;
        const int table = (g_runWhileInactive || !g_pausedByFocus) ? 1 : 0;
        result = t->handlerTables[table][ip]();
        if (g_debugFeatures) CheckDebugCorners();
    }
}

void RunThread(ObjectNode* node, ScriptThread* t)
{
    g_currentThread = t;
    g_currentThreadNode = node;
    if (t->lastRunFrame == g_frameCounter) return;
    t->lastRunFrame = g_frameCounter;
    if (g_messageTextContinuation) g_messageTextContinuation(t);
    if (t->waitingForText) return;
    if (!WaitOver(t)) return;
    // A thread that was never bound to a file has nothing to run.
    if (!t->handlerTables[0] || !t->handlerTables[1]) return;
    RunInstructions(t);
}

}  // namespace

uint8_t RunScriptThreads(ObjectNode* root)
{
    if (!root) return 0;
    const int32_t count = root->childCount;
    // The child at position p is its neighbour's previous sibling as long as no list has changed since
    // the neighbour was found; after a change it is counted from the first child again.
    ObjectNode* found = count > 0 ? root->lastChild : nullptr;
    uint64_t foundAt = g_treeChangeCount;
    for (int32_t p = count; p >= 1; p--) {
        ObjectNode* child = nullptr;
        if (p == count) child = found;
        else if (found && foundAt == g_treeChangeCount) child = found->prevSibling;
        else child = GetNthChildNode(root, p);
        found = child;
        foundAt = g_treeChangeCount;
        if (!child) continue;
        ScriptThread* t = static_cast<ScriptThread*>(child->payload);
        if (!t || (t->enabled & t->enabled2) == 0) continue;
        if (child->isFolder) {
            RunScriptThreads(child);
            continue;
        }
        RunThread(child, t);
        g_currentThread = nullptr;
        g_currentThreadNode = nullptr;
        g_currentInstruction = 0;
    }
    return 0;
}

void CheckDebugCorners()
{
    g_debugHandlerCount++;
    if (g_debugHandlerCount % 1024 != 0) return;
    int x = 0, y = 0;
    if (CursorGetPosition(&x, &y) != 0) return;
    const int w = g_monitorSize[0], h = g_monitorSize[1];
    if (x <= 8 && y <= 8) g_debugCornerBits |= 1;
    else if (x <= 8 && y >= h - 9) g_debugCornerBits |= 2;
    else if (x >= w - 9 && y <= 8) g_debugCornerBits |= 4;
    else if (x >= w - 9 && y >= h - 9) g_debugCornerBits |= 8;
    if (g_debugCornerBits != 15) return;
    g_debugCornerBits = 0;
    if (DialogMessageBox(CORNER_TITLE, CORNER_TEXT, DIALOG_YES_NO, DIALOG_ICON_INFORMATION) == DIALOG_ANSWER_YES)
        g_quitRequested = 1;
}

void SetMessageTextContinuation(MessageTextContinuation continuation) { g_messageTextContinuation = continuation; }
