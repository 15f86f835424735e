/*
 * Parses the text report of a program run into one RunReport. The stream is read once, front to
 * back, so the sections must come in the order the code expects. A list section gives its count on
 * one line and then one entry per line; dialog and popup lines are split further by their own
 * parsers, which share the reader of quoted texts. When a required section can't be read, the
 * caller gets what was read so far, with complete still false.
 */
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
        // A backslash pulls in the next character here, so an escaped quote joins the text and
        // never reaches the loop's test for the closing quote.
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
    // Only an error dialog has this extra pair; left unread, it would shift the fields after it.
    if (d.kind == "error") in >> word >> d.edits;
    in >> word;
    d.scripted = word == "scripted";
    in >> word;
    d.caption = ReadQuoted(in);
    in >> word;
    d.text = ReadQuoted(in);
    // The rest is optional keywords with their values, in any order. The word default takes a
    // number for a message box and a quoted text otherwise, so kind must be known by now.
    while (in >> word) {
        if (word == "buttons") in >> d.buttons;
        else if (word == "default" && d.kind == "message-box") in >> d.defaultButton;
        else if (word == "default") d.defaultText = ReadQuoted(in);
        else if (word == "icon") in >> d.icon;
        else if (word == "limit") in >> d.limit;
        else if (word == "typed") d.typed = ReadQuoted(in);
    }
    return d;
}

ReportedPopup ParsePopup(const std::string& line)
{
    ReportedPopup p;
    std::istringstream in(line);
    std::string word, how;
    size_t items = 0;
    in >> word >> word >> p.x >> word >> p.y >> word >> p.answer >> how >> word >> items;
    p.scripted = how == "scripted";
    for (size_t i = 0; i < items; i++) {
        in >> std::ws;
        if (in.peek() == '-') {
            in.get();
            p.items.push_back("-");
        } else {
            p.items.push_back(ReadQuoted(in));
        }
    }
    return p;
}

// The sections after the window operations: popups, the cursor line and the screen-saver changes.
bool ReadDesktopSections(std::istream& in, RunReport& r)
{
    std::string key, line, word;
    size_t popups = 0, changes = 0;
    if (!(in >> key >> popups) || key != "popups") return false;
    // Drops the rest of the count line; without this the first getline below would return that
    // remainder as an entry.
    std::getline(in, line);
    for (size_t i = 0; i < popups && std::getline(in, line); i++) r.popups.push_back(ParsePopup(line));
    if (!std::getline(in, line)) return false;
    std::istringstream c(line);
    ReportedCursor& cur = r.cursor;
    c >> key >> word >> key >> cur.x >> key >> cur.y >> key;
    cur.shown = word == "shown";
    cur.picture = key == "picture";
    if (cur.picture) {
        // Takes the character between the sizes: 32x48 gives width 32, then x, then height 48.
        char by = 0;
        c >> cur.width >> by >> cur.height >> word >> cur.hotX >> cur.hotY >> word >> cur.hash;
    } else {
        c >> cur.shape;
    }
    if (!(in >> key >> changes) || key != "screensaver") return false;
    std::getline(in, line);
    for (size_t i = 0; i < changes && std::getline(in, line); i++) {
        std::istringstream l(line);
        ReportedScreenSaverChange change;
        l >> word >> word >> key >> change.at;
        change.inhibited = word == "inhibit";
        r.screenSaver.push_back(change);
    }
    // A file that ends inside a list leaves that list shorter than its count.
    return r.popups.size() == popups && r.screenSaver.size() == changes;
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
    // Two hex digits make one byte, so 4869 becomes Hi; a lone dash means no text.
    for (size_t i = 0; r.hasClipboard && i + 1 < hex.size(); i += 2)
        r.clipboard += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    size_t ops = 0;
    if (!(in >> key >> ops) || key != "windowops") return r;
    std::getline(in, line);
    for (size_t i = 0; i < ops && std::getline(in, line); i++) r.windowOps.push_back(line);
    const bool desktop = ReadDesktopSections(in, r);
    r.complete = desktop && r.spawned.size() == spawns && r.ran.size() == ran && r.dialogs.size() == dialogs && r.windowOps.size() == ops;
    // Read after complete is set, so a report that ends before these lines still counts as
    // complete and keeps -1 in both counters.
    if (in >> key >> r.gpuPresents && key == "gpu" && in >> key >> r.gpuDevices && key == "devices" && in >> key &&
        key == "renderer")
        r.gpuRenderer = ReadQuoted(in);
    return r;
}
