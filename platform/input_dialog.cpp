// The text-input dialog runs on the main thread; a caller on another thread waits while it is shown.
#include "input_dialog.h"

#include "backend.h"
#include "sync.h"

namespace {

struct InputCall {
    const InputDialogDesc* desc;
    std::string* result;
    int answer;
};

void RunInputDialog(void* ctx)
{
    auto* call = static_cast<InputCall*>(ctx);
    call->answer = Backend().inputText(*call->desc, *call->result);
}

}  // namespace

int DialogInputText(const InputDialogDesc& desc, std::string& result)
{
    InputCall call{&desc, &result, -1};
    RunOnMainThread(RunInputDialog, &call);
    return call.answer;
}
