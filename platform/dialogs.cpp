// Dialogs run on the main thread; a caller on another thread waits while the main thread shows them.
#include "dialogs.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "backend.h"
#include "headless/run_report.h"
#include "events.h"
#include "platform.h"
#include "process.h"
#include "sync.h"
#include "text.h"

namespace {

// The arguments and the answer of one message box, bundled because RunOnMainThread passes a single
// pointer. It lives on the stack of DialogMessageBox, which reads the answer after that call has
// returned.
struct MessageBoxCall {
    const char* caption;
    const char* text;
    DialogButtons buttons;
    DialogIcon icon;
    int defaultButton;
    int answer;
};

void RunMessageBox(void* ctx)
{
    auto* call = static_cast<MessageBoxCall*>(ctx);
    call->answer = Backend().messageBox(call->caption, call->text, call->buttons, call->icon, call->defaultButton);
    // Noted only after the box has closed, because the note includes the answer.
    if (PlatformGetBackend() != PLATFORM_HEADLESS)
        ReportNoteShownDialog("message-box", call->caption, call->text, call->answer);
}

// The error dialog's description with its edit handler counting the presses for the run report.
struct CountedErrorDialog {
    ErrorDialogDesc desc;
    int edits = 0;
};

void OnCountedEdit(void* ctx)
{
    auto* counted = static_cast<CountedErrorDialog*>(ctx);
    // The press is counted first, then handed to the caller's own handler with the caller's own
    // ctx, since the ctx received here is the counter.
    counted->edits++;
    if (counted->desc.onEdit) counted->desc.onEdit(counted->desc.ctx);
}

void RunErrorDialog(void* ctx)
{
    const auto* desc = static_cast<const ErrorDialogDesc*>(ctx);
    if (PlatformGetBackend() == PLATFORM_HEADLESS) {
        Backend().showError(*desc);
        return;
    }
    CountedErrorDialog counted{*desc};
    // The backend gets a changed copy, while counted.desc keeps the original handler and ctx for
    // OnCountedEdit to call. Both live on this stack frame, which lasts as long as showError runs.
    ErrorDialogDesc shown = *desc;
    shown.onEdit = OnCountedEdit;
    shown.ctx = &counted;
    Backend().showError(shown);
    ReportNoteShownDialog("error", desc->title, desc->text, counted.edits);
}

struct ChooserCall {
    const char* title;
    const std::string* start;
    std::string* chosen;
    int answer;
};

void RunChooser(void* ctx)
{
    auto* call = static_cast<ChooserCall*>(ctx);
    call->answer = Backend().chooseFolder(call->title, *call->start, *call->chosen);
}

bool DesktopIsKde()
{
    // A substring test, so KDE is also found inside a list such as "a:KDE". An unset variable
    // counts as another desktop.
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return desktop && std::strstr(desktop, "KDE") != nullptr;
}

}  // namespace

int DialogMessageBox(const char* caption, const char* text, DialogButtons buttons, DialogIcon icon,
                     int defaultButton)
{
    // Only a null text is replaced here; a null caption goes on to the backend as null.
    MessageBoxCall call{caption, text ? text : "", buttons, icon, defaultButton, 0};
    RunOnMainThread(RunMessageBox, &call);
    return call.answer;
}

int DialogDefaultButtonIndex(int defaultButton, int count)
{
    // A default of 3 in a box of three buttons gives index 2; 3 in a box of two, or any number
    // outside 2 and 3, gives 0.
    return defaultButton >= 2 && defaultButton <= 3 && defaultButton <= count ? defaultButton - 1 : 0;
}

void DialogShowError(const ErrorDialogDesc& desc)
{
    RunOnMainThread(RunErrorDialog, const_cast<ErrorDialogDesc*>(&desc));
}

int DialogRunChooserProgram(const std::string& titleUtf8, const std::string& start, std::string& chosen)
{
    std::string folder = start;
    // The slash makes zenity open inside the folder instead of taking its last part as a name in
    // the parent. An empty start stays empty, as a slash alone would name the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::vector<std::string> zenity = {"zenity", "--file-selection", "--directory", "--title=" + titleUtf8,
                                             "--filename=" + folder};
    const std::vector<std::string> kdialog = {"kdialog", "--getexistingdirectory", start, "--title", titleUtf8};
    std::vector<const std::vector<std::string>*> order = {&zenity, &kdialog};
    if (DesktopIsKde()) std::swap(order[0], order[1]);
    for (const std::vector<std::string>* argv : order) {
        std::string output;
        int status = 0;
        // Only a program that could not be run lets the next one try. A nonzero exit status ends
        // the search, so a user who cancels is not asked again by the second chooser.
        if (ProcessRunAndWait(*argv, {}, &output, &status) != 0) continue;
        if (status != 0) return 0;
        // Without a newline find gives npos and the whole output is taken. An empty first line
        // counts as a cancel.
        chosen = output.substr(0, output.find('\n'));
        return chosen.empty() ? 0 : 1;
    }
    return -1;
}

// The chooser program runs on a thread of its own while the main thread keeps the windows shown.
struct ProgramCall {
    std::string title, start, chosen;
    int answer = -1;
    std::atomic<bool> done{false};
};

bool ProgramDone(void* ctx) { return static_cast<ProgramCall*>(ctx)->done.load(); }

int DialogChooseFolder(const char* title, const std::string& start, std::string& chosen)
{
    chosen.clear();
    if (PlatformGetBackend() != PLATFORM_HEADLESS) {
        ProgramCall program;
        program.title = TextCp932ToUtf8(title ? title : "");
        program.start = start;
        // The thread works on `program` by reference, so the join below must come before that
        // object goes out of scope.
        std::thread runner([&program] {
            program.answer = DialogRunChooserProgram(program.title, program.start, program.chosen);
            // Set after the answer and before the wake: a ProgramDone test made after the wake
            // then finds it true, where the reverse order could leave the main thread waiting
            // again.
            program.done = true;
            EventsWake();
        });
        // Only the main thread serves windows meanwhile; a caller on another thread goes straight
        // to the join.
        if (PlatformIsMainThread()) Backend().serveWhile(ProgramDone, &program);
        runner.join();
        chosen = program.chosen;
        // An answer of -1 means neither program started, and control falls through to the
        // backend's own chooser.
        if (program.answer >= 0) return program.answer;
    }
    ChooserCall call{title ? title : "", &start, &chosen, 0};
    RunOnMainThread(RunChooser, &call);
    if (call.answer != 1) chosen.clear();
    return call.answer == 1 ? 1 : 0;
}
