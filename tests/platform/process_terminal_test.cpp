// Default applications whose desktop entry says Terminal=true: they start inside a terminal emulator,
// "TERMINAL -e PROGRAM ARGS...", as an argument vector. Checked on a desktop of the test's own with
// terminal programs that write down the argument vector they were given.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/game_folder.h"

namespace {

using Argv = std::vector<std::string>;

// The file handed to the editor: blanks and shell characters that a shell line would act on.
const char TRICKY_NAME[] = "a;b $(x) `y` 'q'.txt";

// One row of the table: what TERMINAL holds, which terminal programs exist on PATH, and which of
// them must be picked.
struct TerminalChoice {
    const char* name;
    const char* terminalVariable;  // null: unset; "@" stands for the desktop's folder
    std::vector<const char*> onPath;
    const char* chosen;  // the terminal's path, "@" standing for the desktop's folder
};

// Only a leading "@" is replaced, and no slash is added, so the root must end in one: "@bin/xterm"
// becomes the root followed by "bin/xterm".
std::string Expand(const std::string& text, const std::string& root)
{
    return !text.empty() && text[0] == '@' ? root + text.substr(1) : text;
}

TEST(ProcessInTerminal, TakesTheUsersTerminalThenTheSystemsThenTheKnownList)
{
    // Where the built-in list decides, the programs are given in another order than the expected
    // one: konsole must win although rxvt is named first.
    const std::vector<TerminalChoice> cases = {
        {"TERMINAL as a path with a blank", "@my term/run", {"xterm"}, "@my term/run"},
        {"TERMINAL as a name on PATH", "myterm", {"x-terminal-emulator", "myterm"}, "@bin/myterm"},
        {"TERMINAL is one word, never a shell line", "myterm -x", {"myterm", "xterm"}, "@bin/xterm"},
        {"TERMINAL names nothing", "missing-term", {"uxterm"}, "@bin/uxterm"},
        {"x-terminal-emulator before the list", nullptr, {"xterm", "x-terminal-emulator"}, "@bin/x-terminal-emulator"},
        {"the list in its order", nullptr, {"rxvt", "konsole", "alacritty"}, "@bin/konsole"},
        {"an empty TERMINAL counts as unset", "", {"urxvt"}, "@bin/urxvt"},
    };
    for (const TerminalChoice& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and desktop for every row, so terminals made for an earlier row cannot be
        // found by a later one.
        GameFolder game;
        FakeDesktop desktop(game.native, "vim %f", true);
        for (const char* name : c.onPath) desktop.AddRecorder(name);
        // Null leaves the variable alone, while an empty string is really set; the last row
        // depends on that difference.
        if (c.terminalVariable) {
            const std::string value = Expand(c.terminalVariable, desktop.root);
            // A value with a slash is a path, so a recorder is made at that very place, outside
            // the PATH folder. A bare name gets none here, which is why "missing-term" leads
            // nowhere.
            if (value.find('/') != std::string::npos) {
                std::filesystem::create_directories(std::filesystem::path(value).parent_path());
                desktop.AddRecorder("", value);
            }
            desktop.environment.Set("TERMINAL", value);
        }
        // The words are compared one by one, so a path with a blank must arrive as a single
        // argument.
        EXPECT_EQ(ProcessInTerminal({"vim", "+3", "/a b/c.txt"}),
                  (Argv{Expand(c.chosen, desktop.root), "-e", "vim", "+3", "/a b/c.txt"}));
    }
}

TEST(ProcessShellOpen, ADocumentOfATerminalProgramOpensInTheTerminal)
{
    GameFolder game;
    // The quotes in the entry hold "--cmd=set nu" together as one word and are then dropped; %f
    // gives way to the file's path.
    FakeDesktop desktop(game.native, "myvim \"--cmd=set nu\" -p %f", true);
    const std::string terminal = desktop.AddRecorder("xterm");
    const std::string file = game.Write(TRICKY_NAME, "text");
    ASSERT_EQ(ProcessShellOpen(file, "", false), 0);
    // The terminal itself writes the record after it has been started, so the test has to wait for
    // it.
    EXPECT_EQ(desktop.WaitForRecord(), (Argv{terminal, "-e", "myvim", "--cmd=set nu", "-p", file}))
        << "the terminal did not run, or not with these words";
}

TEST(ProcessShellOpen, AnEntryWithoutTerminalStartsTheProgramItself)
{
    GameFolder game;
    FakeDesktop desktop(game.native, "myview --page=1 %f", false);
    const std::string viewer = desktop.AddRecorder("myview");
    // A terminal is available here, so its absence from the record is due to the entry and not to
    // a lack of terminals.
    desktop.AddRecorder("xterm");
    const std::string file = game.Write(TRICKY_NAME, "text");
    ASSERT_EQ(ProcessShellOpen(file, "", false), 0);
    EXPECT_EQ(desktop.WaitForRecord(), (Argv{viewer, "--page=1", file}));
}

// Filled by the recorder below, whose lambda captures nothing and so needs a place outside the
// test.
std::vector<Argv> g_started;

TEST(ProcessShellOpen, WithoutATerminalNothingStartsAndOneLineSaysSo)
{
    GameFolder game;
    // No recorder program is added, so this desktop offers no terminal to find.
    FakeDesktop desktop(game.native, "vim %f", true);
    const std::string file = game.Write("notes.txt", "text");
    g_started.clear();
    ProcessSetSpawnRecorder([](const Argv& argv) {
        g_started.push_back(argv);
        return 0;
    });
    testing::internal::CaptureStderr();
    const int opened = ProcessShellOpen(file, "", false);
    const std::string said = testing::internal::GetCapturedStderr();
    // Taken out before the checks, so it does not catch the starts of later tests.
    ProcessSetSpawnRecorder(nullptr);
    EXPECT_EQ(opened, -1);
    EXPECT_TRUE(g_started.empty()) << "something was started";
    EXPECT_NE(said.find("no terminal program found to run vim"), std::string::npos) << said;
    // One newline means one line, so the failure is neither repeated nor followed by a second
    // message.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // Asking for the command without starting it must agree: with no terminal there is no command
    // to give.
    EXPECT_TRUE(ProcessHandlerCommand(file).empty());
}

}  // namespace
