// The clipboard's text: CP932 on the engine's side, UTF-8 in the backends.
#include "system.h"

#include "headless/clipboard_headless.h"
#include "platform.h"
#include "sdl/sdl_clipboard.h"
#include "text.h"

int SystemClipboardSetText(const std::string& cp932)
{
    const std::string utf8 = TextCp932ToUtf8(cp932);
    // The headless store always reports 0; otherwise the result is whatever SdlClipboardSet
    // returns.
    if (PlatformGetBackend() == PLATFORM_HEADLESS) {
        HeadlessClipboardStore(utf8);
        return 0;
    }
    return SdlClipboardSet(utf8);
}

int SystemClipboardGetText(std::string* cp932)
{
    std::string utf8;
    const bool has = PlatformGetBackend() == PLATFORM_HEADLESS ? HeadlessClipboardLoad(&utf8) : SdlClipboardGet(&utf8);
    // Empty text counts as no text: the answer is 0 and *cp932 keeps its old value, so callers
    // must check the result first.
    if (!has || utf8.empty()) return 0;
    *cp932 = TextUtf8ToCp932(utf8);
    return 1;
}
