#include "tests/support/run_report.h"

#include <fstream>
#include <sstream>

namespace {

// A quoted text of the report, its escapes undone; the stream stands after it.
std::string ReadQuoted(std::istream& in)
{
    std::string out;
    char c = 0;
    in >> std::ws;
    if (!in.get(c) || c != '"') return out;
    while (in.get(c) && c != '"') {
        if (c != '\\' || !in.get(c)) {
            out += c;
            continue;
        }
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return out;
}

ReportedDialog ParseDialog(const std::string& line)
{
    ReportedDialog d;
    std::istringstream in(line);
    std::string word;
    in >> word >> d.kind >> word >> d.answer;
    if (d.kind == "error") in >> word >> d.edits;
    in >> word;
    d.scripted = word == "scripted";
    in >> word;
    d.caption = ReadQuoted(in);
    in >> word;
    d.text = ReadQuoted(in);
    return d;
}

}  // namespace

RunReport ReadRunReport(const std::string& path)
{
    RunReport r;
    std::ifstream in(path);
    std::string key, line;
    size_t spawns = 0, dialogs = 0;
    if (!(in >> key >> r.clock >> key >> r.presents >> key >> spawns)) return r;
    std::getline(in, line);
    for (size_t i = 0; i < spawns && std::getline(in, line); i++) r.spawned.push_back(line);
    size_t ran = 0;
    if (!(in >> key >> ran) || key != "ran") return r;
    std::getline(in, line);
    for (size_t i = 0; i < ran && std::getline(in, line); i++) r.ran.push_back(line);
    if (!(in >> key >> dialogs) || key != "dialogs") return r;
    std::getline(in, line);
    for (size_t i = 0; i < dialogs && std::getline(in, line); i++) r.dialogs.push_back(ParseDialog(line));
    if (!(in >> key >> r.grace) || key != "grace") return r;
    std::string hex;
    if (!(in >> key >> hex) || key != "clipboard") return r;
    r.hasClipboard = hex != "-";
    for (size_t i = 0; r.hasClipboard && i + 1 < hex.size(); i += 2)
        r.clipboard += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    size_t ops = 0;
    if (!(in >> key >> ops) || key != "windowops") return r;
    std::getline(in, line);
    for (size_t i = 0; i < ops && std::getline(in, line); i++) r.windowOps.push_back(line);
    r.complete = r.spawned.size() == spawns && r.ran.size() == ran && r.dialogs.size() == dialogs && r.windowOps.size() == ops;
    if (in >> key >> r.gpuPresents && key == "gpu" && in >> key >> r.gpuDevices && key == "devices" && in >> key &&
        key == "renderer")
        r.gpuRenderer = ReadQuoted(in);
    return r;
}
