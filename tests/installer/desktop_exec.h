// Reading desktop entries back by the Desktop Entry rules, written from the rules themselves: the Exec
// value's string escapes, then its quoted arguments; and the validator, where it is installed.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

// The Desktop Entry rules read back: the Exec value's string escapes, then its quoted argument.
inline std::vector<std::string> ParseExec(const std::string& value)
{
    std::string unescaped;
    for (size_t i = 0; i < value.size(); i++) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            char n = value[++i];
            unescaped += n == 's' ? ' ' : n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
        } else {
            unescaped += value[i];
        }
    }
    std::vector<std::string> args;
    std::string current;
    bool quoted = false, any = false;
    for (size_t i = 0; i < unescaped.size(); i++) {
        char c = unescaped[i];
        if (quoted && c == '\\' && i + 1 < unescaped.size()) {
            current += unescaped[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
            current += '%';
            i++;
        } else if (c == ' ' && !quoted) {
            if (any || !current.empty()) args.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.empty()) args.push_back(current);
    return args;
}

inline std::string ExecLine(const std::string& entry)
{
    size_t at = entry.find("\nExec=");
    if (at == std::string::npos) return {};
    size_t end = entry.find('\n', at + 1);
    return entry.substr(at + 6, end - at - 6);
}

// The value of a key of the entry's main group, empty when missing.
inline std::string EntryValue(const std::string& entry, const std::string& key)
{
    size_t at = entry.find("\n" + key + "=");
    if (at == std::string::npos) return {};
    size_t end = entry.find('\n', at + 1);
    return entry.substr(at + key.size() + 2, end - at - key.size() - 2);
}

inline bool HaveValidator() { return std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0; }
