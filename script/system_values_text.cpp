// System texts by sub-index n: command-line words, dropped files, start parameters, folders, the message
// text's buffers, the current thread's name, a one-byte text and the trees' base paths.
#include <cstring>

#include "core/config.h"
#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "resource/save_format.h"
#include "script/system_value_calls.h"
#include "script/system_values_flow.h"
#include "script/types.h"
#include "script/variables.h"

namespace {

// Leaves the buffer untouched for a null text, so it relies on GetSystemString having emptied it.
// At most size - 1 bytes are looked at, so a long source is not read to its end: size 4 turns
// "abcdef" into "abc".
void CopyOut(char* buffer, size_t size, const char* text)
{
    if (!text) return;
    const size_t n = strnlen(text, size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

void DroppedFile(int32_t n, char* buffer, size_t size)
{
    const SystemValueCalls& calls = CurrentSystemValueCalls();
    if (calls.droppedFile && calls.droppedFile(n, buffer, size) == 0) return;
    // A failed call may have written part of a name, so the text is emptied again before the error
    // is reported. A missing registration takes the same path.
    buffer[0] = '\0';
    ReportErrorAtLine(ERR_DROPPED_FILE_INDEX, 1);
}

void MessageBuffer(int32_t id, char* buffer, size_t size)
{
    const SystemValueCalls& calls = CurrentSystemValueCalls();
    if (calls.readMessage) calls.readMessage(id, buffer, size);
    // Ends the text within the buffer whatever the registered call wrote. Without a registration
    // the text stays empty.
    buffer[size - 1] = '\0';
}

const char* StartText(int32_t n)
{
    const ScriptThread* t = g_currentThread;
    // The pointer leads into the thread's own string and holds only while that string is
    // unchanged; the caller copies it at once.
    return t && n >= 1 && n <= THREAD_PARAMS ? t->threadTextParam[n - 1].c_str() : nullptr;
}

const char* BasePath(int tree) { return g_treeBasePaths[tree]; }

}  // namespace

int GetSystemString(int32_t id, int32_t n, char* buffer, size_t size)
{
    // Later steps write buffer[0] and compute size - 1, so neither a null buffer nor a size of 0
    // may get past here.
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    if (GetFlowSystemString(id, n, buffer, size)) return 0;
    switch (id) {
    case 12:
        // Slots count from 0 here, unlike the start parameters of id 60.
        if (n >= 0 && n < COMMAND_LINE_SLOTS) CopyOut(buffer, size, g_commandLineArgs[n]);
        break;
    case 14: DroppedFile(n, buffer, size); break;
    case 60: CopyOut(buffer, size, StartText(n)); break;
    case 71: CopyOut(buffer, size, g_baseFolder); break;
    case 72: CopyOut(buffer, size, g_projectFolder); break;
    case 73: CopyOut(buffer, size, g_saveFolderPrefix); break;
    case 74: CopyOut(buffer, size, g_appDataFolder); break;
    case 75: CopyOut(buffer, size, g_documentsFolder); break;
    case 87: case 88: MessageBuffer(id, buffer, size); break;
    case 92:
        // A one-byte text of the sub-index's low byte (empty for 0).
        if (size > 1) {
            // Higher bits are dropped, so 65 and 321 both give "A". With a size of 1 only the
            // terminator fits and the text stays empty.
            buffer[0] = char(uint8_t(n));
            buffer[1] = '\0';
        }
        break;
    case 93: CopyOut(buffer, size, BasePath(TREE_LAYERS)); break;
    case 94: CopyOut(buffer, size, BasePath(TREE_SOUNDS)); break;
    case 95: CopyOut(buffer, size, BasePath(TREE_THREADS)); break;
    case 96: CopyOut(buffer, size, BasePath(TREE_MENUS)); break;
    default: break;
    }
    // The result is 0 on every path, even after a reported dropped-file error, so it tells a
    // caller nothing about success.
    return 0;
}
