/*
 * Converts UTF-8 script text to CP932 and writes it in binary mode, with no line-end translation
 * on writing.
 */
#include "tests/support/install_script_writer.h"

#include <cstdio>

#include "platform/text.h"

std::string InstallScriptBytes(std::u8string_view utf8)
{
    return TextUtf8ToCp932(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

bool WriteInstallScript(const std::string& nativePath, std::u8string_view utf8)
{
    std::string bytes = InstallScriptBytes(utf8);
    std::FILE* f = std::fopen(nativePath.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}
