// Installer scripts for tests: `install.ist` is a Shift-JIS (CP932) text file; tests write it in UTF-8
// (u8"" literals keep their UTF-8 bytes whatever the execution character set) and the writer converts it.
#pragma once
#include <string>
#include <string_view>

// The script's bytes: the UTF-8 text in CP932.
std::string InstallScriptBytes(std::u8string_view utf8);
// Writes the script to a native path; false when the file cannot be written.
bool WriteInstallScript(const std::string& nativePath, std::u8string_view utf8);
