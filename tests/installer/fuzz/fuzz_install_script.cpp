// Fuzzes the installer's tokenizer and its script parser. The first byte chooses the reader: the tokenizer
// with a token limit, or the whole parse of the rest as an install.ist.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "installer/setup_controller.h"
#include "installer/text_buffer.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

static std::string g_scriptPath;

static void RemoveScriptFile() { std::remove(g_scriptPath.c_str()); }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlatformInitWith(PLATFORM_HEADLESS);
    g_scriptPath = "/tmp/orvane-fuzz-" + std::to_string(getpid()) + ".ist";
    std::atexit(RemoveScriptFile);
    return 0;
}

static void FuzzTokens(const uint8_t* data, size_t size, int maxLen)
{
    TextBuffer buffer;
    if (!buffer.AllocTextBuffer(int(size))) return;
    if (size) std::memcpy(buffer.data, data, size);
    std::unique_ptr<char[]> token(new char[size_t(maxLen)]);
    for (;;) {
        int before = buffer.pos;
        buffer.ReadToken(token.get(), maxLen);
        if (std::strlen(token.get()) >= size_t(maxLen)) std::abort();
        if (buffer.IsAtEnd()) break;
        if (buffer.pos <= before) std::abort();  // every call moves on or meets the end
    }
}

// The controller is several megabytes: allocating one for each input cost more in page faults than the parse
// itself (under ASan each freed one also waits in the quarantine), so every input builds its controller anew
// in this one buffer.
alignas(SetupController) static unsigned char g_setupStorage[sizeof(SetupController)];

static void FuzzParse(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(g_scriptPath.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    SetupController* setup = new (g_setupStorage) SetupController();
    int result = setup->ParseInstallScript(g_scriptPath.c_str());
    if (result != 0 && result != 1) std::abort();
    if (result == 1 && setup->mode != MODE_MENU_MODE) std::abort();
    if (setup->lastPage >= MAX_PAGES || setup->lastText >= MAX_TEXTS) std::abort();
    setup->~SetupController();
    HeadlessClearDialogs();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static const int LIMITS[] = {2, 3, 260, 1000};
    uint8_t choice = data[0];
    if (choice < 0x80) FuzzParse(data + 1, size - 1);
    else FuzzTokens(data + 1, size - 1, LIMITS[choice % 4]);
    return 0;
}
