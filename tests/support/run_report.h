// Reading the run report a run of the real program writes (ORVANE_HEADLESS_REPORT).
#pragma once
#include <string>
#include <vector>

struct ReportedDialog {
    std::string kind;     // "message-box" or "error"
    std::string answer;   // the message box's answer as a number, "quit" for the error dialog
    int edits = 0;        // error dialog: presses of its edit button
    bool scripted = false;
    std::string caption;  // UTF-8
    std::string text;     // UTF-8
};

struct RunReport {
    long clock = -1, presents = -1;
    long grace = -1;                   // how often the clock moved on after a stall of real time
    std::vector<std::string> spawned;  // one line per recorded spawn: its arguments separated by spaces
    // One line per program started for real: how it ended ("0".."255", "signal S", "running") and its
    // arguments, separated by spaces.
    std::vector<std::string> ran;
    std::vector<ReportedDialog> dialogs;
    bool hasClipboard = false;         // the clipboard held a text at the end
    std::string clipboard;             // that text, UTF-8
    std::vector<std::string> windowOps;  // "window <class> <op> <values>" and "tray ..." lines, in order
    bool complete = false;             // every section was read
    long gpuPresents = -1;             // frames the OpenGL devices presented ("gpu" line)
    long gpuDevices = -1;              // OpenGL devices made (a reset makes another)
    std::string gpuRenderer;           // the OpenGL renderer's name, "" without a device
};

RunReport ReadRunReport(const std::string& path);
