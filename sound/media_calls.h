// Runs a media command's work on the main thread, where every movie and Flash object is used, and
// answers what the work answered. The calling script thread waits.
#pragma once
#include "platform/sync.h"

inline int RunMediaWorkOnMainThread(int (*work)())
{
    struct Call {
        int (*work)();
        int answer;
    } call{work, 0};
    RunOnMainThread([](void* ctx) { auto* c = static_cast<Call*>(ctx); c->answer = c->work(); }, &call);
    return call.answer;
}
