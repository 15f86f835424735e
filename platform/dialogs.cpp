// Dialogs run on the main thread; a caller on another thread waits while the main thread shows them.
#include "dialogs.h"

#include "backend.h"
#include "sync.h"

namespace {

struct MessageBoxCall {
    const char* caption;
    const char* text;
    DialogButtons buttons;
    DialogIcon icon;
    int answer;
};

void RunMessageBox(void* ctx)
{
    auto* call = static_cast<MessageBoxCall*>(ctx);
    call->answer = Backend().messageBox(call->caption, call->text, call->buttons, call->icon);
}

void RunErrorDialog(void* ctx) { Backend().showError(*static_cast<const ErrorDialogDesc*>(ctx)); }

}  // namespace

int DialogMessageBox(const char* caption, const char* text, DialogButtons buttons, DialogIcon icon)
{
    MessageBoxCall call{caption, text ? text : "", buttons, icon, 0};
    RunOnMainThread(RunMessageBox, &call);
    return call.answer;
}

void DialogShowError(const ErrorDialogDesc& desc)
{
    RunOnMainThread(RunErrorDialog, const_cast<ErrorDialogDesc*>(&desc));
}
