/*
 * Reads a script of key events from disk once, at the first take, and hands them out as their
 * times come. Load parses each line into a pending list kept in file order. Each take then moves
 * the due entries to the caller's queue and leaves the others for a later call. One mutex guards
 * both the list and the loaded flag.
 */
#include "scripted_input.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ScriptedEvent {
    bool timed = false;
    uint32_t at = 0;
    EventType type = EVENT_NONE;
    int key = 0;
};

std::mutex g_inputMutex;
bool g_loaded = false;
std::vector<ScriptedEvent> g_pending;

bool ParseNumber(const std::string& word, long long* value)
{
    if (word.empty()) return false;
    char* end = nullptr;
    *value = std::strtoll(word.c_str(), &end, 0);
    // The whole word must be a number: "12x" stops at the x and is refused.
    return end && *end == '\0';
}

bool ParseLine(const std::string& line, ScriptedEvent* out)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    long long number = 0;
    size_t at = 0;
    // A leading number is the time and shifts the rest by one word: "250 key down 0x41" has four
    // words, so at is 1 and the key is 65.
    if (!words.empty() && ParseNumber(words[0], &number)) {
        if (number < 0 || number > 0xFFFFFFFFll) return false;
        out->timed = true;
        out->at = uint32_t(number);
        at = 1;
    }
    if (words.size() != at + 3 || words[at] != "key") return false;
    if (words[at + 1] == "down") out->type = EVENT_KEY_DOWN;
    else if (words[at + 1] == "up") out->type = EVENT_KEY_UP;
    else return false;
    if (!ParseNumber(words[at + 2], &number) || number < 0 || number > 255) return false;
    out->key = int(number);
    return true;
}

void Load()
{
    // Set before any return, so a file that cannot be read is tried and reported only once.
    g_loaded = true;
    const char* path = std::getenv("ORVANE_HEADLESS_INPUT");
    if (!path || !*path) return;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "ORVANE_HEADLESS_INPUT: cannot read %s\n", path);
        return;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
        ScriptedEvent event;
        if (ParseLine(line, &event)) g_pending.push_back(event);
        else std::fprintf(stderr, "ORVANE_HEADLESS_INPUT line %d skipped: %s\n", number, line.c_str());
    }
}

}  // namespace

void HeadlessTakeScriptedInput(uint32_t now, int window, std::deque<PlatformEvent>& out)
{
    std::lock_guard<std::mutex> lock(g_inputMutex);
    if (!g_loaded) Load();
    for (auto it = g_pending.begin(); it != g_pending.end();) {
        // The signed difference keeps working when the clock wraps: at 0xFFFFFFF0 against now 0x10
        // gives 32, so the event is due.
        if (it->timed && int32_t(now - it->at) < 0) {
            ++it;
            continue;
        }
        PlatformEvent event;
        event.type = it->type;
        event.key = it->key;
        event.window = window;
        out.push_back(event);
        it = g_pending.erase(it);
    }
}
