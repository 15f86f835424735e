/*
 * Gathers what a run did and writes it as one text report, and saves chosen frames as picture
 * files. The note and record functions append to lists in memory while the run goes on;
 * HeadlessWriteRunReport then prints those lists, along with the dialogs, popups, cursor,
 * clipboard and GPU figures it asks other modules for. The environment decides what is active:
 * without a report path the recording functions that check for it keep nothing, and without a
 * capture prefix and a valid frame number no frame is saved. ReportMarkRunStart sets the zero
 * point of the clock line, so it belongs before the work to be measured.
 */
#include "run_report.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "../clock.h"
#include "../files.h"
#include "../gpu_device.h"
#include "../platform.h"
#include "../text.h"
#include "clipboard_headless.h"
#include "control.h"

namespace {

// Guards the lists below. It is not recursive, so the Write helpers, which run while
// HeadlessWriteRunReport holds it, must not lock it again.
std::mutex g_reportLock;
std::vector<std::vector<std::string>> g_recordedSpawns;
// Atomic because presents are counted without taking the lock.
std::atomic<long> g_presents{0};
std::vector<std::string> g_windowOps;
struct RanProgram {
    std::vector<std::string> argv;
    // Stays "running" in the report unless HeadlessNoteRunEnd replaces it.
    std::string how = "running";
};
// Entries are only appended, so the index given out by HeadlessNoteRun stays valid as the slot for
// HeadlessNoteRunEnd.
std::vector<RanProgram> g_ranPrograms;
// The clock at the platform's start: the report's clock line counts from it.
uint32_t g_runStartMs = 0;
std::vector<std::string> g_shownDialogs;  // the sdl backend's dialogs, as report lines

// Both backends write the report; only a headless run records its spawns instead of making them.
const char* ReportPath()
{
    const char* path = std::getenv("ORVANE_HEADLESS_REPORT");
    // An empty variable counts as unset; null tells the callers that no report is wanted.
    return path && *path ? path : nullptr;
}

// The capture asked for by the environment: a file prefix and the present numbers to write.
struct CaptureRequest {
    std::string prefix;
    // The set drops duplicates and keeps the numbers ascending, so its last element is the final
    // frame to capture.
    std::set<int> numbers;
};

const CaptureRequest& Capture()
{
    // The environment is read at the first call only; later changes to it have no effect.
    static const CaptureRequest request = [] {
        CaptureRequest r;
        const char* prefix = std::getenv("ORVANE_HEADLESS_CAPTURE");
        const char* at = std::getenv("ORVANE_HEADLESS_CAPTURE_AT");
        if (!prefix || !*prefix || !at) return r;
        std::istringstream list(at);
        std::string item;
        // Items that are not positive numbers are dropped: "10,x,3,3" leaves 3 and 10.
        while (std::getline(list, item, ','))
            if (int n = std::atoi(item.c_str()); n > 0) r.numbers.insert(n);
        // The prefix is filled in only when there is a number, so a non-empty prefix also means
        // that numbers is not empty.
        if (!r.numbers.empty()) r.prefix = prefix;
        return r;
    }();
    return request;
}

// A binary PPM: "P6 width height 255", then R, G, B of each pixel.
bool WritePpm(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels)
{
    // Four bytes are needed for each pixel. The sizes are widened before multiplying, so the
    // product is not formed in int.
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height) * 4) return false;
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> file(header.begin(), header.end());
    file.reserve(header.size() + size_t(width) * size_t(height) * 3);
    const uint8_t* p = pixels.data();
    for (size_t i = 0; i < size_t(width) * size_t(height); i++, p += 4) {
        // Bytes 2, 1 and 0 of each pixel are written in that order as R, G and B; the fourth byte
        // is left out.
        file.push_back(p[2]);
        file.push_back(p[1]);
        file.push_back(p[0]);
    }
    return FilesWriteWholeNative(path, file.data(), file.size()) == 0;
}

// A text as one line: backslash, double quote, line breaks and tabs written as C escapes.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

const char* ButtonsName(DialogButtons buttons)
{
    switch (buttons) {
    case DIALOG_OK_CANCEL: return "ok-cancel";
    case DIALOG_YES_NO: return "yes-no";
    case DIALOG_YES_NO_CANCEL: return "yes-no-cancel";
    default: return "ok";
    }
}

void WriteDialogLines(std::FILE* out)
{
    const std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
    // The count covers both sources, the lines already formatted by ReportNoteShownDialog and the
    // records printed after them.
    std::fprintf(out, "dialogs %zu\n", dialogs.size() + g_shownDialogs.size());
    for (const std::string& line : g_shownDialogs) std::fprintf(out, "%s\n", line.c_str());
    for (const HeadlessDialogRecord& d : dialogs) {
        if (d.kind == HEADLESS_MESSAGE_BOX) std::fprintf(out, "dialog message-box answer %d", d.answer);
        else if (d.kind == HEADLESS_FOLDER_CHOOSER) std::fprintf(out, "dialog folder-chooser answer %d", d.answer);
        else if (d.kind == HEADLESS_CHOICE_DIALOG) std::fprintf(out, "dialog choice answer %d", d.answer);
        else if (d.kind == HEADLESS_NOTE_DIALOG) std::fprintf(out, "dialog note answer %d", d.answer);
        else if (d.kind == HEADLESS_INPUT_DIALOG) std::fprintf(out, "dialog input answer %d", d.answer);
        else std::fprintf(out, "dialog error answer quit edits %d", d.editPresses);
        std::fprintf(out, " %s", d.scripted ? "scripted" : "default");
        std::fprintf(out, " caption %s text %s", Quoted(d.caption).c_str(), Quoted(d.text).c_str());
        // Message boxes and input dialogs carry extra fields at the end of the line, which is why
        // the newline is printed separately below.
        if (d.kind == HEADLESS_MESSAGE_BOX)
            std::fprintf(out, " buttons %s default %d icon %d", ButtonsName(d.buttons), d.defaultButton, int(d.icon));
        if (d.kind == HEADLESS_INPUT_DIALOG)
            std::fprintf(out, " default %s limit %d typed %s", Quoted(d.defaultText).c_str(), d.limit,
                         Quoted(d.typed).c_str());
        std::fprintf(out, "\n");
    }
}

// Each popup menu with the point it was asked for, its answer and its items' texts (a separator "-").
void WritePopupLines(std::FILE* out)
{
    const std::vector<HeadlessPopupRecord> popups = HeadlessPopups();
    std::fprintf(out, "popups %zu\n", popups.size());
    for (const HeadlessPopupRecord& p : popups) {
        std::fprintf(out, "popup x %d y %d answer %u %s items %zu", p.x, p.y, p.answer,
                     p.scripted ? "scripted" : "default", p.items.size());
        for (const HeadlessMenuItem& item : p.items)
            std::fprintf(out, " %s", item.separator ? "-" : Quoted(item.text).c_str());
        std::fprintf(out, "\n");
    }
}

// The pointer at the end: shown or hidden, where it is, and the first window's cursor.
void WriteCursorLine(std::FILE* out)
{
    const HeadlessCursorInfo pointer = HeadlessCursor();
    const HeadlessWindowCursor c = HeadlessCursorOf(1);
    std::fprintf(out, "cursor %s x %d y %d ", pointer.shown ? "shown" : "hidden", pointer.x, pointer.y);
    if (!c.picture) {
        std::fprintf(out, "shape %d\n", c.shape);
        return;
    }
    uint32_t hash = 2166136261u;  // FNV-1a of the premultiplied pixels
    // The unsigned product wraps at 32 bits, which the hash relies on.
    for (uint8_t b : c.pixels) hash = (hash ^ b) * 16777619u;
    std::fprintf(out, "picture %dx%d hot %d %d hash %08x\n", c.width, c.height, c.hotX, c.hotY, hash);
}

void WriteScreenSaverLines(std::FILE* out)
{
    const std::vector<HeadlessScreenSaverChange> changes = HeadlessScreenSaverChanges();
    std::fprintf(out, "screensaver %zu\n", changes.size());
    for (const HeadlessScreenSaverChange& c : changes)
        std::fprintf(out, "screensaver %s at %u\n", c.inhibited ? "inhibit" : "allow", c.at);
}

}  // namespace

std::string HeadlessClassTail(const std::string& className)
{
    // Keeps what follows the last colon, slash or backslash: "a:b/main" gives "main". A name
    // ending in a separator gives "-", so the result is never empty.
    const size_t cut = className.find_last_of(":/\\");
    std::string tail = cut == std::string::npos ? className : className.substr(cut + 1);
    return tail.empty() ? "-" : tail;
}

bool HeadlessCaptureAsked(int presentNumber)
{
    const CaptureRequest& request = Capture();
    return !request.prefix.empty() && request.numbers.count(presentNumber) != 0;
}

bool HeadlessCaptureFrame(int window, const std::string& className, int presentNumber, int width, int height,
                          const std::vector<uint8_t>& pixels)
{
    const CaptureRequest& request = Capture();
    // Past this check numbers is known to hold an element, which the rbegin at the end needs.
    if (!HeadlessCaptureAsked(presentNumber)) return false;
    std::string name;
    // Window 1 gets a plain name. Another window is saved only if its class tail contains "_sub_":
    // with prefix "out", tail "main_sub_2" and present 3 the file is "out_sub_2_3.ppm".
    if (window != 1) {
        const std::string tail = HeadlessClassTail(className);
        const size_t sub = tail.rfind("_sub_");
        if (sub == std::string::npos) return false;
        name = tail.substr(sub) + "_";
    }
    const std::string path = request.prefix + name + std::to_string(presentNumber) + ".ppm";
    if (!WritePpm(path, width, height, pixels)) std::fprintf(stderr, "headless: cannot write %s\n", path.c_str());
    // True only for window 1 at the highest number asked for, so with 3 and 10 it is true at 10. A
    // failed write does not change this.
    return window == 1 && presentNumber == *request.numbers.rbegin();
}

void HeadlessCountPresent() { g_presents++; }

bool HeadlessRecordSpawn(const std::vector<std::string>& argv)
{
    // False means that nothing was recorded; it takes both the headless backend and a report path
    // for the spawn to be kept.
    if (PlatformGetBackend() != PLATFORM_HEADLESS || !ReportPath()) return false;
    std::lock_guard<std::mutex> lock(g_reportLock);
    g_recordedSpawns.push_back(argv);
    return true;
}

void ReportMarkRunStart() { g_runStartMs = ClockNowMs(); }

int HeadlessNoteRun(const std::vector<std::string>& argv)
{
    // The -1 can be passed on to HeadlessNoteRunEnd, which ignores slots outside the list.
    if (!ReportPath()) return -1;
    std::lock_guard<std::mutex> lock(g_reportLock);
    g_ranPrograms.push_back({argv});
    return int(g_ranPrograms.size() - 1);
}

void HeadlessNoteRunEnd(int slot, const std::string& how)
{
    std::lock_guard<std::mutex> lock(g_reportLock);
    if (slot >= 0 && size_t(slot) < g_ranPrograms.size()) g_ranPrograms[size_t(slot)].how = how;
}

void HeadlessNoteWindowOp(const std::string& line)
{
    if (!ReportPath()) return;
    std::lock_guard<std::mutex> lock(g_reportLock);
    g_windowOps.push_back(line);
}

void ReportNoteShownDialog(const char* kind, const char* caption, const char* text, int answer)
{
    if (!ReportPath()) return;
    // For an error the number is printed as the count of edits, the form WriteDialogLines uses:
    // answer 2 gives "answer quit edits 2".
    const bool error = std::strcmp(kind, "error") == 0;
    std::string line = std::string("dialog ") + kind + (error ? " answer quit edits " : " answer ") + std::to_string(answer);
    line += " shown caption " + Quoted(TextCp932ToUtf8(caption ? caption : "")) + " text " +
            Quoted(TextCp932ToUtf8(text ? text : ""));
    std::lock_guard<std::mutex> lock(g_reportLock);
    g_shownDialogs.push_back(line);
}

void HeadlessWriteRunReport()
{
    const char* path = ReportPath();
    if (!path) return;
    const long presents = g_presents;
    // Built in memory and written whole, so that a reader never finds half a report.
    char* text = nullptr;
    size_t size = 0;
    // The stream allocates the buffer itself and sets text and size when it is flushed or closed;
    // the buffer must then be freed here.
    std::FILE* out = open_memstream(&text, &size);
    if (!out) return;
    // Held to the end of the function, so the counts and the lines printed under them agree.
    std::lock_guard<std::mutex> lock(g_reportLock);
    // The unsigned difference stays right if the clock wraps once after the start mark.
    std::fprintf(out, "clock %u\npresents %ld\nspawns %zu\n", ClockNowMs() - g_runStartMs, presents, g_recordedSpawns.size());
    for (const std::vector<std::string>& argv : g_recordedSpawns) {
        for (size_t i = 0; i < argv.size(); i++) std::fprintf(out, "%s%s", i ? " " : "", argv[i].c_str());
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "ran %zu\n", g_ranPrograms.size());
    for (const RanProgram& ran : g_ranPrograms) {
        std::fprintf(out, "%s", ran.how.c_str());
        for (const std::string& arg : ran.argv) std::fprintf(out, " %s", arg.c_str());
        std::fprintf(out, "\n");
    }
    WriteDialogLines(out);
    std::fprintf(out, "grace %u\n", HeadlessClockGraces());
    std::fprintf(out, "%s\n", HeadlessClipboardReportLine().c_str());
    std::fprintf(out, "windowops %zu\n", g_windowOps.size());
    for (const std::string& line : g_windowOps) std::fprintf(out, "%s\n", line.c_str());
    WritePopupLines(out);
    WriteCursorLine(out);
    WriteScreenSaverLines(out);
    std::fprintf(out, "gpu %ld devices %ld renderer %s\n", GpuDevicePresents(), GpuDevicesMade(),
                 Quoted(GpuRendererName()).c_str());
    // The close has to come before text and size are used, since it completes them. If it fails,
    // no file is written and only the message appears.
    const bool built = std::fclose(out) == 0;
    if (!built || FilesWriteWholeNative(path, text, size) != 0) std::fprintf(stderr, "headless: cannot write %s\n", path);
    std::free(text);
}
