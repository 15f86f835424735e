// A desktop of a test's own under a temporary folder: the XDG data and config folders point into it,
// one application (myedit.desktop) opens text files, and PATH holds only its bin/ folder, where
// terminal programs that write their argument vector to a file can be put. The variables are put back
// when the object goes.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scoped_environment.h"

struct FakeDesktop {
    std::string root;  // ends in '/'
    ScopedEnvironment environment;

    // The default application for text/plain runs `exec`; `terminal` writes Terminal=true into its entry.
    FakeDesktop(const std::string& folder, const std::string& exec, bool terminal) : root(folder + "desktop/")
    {
        std::filesystem::create_directories(root + "data/applications");
        std::filesystem::create_directories(root + "bin");
        std::ofstream(root + "data/applications/myedit.desktop")
            << "[Desktop Entry]\nType=Application\nName=My Edit\nExec=" << exec << "\n"
            << (terminal ? "Terminal=true\n" : "Terminal=false\n");
        std::ofstream(root + "data/applications/mimeapps.list") << "[Default Applications]\ntext/plain=myedit.desktop\n";
        environment.Set("XDG_DATA_HOME", root + "data");
        environment.Set("XDG_CONFIG_HOME", root + "config");
        environment.Set("XDG_DATA_DIRS", root + "none");
        environment.Set("XDG_CONFIG_DIRS", root + "none");
        environment.Set("PATH", root + "bin");
        environment.Unset("TERMINAL");
    }

    // A program in bin/ (or at `path`) that writes its own path and its arguments, each ended by a NUL,
    // to record(); its path.
    std::string AddRecorder(const std::string& name, std::string path = "")
    {
        if (path.empty()) path = root + "bin/" + name;
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > '" << root
                            << "record.tmp' && /bin/mv '" << root << "record.tmp' '" << root << "record'\n";
        chmod(path.c_str(), 0755);
        return path;
    }

    std::string RecordPath() const { return root + "record"; }

    // Waits (up to a minute) for a recorder to have run; its argument vector, its own path first, or
    // empty when none ran.
    std::vector<std::string> WaitForRecord() const
    {
        std::string path = RecordPath();
        WaitUntil([](void* p) { return std::filesystem::exists(*static_cast<std::string*>(p)); }, &path, 60000);
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> argv;
        std::string word;
        while (std::getline(in, word, '\0')) argv.push_back(word);
        return argv;
    }
};
