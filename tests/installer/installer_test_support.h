// Helpers of the installer tests: a temporary folder for scripts and files, the installer object on the
// heap (it is several megabytes), and the dialogs the headless platform recorded.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "installer/installer.h"
#include "installer/setup_controller.h"
#include "tests/support/child_process.h"
#include "tests/support/headless.h"
#include "tests/support/install_script_writer.h"

struct TempFolder {
    std::string path;  // native, ends in '/'
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-installer-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) std::abort();
        path = std::string(buffer.data()) + "/";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string WriteRaw(const std::string& name, std::string_view bytes) const
    {
        std::string file = path + name;
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }
    std::string WriteScript(std::u8string_view utf8, const std::string& name = "install.ist") const
    {
        std::string file = path + name;
        if (!WriteInstallScript(file, utf8)) std::abort();
        return file;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(path + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// The headless platform with no dialogs recorded yet.
struct RecordingPlatform : HeadlessPlatform {
    RecordingPlatform() { HeadlessClearDialogs(); }
};

inline std::unique_ptr<SetupController> NewSetup() { return std::make_unique<SetupController>(); }

// Parses a script written from UTF-8 text.
inline int ParseText(SetupController& setup, const TempFolder& folder, std::u8string_view utf8)
{
    return setup.ParseInstallScript(folder.WriteScript(utf8).c_str());
}

// A script that passes every check, for tests that change one thing in it.
inline constexpr char8_t MINIMAL_PAGE[] =
    u8"#PAGE 10 \"Title\"\n#MENU\n#EXIT \"Quit\" \"Leave\"\n#ENDMENU\n#PANE\n#DISP \"text\"\n#ENDPANE\n#ENDPAGE\n";

// The user's folders of a start inside a test folder: the home, the XDG data folder, $TMPDIR (no
// $XDG_RUNTIME_DIR) and a set of single-instance locks of its own.
inline void IsolateUserFolders(const TempFolder& root)
{
    std::filesystem::create_directories(root.path + "home/.local/share");
    std::filesystem::create_directories(root.path + "tmp");
    setenv("HOME", (root.path + "home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", (root.path + "tmp").c_str(), 1);
    setenv("ORVANE_INSTANCE_NAMESPACE", root.path.c_str(), 1);
}

// Runs the program's entry with the arguments (the program's name first) in a folder; its result.
inline int RunWinMainIn(const std::string& folder, SetupController& setup, std::vector<std::string> args)
{
    char previous[4096];
    if (!getcwd(previous, sizeof previous)) std::abort();
    if (chdir(folder.c_str()) != 0) std::abort();
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int result = WinMain(setup, int(args.size()), argv.data());
    if (chdir(previous) != 0) std::abort();
    return result;
}

// Runs the real program with the arguments in a folder and waits up to a minute: its exit status, -1 when
// it did not end (it is killed then), -2 when it could not be started.
inline int RunProgramIn(const std::string& folder, const std::vector<std::string>& argv)
{
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(folder.c_str()) != 0) return -2;
    int pid = StartChild(argv);
    if (chdir(previous) != 0 || pid <= 0) return -2;
    int status = WaitChild(pid, 60000);
    if (status == -1) KillChild(pid);
    return status;
}
