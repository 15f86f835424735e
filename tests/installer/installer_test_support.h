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

#include "installer/setup_controller.h"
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
