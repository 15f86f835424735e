// The system values that layers above the script machine own (the shell's window, pointer and drop
// state, the graphics layer's message text), reached through calls those layers register at start-up.
// Without a registration an integer reads 0, a text reads empty and a store changes nothing.
#pragma once
#include <cstddef>
#include <cstdint>

struct SystemValueCalls {
    // Integer ids 2, 15, 79, 82..85, 97, 110 and 111.
    int64_t (*readInt)(int32_t id) = nullptr;
    // The writable ones among them (15, 82..85, 97, 110, 111), the value already cut to the target's width.
    void (*storeInt)(int32_t id, int64_t value) = nullptr;
    // Dropped file n (text 14) into the buffer of `size` bytes: 0, or -1 when n is not below the count
    // nor among the files held.
    int (*droppedFile)(int32_t n, char* buffer, size_t size) = nullptr;
    // The message text's text (87) or character-operation (88) buffer, read into or stored from a text.
    void (*readMessage)(int32_t id, char* buffer, size_t size) = nullptr;
    void (*storeMessage)(int32_t id, const char* text) = nullptr;
};

void SetSystemValueCalls(const SystemValueCalls& calls);
const SystemValueCalls& CurrentSystemValueCalls();
