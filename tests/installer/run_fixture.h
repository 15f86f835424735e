// A run's world: a game folder (the source, with "install.ist" and its data), a home folder with its XDG
// data, configuration and desktop folders, all in the test's temporary folder; the run driven in this
// process as the program's loop drives it; tree snapshots for the safety checks.
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "installer/install_manifest.h"
#include "installer/install_run.h"
#include "installer/page_actions.h"
#include "tests/installer/page_fixture.h"

// Pages: 10 the SELECT page with the EXECUTE item and the install block ("base" id 0 in the data folder,
// "bgm" id 1 in "data\bgm"); 20 the options; 30 success, 31 failure. `extra` goes into the install block,
// `options` into page 20's option pane, `header` before the first page.
inline std::u8string RunScript(std::u8string_view header = u8"", std::u8string_view extra = u8"",
                               std::u8string_view options = u8"#OPTION PATH\n", bool block = true)
{
    std::u8string s = u8"#START \"cap\" \"bg\"\n#INIT 10 10\n#APPLICATION \"Game\"\n#EXEFILE \"game\"\n"
                      u8"#INFOFILE \"game.inf\"\n#SETUPEXE \"install\"\n#FILEPATH \"data\"\n"
                      u8"#ADDPATH \"Maker\\Game\"\n#SAVEFILE \"save1.sd\"\n";
    s += header;
    s += u8"#PAGE SELECT 10 \"t\"\n#MENU\n#EXECUTE 30 31 \"i\" \"h\"\n#EXIT \"q\" \"h\"\n#ENDMENU\n";
    if (block) {
        s += u8"#INSTALL \"p\" \"c\"\n#PRESET \"all\" \"h\" 0 1 #ENDPRESET\n#CUSTOM 0 \"base\" \"h\" #ENDCUSTOM\n"
             u8"#CUSTOM 1 \"bgm\" \"h\" data\\bgm #ENDCUSTOM\n";
        s += extra;
        s += u8"#ENDINSTALL\n";
    } else {
        s += u8"#PANE\n#DISP \"x\"\n#ENDPANE\n";
    }
    s += u8"#ENDPAGE\n#PAGE 20 \"o\"\n#MENU\n#EXIT \"q\" \"h\"\n#ENDMENU\n#PANE\n#DIVIDE 0\n";
    s += options;
    s += u8"#ENDPANE\n#ENDPAGE\n"
         u8"#PAGE SUCCESS 30 \"ok\"\n#MENU\n#EXIT \"q\" \"h\"\n#ENDMENU\n#PANE\n#DISP \"done\"\n#ENDPANE\n#ENDPAGE\n"
         u8"#PAGE FAILURE 31 \"ng\"\n#MENU\n#EXIT \"q\" \"h\"\n#ENDMENU\n#PANE\n#DISP \"failed\"\n#ENDPANE\n#ENDPAGE\n#END\n";
    return s;
}

// Sets the value of every option of the kind.
inline void SetOption(SetupController& s, int kind, int value)
{
    for (InstallPage& page : s.pages)
        if (page.options)
            for (PaneOption& option : page.options->options)
                if (option.kind == kind) option.value = value;
}

// One entry of a tree snapshot: the kind ('f' file, 'd' folder, 'l' link and its target), the mode and the
// bytes of a file.
struct TreeEntry {
    char kind;
    unsigned mode;
    std::string content;
    bool operator==(const TreeEntry&) const = default;
};
using TreeSnapshot = std::map<std::string, TreeEntry>;

inline TreeSnapshot Snapshot(const std::string& root)
{
    TreeSnapshot tree;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); it != std::filesystem::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string path = it->path().string();
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        TreeEntry e{'f', unsigned(st.st_mode & 07777), {}};
        if (S_ISLNK(st.st_mode)) {
            e.kind = 'l';
            e.content = std::filesystem::read_symlink(path).string();
        } else if (S_ISDIR(st.st_mode)) {
            e.kind = 'd';
        } else {
            std::ifstream in(path, std::ios::binary);
            e.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        tree[path.substr(root.size())] = e;
    }
    return tree;
}

// What differs between two snapshots, one name a line.
inline std::string TreeDiff(const TreeSnapshot& before, const TreeSnapshot& after)
{
    std::string out;
    for (const auto& [name, e] : before) {
        auto it = after.find(name);
        if (it == after.end()) out += "- " + name + "\n";
        else if (!(it->second == e)) out += "~ " + name + "\n";
    }
    for (const auto& [name, e] : after)
        if (!before.count(name)) out += "+ " + name + "\n";
    return out;
}

struct RunWorld : PageWorld {
    std::string home, data, desktop;  // native, ending in '/'

    RunWorld()
    {
        home = folder.path + "home/";
        data = home + ".local/share/";
        desktop = home + "Desktop/";
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(desktop);
        std::filesystem::create_directories(folder.path + "data/data/bgm");
        setenv("HOME", folder.path.substr(0, folder.path.size() - 1).append("/home").c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        setenv("XDG_CONFIG_HOME", (home + ".config").c_str(), 1);
        g_installerQuit = 0;
        g_disc2Done = g_disc3Done = 0;
        g_launcherExePath[0] = '\0';
        ManifestClear();
    }
    // Parses the script, takes the home as the installation folder and sets the option values.
    bool OpenRun(std::u8string_view script, int pathOption = 1)
    {
        if (!Open(script)) return false;
        SetupController& s = *setup;
        s.isNt6 = 1;
        s.history[0] = 10;
        if (InstallBlock* block = RunInstallBlock(s))
            for (int k = 0; k <= block->lastComponent; k++) block->components[k].selected = 1;
        CopyText(s.installPath, FilesLogicalFromNative(home).c_str());
        SetOption(s, OPTION_PATH, pathOption);
        s.mode = MODE_MENU_MODE;
        return true;
    }
    // Builds the copy list and starts the run (its first step); the result of StartInstallRun.
    int StartRun()
    {
        SetupController& s = *setup;
        EmptyCopyList(s);
        BuildCopyList(s);
        s.successPage = 30;
        s.failurePage = 31;
        return StartInstallRun(s);
    }
    // Starts the installation and runs it through the loop's passes to its end; the result of
    // StartInstallRun.
    int Install()
    {
        int started = StartRun();
        RunPasses();
        return started;
    }
    void RunPasses(int limit = 100000)
    {
        SetupController& s = *setup;
        for (int i = 0; i < limit && !g_installerQuit && s.mode >= MODE_COPY_NEXT && s.mode <= MODE_COPY_CHUNKS; i++)
            ProcessRunPass(s);
    }
    // Leaves the success page as the user does.
    void LeaveSuccessPage() { ConfirmQuitOrAbort(*setup, 0); }
    // Starts an uninstallation the way a start with a record does, and runs it to its end.
    void Uninstall()
    {
        SetupController& s = *setup;
        g_installerQuit = 0;
        s.uninstalling = 1;
        s.mode = MODE_MENU_MODE;
        EmptyCopyList(s);
        s.successPage = 30;
        s.failurePage = 31;
        StartInstallRun(s);
        RunPasses();
        if (s.mode == MODE_RUN_SUCCEEDED) LeaveSuccessPage();
    }
    std::string Base() const { return home + "Maker/Game/"; }
};
