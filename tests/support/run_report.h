// Reading the run report a run of the real program writes (ORVANE_HEADLESS_REPORT).
#pragma once
#include <string>
#include <vector>

struct ReportedDialog {
    std::string kind;     // "message-box", "error", "folder-chooser", "choice", "note" or "input"
    std::string answer;   // the message box's answer as a number, "quit" for the error dialog
    int edits = 0;        // error dialog: presses of its edit button
    bool scripted = false;
    std::string caption;  // UTF-8
    std::string text;     // UTF-8; the text-input dialog's prompt
    // The message box: its buttons ("ok", "ok-cancel", "yes-no", "yes-no-cancel"), default and icon.
    std::string buttons;
    int defaultButton = 0, icon = -1;
    // The text-input dialog ("input"): its default text, limit and what was typed (UTF-8).
    std::string defaultText, typed;
    int limit = 0;
};

// A popup menu: the screen point it was asked for, its answer and its items' texts ("-" a separator).
struct ReportedPopup {
    int x = 0, y = 0;
    long answer = -1;
    bool scripted = false;
    std::vector<std::string> items;  // UTF-8
};
// The pointer at the end of the run and the first window's cursor.
struct ReportedCursor {
    bool shown = false;
    int x = 0, y = 0;
    bool picture = false;
    int shape = -1;                      // without a picture
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::string hash;                    // FNV-1a of the premultiplied pixels, 8 hex digits
};
struct ReportedScreenSaverChange {
    bool inhibited = false;
    long at = -1;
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
    std::vector<ReportedPopup> popups;
    ReportedCursor cursor;
    std::vector<ReportedScreenSaverChange> screenSaver;
    bool complete = false;             // every section was read
    long gpuPresents = -1;             // frames the OpenGL devices presented ("gpu" line)
    long gpuDevices = -1;              // OpenGL devices made (a reset makes another)
    std::string gpuRenderer;           // the OpenGL renderer's name, "" without a device
};

RunReport ReadRunReport(const std::string& path);
