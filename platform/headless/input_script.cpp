/*
 * Turns script lines into dialog answers, queued as soon as a line is parsed, and window events,
 * kept in file order until a caller takes them. HeadlessLoadInputScript has to run first: until it
 * has opened a script, taking events returns false with an endless wait. Each successful take
 * hands out one queued line, or a single close event once the queue is empty. One mutex covers the
 * queue and both flags, for loading as for taking.
 */
#include "input_script.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "control.h"

namespace {

// The time in at counts only when timed is set; an untimed line is due as soon as it reaches the
// front.
struct ScriptLine {
    bool timed = false;
    uint32_t at = 0;
    std::vector<PlatformEvent> events;
};

std::mutex g_inputMutex;
std::deque<ScriptLine> g_lines;
bool g_given = false;
bool g_closeSent = false;

PlatformEvent Event(EventType type, int key = 0, int button = 0, int x = 0, int y = 0)
{
    PlatformEvent ev;
    ev.type = type;
    ev.key = key;
    ev.button = button;
    ev.x = x;
    ev.y = y;
    return ev;
}

bool ReadNumber(std::istringstream& in, long* value)
{
    std::string word;
    if (!(in >> word)) return false;
    char* end = nullptr;
    *value = std::strtol(word.c_str(), &end, 0);
    // The whole word must be a number: "0x41" reads as 65, while "12x" stops at the x and is
    // refused.
    return end && *end == '\0';
}

// A press and its release go out as two lines, the release untimed after the press, so that no pump hands
// out both and the frame after the press's pump samples the key or button down.
void PushWithRelease(ScriptLine&& press, PlatformEvent release)
{
    g_lines.push_back(std::move(press));
    ScriptLine line;
    line.events = {release};
    g_lines.push_back(std::move(line));
}

// One line; false for a line it cannot read.
bool ParseLine(const std::string& text)
{
    std::istringstream in(text);
    std::string word;
    // Blank lines and comments count as understood, so they give no message.
    if (!(in >> word) || word[0] == '#') return true;
    ScriptLine line;
    long a = 0, b = 0;
    if (word == "at") {
        if (!ReadNumber(in, &a) || a < 0 || !(in >> word)) return false;
        line.timed = true;
        line.at = uint32_t(a);
    }
    // The answer words are matched only without a time; "at 100 answer 1" falls through to the
    // last else and is refused.
    if (word == "answer" && !line.timed) {
        if (!ReadNumber(in, &a)) return false;
        HeadlessQueueDialogAnswer(int(a));
        return true;
    }
    if (word == "folder" && !line.timed) {
        std::string rest;
        std::getline(in >> std::ws, rest);
        HeadlessQueueFolderAnswer(rest);
        return true;
    }
    if (word == "type" && !line.timed) {
        std::string rest;
        std::getline(in >> std::ws, rest);
        HeadlessQueueTypedText(rest);
        return true;
    }
    if (word == "popup" && !line.timed) {
        if (!ReadNumber(in, &a) || a < 0 || a > long(UINT32_MAX)) return false;
        HeadlessQueuePopupAnswer(uint32_t(a));
        return true;
    }
    if (word == "key") {
        std::string half;
        std::streampos start = in.tellg();
        // The word after "key" may already be the number. For "key 65" the 65 is put back by
        // seeking to start, after clearing the end-of-file state that reading the last word can
        // set.
        if (in >> half && half != "down" && half != "up") {
            half.clear();
            in.clear();
            in.seekg(start);
        }
        if (!ReadNumber(in, &a) || a < 0 || a > 255) return false;
        line.events = {Event(half == "up" ? EVENT_KEY_UP : EVENT_KEY_DOWN, int(a))};
        if (half.empty()) {
            PushWithRelease(std::move(line), Event(EVENT_KEY_UP, int(a)));
            return true;
        }
    } else if (word == "move" && ReadNumber(in, &a) && ReadNumber(in, &b)) {
        line.events = {Event(EVENT_MOUSE_MOVE, 0, 0, int(a), int(b))};
    } else if ((word == "click" || word == "rclick") && ReadNumber(in, &a) && ReadNumber(in, &b)) {
        int button = word == "click" ? 1 : 2;
        line.events = {Event(EVENT_BUTTON_DOWN, 0, button, int(a), int(b))};
        PushWithRelease(std::move(line), Event(EVENT_BUTTON_UP, 0, button, int(a), int(b)));
        return true;
    } else if (word == "close") {
        line.events = {Event(EVENT_CLOSE)};
    } else {
        return false;
    }
    g_lines.push_back(std::move(line));
    return true;
}

}  // namespace

void HeadlessLoadInputScript()
{
    const char* path = std::getenv("ORVANE_HEADLESS_INPUT");
    if (!path || !*path) return;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "headless: cannot read the input script %s\n", path);
        return;
    }
    std::lock_guard<std::mutex> lock(g_inputMutex);
    // Set once the file opens, so even a script without event lines leads to the closing event.
    g_given = true;
    std::string text;
    for (int number = 1; std::getline(in, text); number++)
        if (!ParseLine(text)) std::fprintf(stderr, "headless: %s:%d: line not understood\n", path, number);
}

bool HeadlessInputScriptGiven()
{
    std::lock_guard<std::mutex> lock(g_inputMutex);
    return g_given;
}

bool HeadlessTakeScriptedEvents(uint32_t now, int window, std::vector<PlatformEvent>& out, uint32_t* untilDue)
{
    std::lock_guard<std::mutex> lock(g_inputMutex);
    *untilDue = EVENTS_WAIT_FOREVER;
    if (!g_given) return false;
    // The close goes out once; later calls find g_closeSent set and report nothing more.
    if (g_lines.empty()) {
        if (g_closeSent) return false;
        g_closeSent = true;
        out.push_back(Event(EVENT_CLOSE));
        out.back().window = window;
        return true;
    }
    ScriptLine& line = g_lines.front();
    // With at 5 and now 0xFFFFFFF0 the difference is 21, so the line is still ahead although its
    // number is smaller.
    int32_t ahead = int32_t(line.at - now);  // compared with wrap-around, as the clock's deadlines are
    if (line.timed && ahead > 0) {
        *untilDue = uint32_t(ahead);
        return false;
    }
    for (PlatformEvent& ev : line.events) {
        ev.window = window;
        out.push_back(std::move(ev));
    }
    // The pop comes last, because line refers to the front element.
    g_lines.pop_front();
    return true;
}
