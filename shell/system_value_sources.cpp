// The system values of the shell's state (machine facts, drops, window requests, last key, button and
// menu command) and of the message text, as the script machine's system variables read and write them.
#include "shell/system_value_sources.h"

#include <cstring>

#include "graphics/message_text.h"
#include "script/system_value_calls.h"
#include "shell/engine_window.h"
#include "shell/process_shell.h"

namespace {

int64_t ReadInt(int32_t id)
{
    switch (id) {
    case 2: return g_osVersionCode;
    case 15: return g_droppedFileCount;
    case 79: return g_desktopBpp;
    case 82: case 83: case 84: case 85: return g_windowRequests[id - 82];
    case 97: return g_lastMenuCommand;
    case 110: return g_lastKeyDown;
    case 111: return g_lastMouseButton;
    default: return 0;
    }
}

void StoreInt(int32_t id, int64_t value)
{
    switch (id) {
    case 15: g_droppedFileCount = int32_t(value); break;
    case 82: case 83: case 84: case 85: g_windowRequests[id - 82] = uint8_t(value); break;
    case 97: g_lastMenuCommand = value; break;
    case 110: g_lastKeyDown = int32_t(value); break;
    case 111: g_lastMouseButton = int32_t(value); break;
    default: break;
    }
}

void CopyBounded(char* to, size_t size, const char* from, size_t fromSize)
{
    size_t n = strnlen(from, fromSize);
    if (n > size - 1) n = size - 1;
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// A written count may exceed the files held: both bound the index.
int DroppedFile(int32_t n, char* buffer, size_t size)
{
    if (n < 0 || n >= g_droppedFileCount || size_t(n) >= g_droppedFiles.size()) return -1;
    const std::string& file = g_droppedFiles[size_t(n)];
    CopyBounded(buffer, size, file.c_str(), file.size());
    return 0;
}

char* MessageBufferOf(int32_t id)
{
    if (!g_messageText) return nullptr;
    return id == 87 ? g_messageText->text : g_messageText->ops;
}

void ReadMessage(int32_t id, char* buffer, size_t size)
{
    const char* from = MessageBufferOf(id);
    if (from) CopyBounded(buffer, size, from, MESSAGE_BUFFER);
}

void StoreMessage(int32_t id, const char* text)
{
    char* to = MessageBufferOf(id);
    if (to) CopyBounded(to, MESSAGE_BUFFER, text, MESSAGE_BUFFER - 1);
}

}  // namespace

void RegisterSystemValueSources()
{
    SystemValueCalls calls;
    calls.readInt = ReadInt;
    calls.storeInt = StoreInt;
    calls.droppedFile = DroppedFile;
    calls.readMessage = ReadMessage;
    calls.storeMessage = StoreMessage;
    SetSystemValueCalls(calls);
}
