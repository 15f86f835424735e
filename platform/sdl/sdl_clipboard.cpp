#include "sdl_clipboard.h"

#include <SDL.h>

#include "../sync.h"

namespace {

struct ClipboardCall {
    std::string text;
    int result = 0;
};

void SetOnMain(void* ctx)
{
    ClipboardCall& call = *static_cast<ClipboardCall*>(ctx);
    call.result = SDL_SetClipboardText(call.text.c_str()) == 0 ? 0 : -1;
    // SDL's x11 driver only queues its claim of the selection; its pump flushes the X connection, so
    // other programs find the text from now on. The events it gathers wait in SDL's queue.
    if (call.result == 0) SDL_PumpEvents();
}

void GetOnMain(void* ctx)
{
    ClipboardCall& call = *static_cast<ClipboardCall*>(ctx);
    call.result = 0;
    if (!SDL_HasClipboardText()) return;
    char* text = SDL_GetClipboardText();
    if (!text) return;
    call.text = text;
    SDL_free(text);
    call.result = call.text.empty() ? 0 : 1;
}

}  // namespace

int SdlClipboardSet(const std::string& utf8)
{
    ClipboardCall call{utf8};
    RunOnMainThread(SetOnMain, &call);
    return call.result;
}

bool SdlClipboardGet(std::string* utf8)
{
    ClipboardCall call;
    RunOnMainThread(GetOnMain, &call);
    if (call.result != 1) return false;
    *utf8 = std::move(call.text);
    return true;
}
