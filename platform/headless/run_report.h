// The run report: with ORVANE_HEADLESS_REPORT naming a file, a run writes at shutdown how many frames
// its windows presented and what it started or would have started; a headless run records the programs
// it would start instead of starting them (the sdl backend starts them, and its clock is the real one).
// End-to-end tests read it. The capture below works on both backends too. With
// ORVANE_HEADLESS_CAPTURE naming a file prefix and ORVANE_HEADLESS_CAPTURE_AT a list of present numbers
// ("3,10,40"), the first window's frames of those numbers are written as <prefix><number>.ppm (and the
// sub-windows' as <prefix>_sub_<k>_<number>.ppm), and after the first window's last one it is asked to
// close, as the user would close it. Two more controls of whole
// runs: ORVANE_HEADLESS_LOCAL_TIME, the local time at virtual clock 0 (platform/clock.h), and
// ORVANE_HEADLESS_INPUT, a file of timed key presses and releases, pointer moves, clicks, closes and dialog answers
// (headless/input_script.h).
#pragma once
#include <string>
#include <vector>

// True when the capture asks for the present of this number.
bool HeadlessCaptureAsked(int presentNumber);
// Counts one frame presented by any window (the count outlives the windows).
void HeadlessCountPresent();
// Writes the frame when its present number is one asked for (B, G, R, X rows): the first window's as
// <prefix><number>.ppm, another window's whose class ends in "_sub_<k>" as <prefix>_sub_<k>_<number>.ppm.
// True when it was the first window's last one asked for: the caller then queues the window's close request.
bool HeadlessCaptureFrame(int window, const std::string& className, int presentNumber, int width, int height,
                          const std::vector<uint8_t>& pixels);
// The last component of a window class name (the names carry the instance's folder), "-" for none.
std::string HeadlessClassTail(const std::string& className);
// True when the spawn was recorded instead of made (headless, with a report file named).
bool HeadlessRecordSpawn(const std::vector<std::string>& argv);
// Notes a program started for real (ProcessStart) and answers its slot, -1 without a report file; the
// end notes how it ended ("0".."255" or "signal S").
int HeadlessNoteRun(const std::vector<std::string>& argv);
void HeadlessNoteRunEnd(int slot, const std::string& how);
// Writes the report, when one is asked for: "clock N" (the virtual clock in ms), "presents N" (frames
// presented by all windows over the run), "spawns N", then one line per recorded spawn, its arguments
// separated by spaces; then "ran N" and one line per program started for real: how it ended ("running"
// when it had not by the report) and its arguments, separated by spaces; then "dialogs N" and one line per dialog shown, in order:
//   dialog message-box answer A scripted|default caption "..." text "..."
//   dialog error answer quit edits N scripted|default caption "..." text "..."
//   dialog folder-chooser answer A scripted|default caption "..." text "..."   (A 1 chosen, 2 cancelled)
//   dialog input answer A scripted|default caption "..." text "..." default "..." limit L typed "..."
//                                                  (A 1 OK, -1 no window; text the prompt)
// where a message box's line ends in "buttons ok|ok-cancel|yes-no|yes-no-cancel default D icon I";
// (texts in UTF-8, with \\, \", \n, \r and \t escaped; the error dialog's caption is its title);
// (the sdl backend's dialogs, shown for real, say "shown" where a headless one says scripted or default);
// then "grace N": how often the virtual clock moved on after a stall (a second of processor time or ten
// of real time without any change while a thread taking part in it stayed awake; see ClockSleep). A run
// whose timing depends only on the game reports 0.
void HeadlessWriteRunReport();
// Notes one line of what a window or the notification-area icon was asked to do ("window <class> <op>
// <values>", "tray <op> <values>"); the report writes them after "grace" as "windowops N" and the lines
// in order. Nothing is kept without a report file. After them: "popups N" and one line per popup menu
// ("popup x X y Y answer A scripted|default items N" and the items' texts, "-" a separator), the pointer at
// the end ("cursor shown|hidden x X y Y" and the first window's "shape S" or "picture WxH hot X Y hash H",
// H the FNV-1a of its premultiplied pixels), and "screensaver N" with one line per change of the
// inhibit ("screensaver inhibit|allow at MS").
void HeadlessNoteWindowOp(const std::string& line);
// Takes the clock's reading at the platform's start: the report's "clock" line is the time since then.
void ReportMarkRunStart();
// After "windowops": "gpu N devices M renderer "..."": the frames the OpenGL devices presented, the
// devices made (a reset makes another) and the renderer's name ("" without one).
// Notes a dialog the sdl backend showed: kind "message-box" or "error", Shift-JIS caption and text, and
// a message box's answer or how often the error dialog's edit button was pressed.
void ReportNoteShownDialog(const char* kind, const char* caption, const char* text, int answer);
