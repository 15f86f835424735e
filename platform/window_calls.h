// Window and pointer calls run on the main thread; from another thread they are carried out there while
// the caller waits. Internal to platform/.
#pragma once
#include "platform.h"
#include "sync.h"

template <class F>
void OnMainThread(F&& call)
{
    if (PlatformIsMainThread()) {
        call();
        return;
    }
    RunOnMainThread([](void* ctx) { (*static_cast<F*>(ctx))(); }, &call);
}

// The same for a call that answers a value.
template <class F>
auto OnMainThreadValue(F&& call)
{
    decltype(call()) result{};
    OnMainThread([&] { result = call(); });
    return result;
}
