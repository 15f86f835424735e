// The edit button's editor launch (command 1033, in its Linux form): the default handler
// of the reported file and the argument vector built from the editor table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "core/errors.h"
#include "shell/editor_launch.h"
#include "platform/process.h"
#include "platform/text.h"
#include "script/types.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "shell/subsystem_calls.h"

namespace {

using Argv = std::vector<std::string>;

// The recorder and the lookup stub are free functions, so what they exchange with the tests lives
// at namespace level and SetUp empties it before each test.
std::vector<Argv> g_spawned;
Argv g_handler;
std::vector<std::string> g_lookedUp;

// Keeps the argument vector and starts no process, so a test can compare it word by word.
int RecordSpawn(const Argv& argv)
{
    g_spawned.push_back(argv);
    return 0;
}

// Notes the path it was asked about and answers whatever the test put in g_handler; an empty
// vector stands for a file with no handler.
Argv StubHandler(const std::string& nativePath)
{
    g_lookedUp.push_back(nativePath);
    return g_handler;
}

// Holds the storage that the engine's script globals point into: the line table, the file name and
// the thread. These members must outlive each report, and TearDown must unhook the globals before
// they go.
struct EditorLaunchTest : ::testing::Test {
    HeadlessPlatform platform;
    GameFolder folder;
    int32_t lines[3] = {1, 12, 30};
    char name[64] = "main.txt";
    // The engine gets this array, whose one entry points at the buffer above, so rewriting the
    // buffer in EnterThread changes the file name it sees.
    char* names[1] = {name};
    ScriptThread thread;

    void SetUp() override
    {
        RegisterSubsystemCalls();
        g_spawned.clear();
        g_lookedUp.clear();
        g_handler.clear();
        ProcessSetSpawnRecorder(RecordSpawn);
        ProcessSetHandlerLookup(StubHandler);
        g_debugFeatures = 1;
    }
    void TearDown() override
    {
        ProcessSetSpawnRecorder(nullptr);
        ProcessSetHandlerLookup(nullptr);
        // These globals point into the fixture, which is destroyed after this, so they would
        // dangle if left set.
        g_currentThread = nullptr;
        g_scriptFileNames = nullptr;
        g_scriptFileCount = 0;
    }

    // A current thread in the script file `logical` (CP932) at line 12.
    void EnterThread(const std::string& logical)
    {
        // The name is cut to fit the 64-byte buffer, its ending zero included; longer test names
        // would no longer match their file.
        std::snprintf(name, sizeof name, "%s", logical.c_str());
        thread.lineTable = lines;
        thread.lineCount = 3;
        g_currentThread = &thread;
        // Instruction 1 indexes the line table, whose entry 1 is 12; this is the 12 in the editor
        // arguments below.
        g_currentInstruction = 1;
        g_scriptFileNames = names;
        g_scriptFileCount = 1;
    }
};

}  // namespace

TEST_F(EditorLaunchTest, TheEditPressStartsTeraPadAtTheLine)
{
    std::string path = folder.Write("main.txt", "text");
    g_handler = {"terapad"};
    EnterThread("main.txt");
    // The press has to be queued first, because the dialog is opened and answered inside the
    // report call.
    HeadlessQueueErrorDialogEdits(1);
    ReportErrorAtLine(100010, 1);
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].editButton, ERROR_EDIT_ENABLED);
    EXPECT_EQ(dialogs[0].editPresses, 1);
    ASSERT_EQ(g_lookedUp.size(), 1u);
    // The lookup gets the native path of the file on disk, not the script's logical name.
    EXPECT_EQ(g_lookedUp[0], path);
    ASSERT_EQ(g_spawned.size(), 1u);
    EXPECT_EQ(g_spawned[0], (Argv{"terapad", "/jl=12", path}));
}

TEST_F(EditorLaunchTest, APathWithABlankAndJapaneseStaysOneArgument)
{
    // The script file "my scripts\シナリオ.txt" (CP932 in the engine, UTF-8 on disk); ソ has the trail 5C.
    std::string logical = "my scripts\\シナリオ.txt";
    // The file is written under the UTF-8 form of the name, while the engine is given the CP932
    // form; the check below shows the backslash turned into a slash on the way.
    std::string path = folder.Write(TextCp932ToUtf8(logical), "text");
    EXPECT_EQ(path, folder.native + "my scripts/" + TextCp932ToUtf8("シナリオ.txt"));
    struct Row {
        Argv handler;
        Argv args;  // after the handler's words; "$" is the path
    } rows[] = {
        {{"/opt/tera/TeraPad.exe"}, {"/jl=12", "$"}},
        {{"terapad"}, {"/jl=12", "$"}},
        {{"EmEditor"}, {"$", "/l", "12"}},
        {{"hidemaru.exe"}, {"/j12", "$"}},
        {{"sakura"}, {"$", "-Y=12"}},
        {{"gedit", "--new-window"}, {"+12", "$"}},
        {{"mousepad"}, {"$"}},
    };
    EnterThread(logical);
    // One report serves all the rows: it remembers the file and line, and each direct call of
    // ErrorDialogProc then acts as another press of the edit button.
    ReportErrorAtLine(100010, 0);
    ASSERT_STREQ(g_errorFile, logical.c_str());
    for (const Row& row : rows) {
        g_spawned.clear();
        g_handler = row.handler;
        EXPECT_EQ(ErrorDialogProc(ERROR_DIALOG_EDIT, nullptr), 0);
        Argv want = row.handler;
        // The expected vector is the handler's own words followed by the row's, so gedit keeps
        // --new-window ahead of +12. A path with a blank must still be a single element.
        for (const std::string& a : row.args) want.push_back(a == "$" ? path : a);
        ASSERT_EQ(g_spawned.size(), 1u) << row.handler[0];
        EXPECT_EQ(g_spawned[0], want) << row.handler[0];
    }
}

// Calls BuildEditorArgv directly, with no dialog or lookup, so each row tests only the choice by
// program name. The name is matched without its folder and as a whole: terapad.exe.bak gets the
// path alone.
TEST_F(EditorLaunchTest, EveryRowOfTheTable)
{
    const std::string p = "/g/my dir/a b.txt";
    struct Row {
        const char* program;
        Argv args;  // "$" is the path
    } rows[] = {
        {"apsaly.exe", {"/j12", "$"}},
        {"EmEditor.exe", {"$", "/l", "12"}},
        {"Ginnie.exe", {"$", "/r12"}},
        {"GinnieFE.exe", {"$", "/r12"}},
        {"Jcref.exe", {"$", "/r12"}},
        {"JmEdit2.exe", {"$/12"}},  // "path"/12 is one argument without its quotes
        {"K2Editor.exe", {"$", "/j12"}},
        {"MIW.exe", {"$+12"}},
        {"oseditor2.exe", {"/j12", "$"}},
        {"otbedit.exe", {"$", "/r12"}},
        {"QXW32.exe", {"-J12", "$"}},
        {"tepa.exe", {"/j12", "$"}},
        {"TeraPad.exe", {"/jl=12", "$"}},
        {"whinny.exe", {"$/12"}},
        {"WZEDITOR.exe", {"$", "/j12"}},
        {"sakura.exe", {"$", "-Y=12"}},
        {"hidemaru.exe", {"/j12", "$"}},
        {"TERAPAD.EXE", {"/jl=12", "$"}},  // without regard to case
        {"wzeditor", {"$", "/j12"}},       // without ".exe"
        {"gedit", {"+12", "$"}},
        {"kate", {"-l", "12", "$"}},
        {"code", {"-g", "$:12"}},
        {"gvim", {"+12", "$"}},
        {"notepad.exe", {"$"}},  // any other: the path alone
        {"xdg-open", {"$"}},
        {"terapad.exe.bak", {"$"}},
    };
    for (const Row& row : rows) {
        Argv want = {std::string("/usr/bin/") + row.program};
        for (const std::string& a : row.args) {
            std::string arg = a;
            // Here the placeholder may sit inside a word, so it is replaced in place: "$:12"
            // becomes "/g/my dir/a b.txt:12", still one argument.
            size_t at = arg.find('$');
            if (at != std::string::npos) arg.replace(at, 1, p);
            want.push_back(arg);
        }
        EXPECT_EQ(BuildEditorArgv({std::string("/usr/bin/") + row.program}, p, 12), want) << row.program;
    }
    // Shell and quoting characters in a path stay data.
    const std::string odd = "/g/\"q\" $(x) ;|&.txt";
    EXPECT_EQ(BuildEditorArgv({"EmEditor.exe"}, odd, 3), (Argv{"EmEditor.exe", odd, "/l", "3"}));
    EXPECT_EQ(BuildEditorArgv({"code", "--unity-launch"}, odd, 3),
              (Argv{"code", "--unity-launch", "-g", odd + ":3"}));
    // With no handler words there is nothing to run, so the result is empty rather than a vector
    // holding only the path.
    EXPECT_EQ(BuildEditorArgv({}, p, 3), Argv{});
}

// The desktop entry asks for a terminal, so the vector starts with the terminal and -e, and the
// editor's own words follow. The path keeps its semicolon and $(x) as one argument, and the %F of
// the entry does not appear.
TEST_F(EditorLaunchTest, AnEditorOfTheTerminalRunsInsideTheTerminalAtTheLine)
{
    const std::string path = folder.Write("a;b $(x).txt", "text");
    FakeDesktop desktop(folder.native, "vim %F", true);
    const std::string terminal = desktop.AddRecorder("xterm");
    // Removing the stub makes the real lookup read the fake desktop; the spawn recorder stays in
    // place, so still nothing is started.
    ProcessSetHandlerLookup(nullptr);  // the desktop's own entry, with its Terminal key
    EnterThread("a;b $(x).txt");
    ReportErrorAtLine(100010, 0);
    EXPECT_EQ(ErrorDialogProc(ERROR_DIALOG_EDIT, nullptr), 0);
    ASSERT_EQ(g_spawned.size(), 1u);
    EXPECT_EQ(g_spawned[0], (Argv{terminal, "-e", "vim", "+12", path}));
}

TEST_F(EditorLaunchTest, NothingHappensWithoutAHandler)
{
    folder.Write("main.txt", "text");
    g_handler = {};
    EnterThread("main.txt");
    // Two presses in one dialog must give two lookups, so an empty answer is not remembered, and
    // the dialog stays usable after the first press.
    HeadlessQueueErrorDialogEdits(2);
    ReportErrorAtLine(100010, 1);
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);  // nothing reported
    EXPECT_EQ(dialogs[0].editPresses, 2);
    EXPECT_EQ(g_lookedUp.size(), 2u);
    EXPECT_TRUE(g_spawned.empty());
    // No file remembered: the edit does nothing at all.
    ReportError(100010, 0);
    // The lookup count staying at 2 shows that this press stops before it even asks for a handler.
    EXPECT_EQ(ErrorDialogProc(ERROR_DIALOG_EDIT, nullptr), 0);
    EXPECT_EQ(g_lookedUp.size(), 2u);
}
